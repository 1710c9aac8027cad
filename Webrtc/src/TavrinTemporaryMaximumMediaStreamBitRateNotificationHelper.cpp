/*
 * Turns bit rate limitation reports from a monitor into notifications published on a stream, until
 * the returned registration is disposed or destroyed. The listener given to the monitor and the
 * registration given to the caller share one gate: the listener publishes only while it is open,
 * and Dispose closes it for good. The stream is held weakly, so registering does not prolong its
 * life, and reports that come after its end are dropped.
 */
#include "Webrtc/TavrinTemporaryMaximumMediaStreamBitRateNotificationHelper.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Protocol/Rtcp/TavrinTemporaryMaximumMediaStreamBitRateNotification.h"

#include <chrono>
#include <exception>
#include <mutex>
#include <utility>

namespace tavrin {
namespace webrtc {
namespace {

using protocol::rtcp::IBitRateLimitationMonitor;
using protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification;

// Reported beside the rate and not taken off it: a report with bitRate 500000 gives
// BitRateBitsPerSecond 500000 and Overhead 30.
constexpr uint32_t kOverheadBytes = 30;

std::shared_ptr<logging::Logger> HelperLogger() {
    static const auto logger = std::make_shared<logging::Logger>("TMMBN", boost::none, false);
    return logger;
}

// Shared by the listener and the registration. The publish runs under the mutex, so once Dispose
// has taken it no publish is under way or can begin; it is recursive so that a stream observer may
// dispose the registration from inside the publish.
struct PublishGate {
    std::recursive_mutex mutex;
    bool open = true;
};

class GatedRegistration final : public disposable::IDisposable {
public:
    GatedRegistration(std::shared_ptr<PublishGate> gate, std::unique_ptr<disposable::IDisposable> registration)
        : gate_(std::move(gate)), registration_(std::move(registration)) {}

    ~GatedRegistration() override { Dispose(); }

    std::unique_ptr<disposable::IDisposable> Clone() const override {
        return std::unique_ptr<disposable::IDisposable>(
            new GatedRegistration(gate_, registration_ ? registration_->Clone() : nullptr));
    }

    void Dispose() override {
        {
            std::lock_guard<std::recursive_mutex> lock(gate_->mutex);
            gate_->open = false;
        }
        // Runs after the gate's mutex is released. If a monitor holds a lock of its own while
        // notifying, calling it with the gate locked could leave two threads waiting for each
        // other.
        if (registration_) {
            registration_->Dispose();
        }
    }

private:
    const std::shared_ptr<PublishGate> gate_;
    std::unique_ptr<disposable::IDisposable> registration_;
};

}  // namespace

std::unique_ptr<disposable::IDisposable>
TavrinTemporaryMaximumMediaStreamBitRateNotificationHelper::RegisterWithMonitorAndPublishTavrinTmmbnsToStream(
    const std::shared_ptr<IBitRateLimitationMonitor>& monitor, const std::shared_ptr<IStream>& stream,
    const protocol::rtp::parsing::RtpSsrc& ssrc) {
    auto gate = std::make_shared<PublishGate>();
    const std::weak_ptr<IStream> weakStream = stream;
    auto listener = IBitRateLimitationMonitor::ChangedEvent::CreateEventListenerFromLambda(
        [gate, weakStream, ssrc](const IBitRateLimitationMonitor::BitRateLimitationReport& report) {
            std::lock_guard<std::recursive_mutex> lock(gate->mutex);
            if (!gate->open) {
                return;
            }
            // Declared after the lock, so released before it: if this turns out to be the last
            // owner, the stream is destroyed with the mutex held, and the recursive mutex lets its
            // destructor dispose the registration.
            const auto stream = weakStream.lock();
            if (!stream) {
                return;
            }
            TavrinTemporaryMaximumMediaStreamBitRateNotification notification;
            notification.MediaSsrc = ssrc.GetValue();
            notification.BitRateBitsPerSecond = report.bitRate;
            notification.Reason = report.reason;
            notification.Overhead = kOverheadBytes;
            notification.BitRateSource = report.source;
            // A failing publish is logged and goes no further, so the exception does not reach the
            // monitor that is delivering the report.
            try {
                stream->PublishTavrinTemporaryMaximumMediaStreamBitRateNotification(notification);
            } catch (const std::exception& exception) {
                TAVRIN_LOG_THROTTLED_SITE(HelperLogger(), Warn, std::chrono::seconds(5))
                    << "Publishing " << notification << " failed: " << exception.what();
            } catch (...) {
                TAVRIN_LOG_THROTTLED_SITE(HelperLogger(), Warn, std::chrono::seconds(5))
                    << "Publishing " << notification << " failed with an unknown exception";
            }
        });
    // The gate is already open, so a report delivered during registration is published even before
    // the caller has the handle.
    auto registration = monitor->RegisterBitRateLimitationChangedObserver(listener);
    return std::unique_ptr<disposable::IDisposable>(new GatedRegistration(std::move(gate), std::move(registration)));
}

}  // namespace webrtc
}  // namespace tavrin
