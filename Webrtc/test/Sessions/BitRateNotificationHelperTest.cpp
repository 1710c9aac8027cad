// Limitation reports of a fake monitor reaching a real stream as bit-rate notifications.
#include "Common/Event/EventHandlerFactory.h"
#include "CommonTest/CapturedWarnings.h"
#include "Protocol/Rtcp/TavrinTemporaryMaximumMediaStreamBitRateNotification.h"
#include "Webrtc/TavrinTemporaryMaximumMediaStreamBitRateNotificationHelper.h"
#include "WebrtcTest/StreamTestServices.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace {

using protocol::bitrate::BitRateSource;
using protocol::rtcp::IBitRateLimitationMonitor;
using protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification;
using protocol::rtcp::parsing::RtcpTemporaryMaximumMediaStreamBitRateLimitationReason;
using protocol::rtp::parsing::RtpSsrc;
using Report = IBitRateLimitationMonitor::BitRateLimitationReport;
using Reason = RtcpTemporaryMaximumMediaStreamBitRateLimitationReason;

// Raises whatever report the test gives it.
class FakeMonitor : public IBitRateLimitationMonitor {
public:
    // The event comes from the factory the fixture's services use, and it is held by shared_ptr so
    // that Raise and the listeners work on one handler.
    explicit FakeMonitor(const std::shared_ptr<const event::EventHandlerFactory>& factory)
        : changed_(factory->CreateEventHandler<ChangedEvent>()) {}

    void ReportBitRateLimitationStatus(const protocol::bitrate::BitRateSource&, uint64_t) override {}
    // There is no current limitation to ask for, so a report reaches a listener only through
    // Raise.
    bool TryGetBitRateLimitation(BitRateLimitationReport*) const override { return false; }
    std::unique_ptr<disposable::IDisposable> RegisterBitRateLimitationChangedObserver(
        const ChangedEvent::InternalDelegateType& observer) override {
        // The returned disposable controls the listener's place in the event; Listeners lets a
        // test see whether it has been given up.
        return changed_->AddListener(observer, "test");
    }
    void Print(std::ostream* stream) const override { *stream << "FakeMonitor"; }

    void Raise(const Report& report) { changed_->Trigger(report); }
    uint64_t Listeners() const { return changed_->GetListenerCount(); }

private:
    std::shared_ptr<ChangedEvent> changed_;
};

class BitRateNotificationHelperTest : public ::testing::Test {
protected:
    BitRateNotificationHelperTest()
        : monitor_(std::make_shared<FakeMonitor>(services_.eventHandlerFactory)),
          stream_(services_.streamManager->CreateStream(services_.AudioSdp(1234))) {
        // The observer is attached before a test registers the helper, so a notification published
        // during registration would land in received_ too.
        observation_ = stream_->RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver(
            [this](const TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) {
                received_.push_back(notification);
                return true;
            });
    }

    // The SSRC is the one the stream's audio description was made with, and it is what the
    // notifications must carry as MediaSsrc. The caller has to keep the result, since destroying
    // it ends the publishing.
    std::unique_ptr<disposable::IDisposable> Register() {
        return TavrinTemporaryMaximumMediaStreamBitRateNotificationHelper::
            RegisterWithMonitorAndPublishTavrinTmmbnsToStream(monitor_, stream_, RtpSsrc(1234));
    }

    // Declared first because members are initialised in declaration order, and both the monitor
    // and the stream are made from it.
    tavrin::webrtc::test::StreamTestServices services_;
    std::shared_ptr<FakeMonitor> monitor_;
    std::shared_ptr<IStreamOrigin> stream_;
    std::unique_ptr<disposable::IDisposable> observation_;
    std::vector<TavrinTemporaryMaximumMediaStreamBitRateNotification> received_;
};

