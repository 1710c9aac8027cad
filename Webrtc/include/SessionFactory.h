#pragma once

#include "Webrtc/Session.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}
namespace logging {
class Logger;
}
namespace webrtc {

// Creates sessions numbered from 0; ids are never reused. Any thread may create sessions.
class SessionFactory {
public:
    explicit SessionFactory(const std::shared_ptr<disposable::DisposableFactory>& disposableFactory);

    std::shared_ptr<Session> CreateSession();

private:
    const std::shared_ptr<disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    std::atomic<uint64_t> nextSessionId_{0};
};

}  // namespace webrtc
}  // namespace tavrin
