#pragma once

#include <memory>
#include <utility>

namespace tavrin {
namespace network {
class ITimerFactory;
}  // namespace network

namespace sdk {
namespace api {
namespace kovra {

// Holds the timer factory on which every bit-rate override publisher of a track republishes its limit.
class BitRateOverridePublisherFactory {
public:
    explicit BitRateOverridePublisherFactory(std::shared_ptr<network::ITimerFactory> timerFactory)
        : timerFactory_(std::move(timerFactory)) {}

    const std::shared_ptr<network::ITimerFactory>& GetTimerFactory() const { return timerFactory_; }

private:
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
