#pragma once

#include "Common/System/BitsPerSecond.h"

#include <atomic>
#include <chrono>
#include <memory>

namespace tavrin {
namespace environment {
class ITimer;
}  // namespace environment
namespace network {
class ITimerFactory;
}  // namespace network
namespace webrtc {
class IStream;
}  // namespace webrtc
namespace sdk {
namespace api {
namespace kovra {

// Keeps a bit-rate limit in force on one RTP stream while it lives: publishes the limit on the stream at
// once and every 2 s on the timer factory's thread, and withdraws it on destruction. Does not keep the
// stream alive.
class BitRateOverridePublisher {
public:
    static constexpr std::chrono::microseconds kRepublishInterval = std::chrono::seconds(2);
    static constexpr std::chrono::seconds kStopTimeout = std::chrono::seconds(15);

    BitRateOverridePublisher(system::BitsPerSecond limit, std::weak_ptr<webrtc::IStream> stream,
                             const std::shared_ptr<network::ITimerFactory>& timerFactory);
    // Waits for the timer to stop (at most 15 s) before the limit is withdrawn; on the timer's own thread
    // withdraws it at once instead, since the timer cannot report its stop while this runs there.
    ~BitRateOverridePublisher();

    BitRateOverridePublisher(const BitRateOverridePublisher&) = delete;
    BitRateOverridePublisher& operator=(const BitRateOverridePublisher&) = delete;

private:
    static void ClearOverride(const std::weak_ptr<webrtc::IStream>& stream);

    const std::weak_ptr<webrtc::IStream> stream_;
    const std::shared_ptr<environment::ITimer> timer_;
    const std::shared_ptr<std::atomic<system::BitsPerSecond>> bitRate_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
