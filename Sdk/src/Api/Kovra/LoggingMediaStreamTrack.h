#pragma once

#include "Common/Logging/Logger.h"
#include "Common/System/IPrintable.h"
#include "Sdk/Api/ITransparentDecorator.h"
#include "Sdk/Kovra/MediaStreamTrack.h"

#include <memory>
#include <ostream>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// Writes a record before and after every call of the track it wraps.
class LoggingMediaStreamTrack : public tavrin::kovra::MediaStreamTrack,
                                public system::IPrintable,
                                public ITransparentDecorator<tavrin::kovra::MediaStreamTrack> {
public:
    LoggingMediaStreamTrack(const std::shared_ptr<tavrin::kovra::MediaStreamTrack>& inner,
                            const std::shared_ptr<logging::Logger>& logger);

    void SetEnabled(bool enabled) override;
    bool IsEnabled() const override;
    std::unique_ptr<tavrin::common::Disposable> LimitBandwidth(uint64_t bandwidthLimitInBps) override;

    void Print(std::ostream* stream) const override;
    std::shared_ptr<tavrin::kovra::MediaStreamTrack> GetInner() const override { return inner_; }

private:
    // The logger goes first when the decorator goes.
    std::shared_ptr<tavrin::kovra::MediaStreamTrack> inner_;
    std::shared_ptr<logging::Logger> logger_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin

namespace std {

// Prints the innermost track beneath any number of logging layers.
std::ostream& operator<<(std::ostream& stream, const std::shared_ptr<tavrin::kovra::MediaStreamTrack>& track);

}  // namespace std
