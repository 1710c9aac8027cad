/*
 * Publishes a bit-rate limit on a stream from a timer and takes it back on destruction. The
 * handlers own what they use, the weak stream pointer and shared objects, and never touch the
 * publisher itself. The destructor stops the timer before the limit is cleared, because a tick
 * after the clearing would put the limit back.
 */
#include "Api/Kovra/BitRateOverridePublisher.h"

#include "Common/Environment/ITimer.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/System/Checks.h"
#include "Protocol/BitRate/BitRateOverride.h"
#include "Webrtc/IStream.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

namespace {

// Set once by the timer's stopped handler; the destructor waits on it.
struct BitRateOverrideStopEvent {
    std::mutex mutex;
    std::condition_variable condition;
    bool set = false;
};

}  // namespace

BitRateOverridePublisher::BitRateOverridePublisher(system::BitsPerSecond limit, std::weak_ptr<webrtc::IStream> stream,
                                                   const std::shared_ptr<network::ITimerFactory>& timerFactory)
    : stream_(std::move(stream)),
      timer_(timerFactory->CreateTimer(std::chrono::microseconds(0), kRepublishInterval, "")),
      bitRate_(std::make_shared<std::atomic<system::BitsPerSecond>>(limit)) {
    timer_->RegisterTimeoutHandler([stream = stream_, bitRate = bitRate_](const std::shared_ptr<environment::ITimer>&) {
        // Once the stream is gone a tick does nothing, though the timer runs on until the
        // publisher is destroyed.
        if (const auto locked = stream.lock()) {
            tavrin::protocol::bitrate::BitRateOverride bitRateOverride;
            bitRateOverride.BitsPerSecond = bitRate->load().GetValue();
            locked->PublishBitRateOverride(bitRateOverride);
        }
    });
    timer_->Start();
}

BitRateOverridePublisher::~BitRateOverridePublisher() {
    if (timer_->RunningInThisThread()) {
        timer_->Stop();
        ClearOverride(stream_);
        return;
    }
    // Shared with the handler, because after a timed-out wait the destructor returns while the
    // handler may still need the mutex and condition.
    const auto stopped = std::make_shared<BitRateOverrideStopEvent>();
    // Registered before Stop so that a quick stop cannot go unreported.
    timer_->RegisterStoppedHandler([stream = stream_, stopped](const std::shared_ptr<environment::ITimer>&) {
        // A failure to clear must not skip setting the flag below, or the destructor would wait
        // for its full timeout.
        try {
            ClearOverride(stream);
        } catch (const std::exception& e) {
            TAVRIN_DEBUG_ASSERT(false, "Unable to clear BitRateOverride [" << e.what() << "]");
        }
        {
            std::lock_guard<std::mutex> lock(stopped->mutex);
            stopped->set = true;
        }
        stopped->condition.notify_all();
    });
    timer_->Stop();
    std::unique_lock<std::mutex> lock(stopped->mutex);
    // The predicate covers a handler that finished before the wait began, as well as spurious
    // wakeups.
    if (!stopped->condition.wait_for(lock, kStopTimeout, [&stopped] { return stopped->set; })) {
        TAVRIN_DEBUG_ASSERT(false, "Waited for more than 15 seconds for BitRateOverride timer to stop");
    }
}

void BitRateOverridePublisher::ClearOverride(const std::weak_ptr<webrtc::IStream>& stream) {
    if (const auto locked = stream.lock()) {
        locked->PublishBitRateOverride(tavrin::protocol::bitrate::BitRateOverride());
    }
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