TEST_F(BitRateNotificationHelperTest, EachReportBecomesOneNotificationInOrder) {
    const auto registration = Register();
    EXPECT_TRUE(received_.empty()) << "nothing is published at registration";

    // The two reports differ in rate, reason and source, so a swapped order or a value kept from
    // the earlier report would show.
    monitor_->Raise(Report{500000, Reason::NetworkLimited, BitRateSource::AvailableBandwidth});
    monitor_->Raise(Report{250000, Reason::PublisherLimited, BitRateSource::None});

    ASSERT_EQ(received_.size(), 2u);
    TavrinTemporaryMaximumMediaStreamBitRateNotification first;
    first.MediaSsrc = 1234;
    first.BitRateBitsPerSecond = 500000;
    first.Reason = Reason::NetworkLimited;
    // Raise passes no overhead, yet the notification must carry 30.
    first.Overhead = 30;
    first.BitRateSource = BitRateSource::AvailableBandwidth;
    EXPECT_EQ(received_[0], first) << received_[0];
    EXPECT_FALSE(received_[0].SenderSsrc);
    EXPECT_EQ(received_[1].BitRateBitsPerSecond, 250000u);
    EXPECT_EQ(received_[1].Reason, Reason::PublisherLimited);
    // BitRateSource::None has to arrive as a value that is set, not as an empty optional, so
    // presence is asserted before the dereference.
    ASSERT_TRUE(received_[1].BitRateSource);
    EXPECT_EQ(*received_[1].BitRateSource, BitRateSource::None);
}

TEST_F(BitRateNotificationHelperTest, ReleasedStreamIsNotKeptAliveAndListenerStays) {
    const auto registration = Register();
    const std::weak_ptr<IStreamOrigin> weak = stream_;
    // The observation goes first, so that it cannot be what holds the stream. With stream_ reset
    // as well, an expired weak pointer while the registration still lives shows that the helper
    // does not own the stream.
    observation_.reset();
    stream_.reset();
    EXPECT_TRUE(weak.expired());

    // The listener still runs here but finds no stream to publish to. The count stays at 1 because
    // the end of the stream does not remove the listener; that is left to the registration.
    monitor_->Raise(Report{500000, Reason::NetworkLimited, BitRateSource::AvailableBandwidth});
    EXPECT_TRUE(received_.empty());
    EXPECT_EQ(monitor_->Listeners(), 1u);
}

TEST_F(BitRateNotificationHelperTest, NothingIsPublishedOnceDisposedOrDestroyed) {
    // Both ways to end a registration are tried: Dispose on an object that goes on existing, then
    // destruction at the end of the inner scope. The reports of 1000 and 2000 follow one each, and
    // neither may arrive.
    auto disposed = Register();
    disposed->Dispose();
    monitor_->Raise(Report{1000, Reason::UploadLimited, BitRateSource::None});
    { const auto destroyed = Register(); }
    monitor_->Raise(Report{2000, Reason::UploadLimited, BitRateSource::None});
    EXPECT_TRUE(received_.empty());
    EXPECT_EQ(monitor_->Listeners(), 0u);
}

// A registration disposed by an earlier listener of the same report (already in the handler's
// snapshot) publishes nothing more.
TEST_F(BitRateNotificationHelperTest, DisposalDuringATriggerSilencesTheListener) {
    std::unique_ptr<disposable::IDisposable> registration;
    // This listener is added before the helper's, so it runs first. It captures the still empty
    // pointer by reference, which is filled before Raise is called.
    const auto disposer = monitor_->RegisterBitRateLimitationChangedObserver([&registration](const Report&) {
        registration->Dispose();
        return true;
    });
    registration = Register();
    monitor_->Raise(Report{1000, Reason::UploadLimited, BitRateSource::None});
    EXPECT_TRUE(received_.empty());
}

TEST_F(BitRateNotificationHelperTest, ThrowingStreamObserverDoesNotStopTheMonitor) {
    tavrin::test::CapturedWarnings warnings;
    // The exception is thrown inside the publishing to the stream, one level below the monitor's
    // listener, so it passes through the helper on its way up.
    const auto thrower = stream_->RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver(
        [](const TavrinTemporaryMaximumMediaStreamBitRateNotification&) -> bool {
            throw std::runtime_error("observer failed");
        });
    std::vector<uint64_t> later;
    const auto registration = Register();
    // Added after the helper's listener, so it sees a report only if the failure did not break off
    // the trigger. Both rates, 1000 and 2000, must be there, the second showing that the first
    // failure left the monitor working.
    const auto after = monitor_->RegisterBitRateLimitationChangedObserver([&later](const Report& report) {
        later.push_back(report.bitRate);
        return true;
    });

    EXPECT_NO_THROW(monitor_->Raise(Report{1000, Reason::UploadLimited, BitRateSource::None}));
    EXPECT_NO_THROW(monitor_->Raise(Report{2000, Reason::UploadLimited, BitRateSource::None}));
    EXPECT_EQ(later, (std::vector<uint64_t>{1000, 2000}));
    EXPECT_TRUE(warnings.Contains("observer failed"));
}

}  // namespace
}  // namespace webrtc
}  // namespace tavrin
