/*
 * Runs the DTLS response monitor on a hand-moved timer factory, a settable clock and a mocked
 * engine, so that nothing waits in real time. A sent flight arms a timer with the time the engine
 * reports, the expiry travels over the flight's socket to the listener, and the listener normally
 * answers with a new flight that arms the next expiry. A received message stops what is pending.
 * Admission of received messages is a second concern with its own limits on count and elapsed
 * time; those tests move clock_, while the retransmission tests move timers_.
 */
#include "Dtls/DtlsMessageResponseMonitor.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "MockOpenSslDtlsHandler.h"
#include "ProtocolTest/InMemoryNetwork.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace test {
namespace {

using namespace std::chrono_literals;
using tavrin::test::CapturedWarnings;
using ::testing::_;
using ::testing::DoAll;
using ::testing::NiceMock;
using ::testing::Return;
using ::testing::SetArgPointee;

class DtlsMessageResponseMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The defaults have to stand before Create, because creation already calls the engine.
        // Without them a gmock bool method returns false, which the monitor reports as a failure.
        ON_CALL(*engine_, TrySetInitialRetransmissionTimeout(_)).WillByDefault(Return(true));
        // 1000 ms differs from the 700 ms given at creation, so the moment of an expiry tells
        // which of the two armed the timer.
        ON_CALL(*engine_, TryGetRetransmissionTimeout(_))
            .WillByDefault(DoAll(SetArgPointee<0>(std::chrono::milliseconds(1000)), Return(true)));
        monitor_ = Create();
        registration_ = monitor_->responseTimeoutEvent->AddListener(
            [this](const std::shared_ptr<network::ISocketReaderWriter>& socket,
                   const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) {
                lastSocket_ = socket;
                // Compares the pointers, so the listener must receive the very pair object the
                // monitor was created with, not an equal copy.
                EXPECT_EQ(pair, pair_);
                ++timeouts_;
                // Plays the owner that resends its flight. Sending from inside the callback arms
                // the next expiry, so one flight in a test leads to a chain of them. The answer
                // goes out on socket_ whatever socket the expiry named.
                if (answerTimeouts_) {
                    monitor_->DtlsMessageSent(socket_, pair_);
                }
                return true;
            },
            "");
    }

    // Each call gives a monitor with its own count and start time, but all of them share the
    // timers, the clock and the engine of the fixture.
    std::shared_ptr<DtlsMessageResponseMonitor> Create() {
        return DtlsMessageResponseMonitor::CreateDtlsMessageResponseMonitor(timers_, clock_, logger_, 700ms, pair_,
                                                                            engine_, eventHandlerFactory_);
    }

    // Differs from pair_ only in its first endpoint, port 6001 instead of 6000.
    std::shared_ptr<network::SenderReceiverSocketAddressPair> OtherPair() const {
        return std::make_shared<network::SenderReceiverSocketAddressPair>(third_->GetLocalEndpoint(),
                                                                          socket_->GetLocalEndpoint());
    }

    std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ = std::make_shared<tavrin::test::ManualTimerFactory>();
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ = std::make_shared<tavrin::test::SettableTimeProvider>();
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("DtlsTest", boost::none, false);
    std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_ =
        std::make_shared<const event::EventHandlerFactory>(std::make_shared<const disposable::DisposableFactory>());
    std::shared_ptr<NiceMock<MockOpenSslDtlsHandler>> engine_ = std::make_shared<NiceMock<MockOpenSslDtlsHandler>>();
    std::shared_ptr<InMemoryNetwork> network_ = std::make_shared<InMemoryNetwork>();
    std::shared_ptr<InMemoryDatagramSocket> socket_ = network_->CreateSocket(5000);
    std::shared_ptr<InMemoryDatagramSocket> other_ = network_->CreateSocket(6000);
    std::shared_ptr<InMemoryDatagramSocket> third_ = network_->CreateSocket(6001);
    // Built from the sockets above, and those from network_, so the declaration order of these
    // members matters.
    std::shared_ptr<network::SenderReceiverSocketAddressPair> pair_ =
        std::make_shared<network::SenderReceiverSocketAddressPair>(other_->GetLocalEndpoint(),
                                                                   socket_->GetLocalEndpoint());
    std::shared_ptr<DtlsMessageResponseMonitor> monitor_;
    // Declared after monitor_, so the listener, which captures the fixture, is unregistered before
    // the monitor is released.
    std::unique_ptr<disposable::IDisposable> registration_;
    int timeouts_ = 0;
    std::shared_ptr<network::ISocketReaderWriter> lastSocket_;
    // Set to false where a test counts a single expiry; otherwise the answer would arm another
    // one.
    bool answerTimeouts_ = true;
};

TEST_F(DtlsMessageResponseMonitorTest, GivesTheEngineItsInitialTimeoutAndArmsWhatTheEngineStillWaits) {
    // SetUp has created its monitor by now, so WillOnce counts only the creation below.
    EXPECT_CALL(*engine_, TrySetInitialRetransmissionTimeout(std::chrono::milliseconds(700))).WillOnce(Return(true));
    const auto monitor = Create();
    ASSERT_EQ(timers_->GetCreatedTimers().back().second, "DtlsMessageResponseMonitor");
    // The timer is created with the initial timeout, 700 ms as 700000 us; the interval that counts
    // is given when a flight arms it.
    EXPECT_EQ(timers_->GetCreatedTimers().back().first, 700000us);

    monitor_->DtlsMessageSent(socket_, pair_);
    // AdvanceBy returns how many timers fired. Both monitors have a timer in the same factory, but
    // only monitor_ has sent a flight, so one expiry is expected in total.
    EXPECT_EQ(timers_->AdvanceBy(999ms), 0u);
    EXPECT_EQ(timers_->AdvanceBy(1ms), 1u) << "armed with 1000 ms, the engine's remaining time";
    EXPECT_EQ(timeouts_, 1);
    EXPECT_EQ(lastSocket_, socket_) << "the socket of the flight";
}

TEST_F(DtlsMessageResponseMonitorTest, RaisesTenTimeoutsThenOnlyLogsAndArmsNoMore) {
    monitor_->DtlsMessageSent(socket_, pair_);
    // Each step fires the timer and the listener's answer arms it again. The tenth answer still
    // arms, which is why there is an eleventh expiry to observe below.
    for (int expiry = 0; expiry < 10; ++expiry) {
        timers_->AdvanceBy(1000ms);
    }
    EXPECT_EQ(timeouts_, 10);
    // Created after the tenth expiry, so the message must come from the eleventh.
    tavrin::test::CapturingLogSink sink;
    timers_->AdvanceBy(1000ms);
    EXPECT_EQ(timeouts_, 10);
    EXPECT_TRUE(sink.Contains("Received max number of allowed DTLS Message Timeouts [10]"));
    // A new flight does not reset the count of ten. 10 s would be room for ten more expiries at
    // 1000 ms each.
    monitor_->DtlsMessageSent(socket_, pair_);
    EXPECT_EQ(timers_->AdvanceBy(10s), 0u) << "exhausted for good";
}

TEST_F(DtlsMessageResponseMonitorTest, AFlightWhileArmedKeepsThePendingDeadline) {
    answerTimeouts_ = false;
    monitor_->DtlsMessageSent(socket_, pair_);
    // 600 ms plus 400 ms reaches the deadline of the first flight. Had the second flight restarted
    // the wait, the expiry would come at 1600 ms and the count would still be 0.
    timers_->AdvanceBy(600ms);
    monitor_->DtlsMessageSent(socket_, pair_);
    timers_->AdvanceBy(400ms);
    EXPECT_EQ(timeouts_, 1);
}

TEST_F(DtlsMessageResponseMonitorTest, AReceivedMessageStopsThePendingExpiryAndCloseIsHarmless) {
    monitor_->DtlsMessageSent(socket_, pair_);
    monitor_->DtlsMessageReceived(socket_, pair_);
    EXPECT_EQ(timers_->AdvanceBy(5s), 0u);
    EXPECT_EQ(timeouts_, 0);
    // Closing with nothing armed, and closing twice, must have no effect. Close is no final state
    // either: the flights after it arm the timer as before.
    monitor_->Close();
    monitor_->Close();
    // A later flight arms again.
    monitor_->DtlsMessageSent(socket_, pair_);
    // This time the timer is armed, so Close has to cancel it.
    monitor_->Close();
    timers_->AdvanceBy(5s);
    EXPECT_EQ(timeouts_, 0);
    monitor_->DtlsMessageSent(socket_, pair_);
    timers_->AdvanceBy(1s);
    EXPECT_EQ(timeouts_, 1);
}

TEST_F(DtlsMessageResponseMonitorTest, ExpiriesRunOnTheFlightSocketsDispatcher) {
    // The socket runs posted work only when it is pumped: the timer's thread never calls the handler.
    struct PostingSocket : InMemoryDatagramSocket {
        using InMemoryDatagramSocket::InMemoryDatagramSocket;
        // With the plain socket an expiry is counted by the time AdvanceBy returns. Queuing the
        // work here separates the two steps and shows that the monitor goes through Dispatch.
        void Dispatch(std::function<void()>&& work, const char* description) override {
            Post(std::move(work), description);
        }
    };
    auto posting = std::make_shared<PostingSocket>(network_, 7000);
    // An answer would go out on socket_ and arm a further expiry outside the posting socket.
    answerTimeouts_ = false;
    monitor_->DtlsMessageSent(posting, pair_);
    timers_->AdvanceBy(1s);
    EXPECT_EQ(timeouts_, 0) << "not on the timer's thread";
    posting->RunPosted();
    EXPECT_EQ(timeouts_, 1);
    EXPECT_EQ(lastSocket_, posting);

    // An expiry that was queued when a message arrived raises nothing.
    monitor_->DtlsMessageSent(posting, pair_);
    // The timer has already fired when the message is reported, so stopping it comes too late. The
    // queued work itself has to notice that its flight was answered.
    timers_->AdvanceBy(1s);
    monitor_->DtlsMessageReceived(posting, pair_);
    posting->RunPosted();
    EXPECT_EQ(timeouts_, 1);
}

TEST_F(DtlsMessageResponseMonitorTest, AdmitsFewerThanAHundredMessagesWithinTwentySeconds) {
    size_t count = 0;
    std::chrono::microseconds spent{0};
    // The clock stands still, so only the count can refuse. Messages 1 to 99 pass and the
    // hundredth is refused; refused messages are counted too, hence 100 and then 101.
    for (int message = 1; message < 100; ++message) {
        ASSERT_TRUE(monitor_->ShouldProcessReceivedMessage(pair_, &count, &spent)) << message;
    }
    EXPECT_FALSE(monitor_->ShouldProcessReceivedMessage(pair_, &count, &spent));
    EXPECT_EQ(count, 100u);
    EXPECT_FALSE(monitor_->ShouldProcessReceivedMessage(OtherPair(), &count, &spent)) << "counted for any pair";
    EXPECT_EQ(count, 101u);

    const auto fresh = Create();
    // A new monitor has seen no message, so only the time can refuse here. With no flight sent the
    // time runs from creation: 19999999 us is still admitted, and one microsecond more reaches the
    // exclusive limit of 20 s.
    clock_->Advance(19999999us);
    EXPECT_TRUE(fresh->ShouldProcessReceivedMessage(pair_, &count, &spent));
    clock_->Advance(1us);
    EXPECT_FALSE(fresh->ShouldProcessReceivedMessage(pair_, &count, &spent));
    EXPECT_EQ(spent, 20000000us);
}

TEST_F(DtlsMessageResponseMonitorTest, FlightsMoveTheStartUntilSomethingIsReceived) {
    size_t count = 0;
    std::chrono::microseconds spent{0};
    // The message arrives 25 s after creation and passes only because the flight at 15 s moved the
    // start, leaving 10 s spent.
    clock_->Advance(15s);
    monitor_->DtlsMessageSent(socket_, pair_);
    clock_->Advance(10s);
    EXPECT_TRUE(monitor_->ShouldProcessReceivedMessage(pair_, &count, &spent));
    EXPECT_EQ(spent, 10s);
    // Frozen from now on.
    monitor_->DtlsMessageSent(socket_, pair_);
    // The flight after the received message no longer moves the start, so 10 s and 10 s add up to
    // the limit. Counted from the second flight it would be 10 s, and the message would be
    // admitted.
    clock_->Advance(10s);
    EXPECT_FALSE(monitor_->ShouldProcessReceivedMessage(pair_, &count, &spent));
}

TEST_F(DtlsMessageResponseMonitorTest, AServerWhosePeerSpokeFirstRetransmitsToo) {
    answerTimeouts_ = false;
    size_t count = 0;
    std::chrono::microseconds spent{0};
    // The order of a server: a message is admitted and reported before the first flight exists.
    // The receipt finds nothing to stop and must not keep the later flight from arming.
    monitor_->ShouldProcessReceivedMessage(pair_, &count, &spent);
    monitor_->DtlsMessageReceived(socket_, pair_);
    monitor_->DtlsMessageSent(socket_, pair_);
    timers_->AdvanceBy(1s);
    EXPECT_EQ(timeouts_, 1);
    EXPECT_EQ(lastSocket_, socket_);
}

TEST_F(DtlsMessageResponseMonitorTest, ReportsOfAnotherPairOrWithoutAnEngineTimeoutChangeNothing) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    CapturedWarnings warnings;
    // A foreign pair costs a warning and nothing else; in particular the flight must not arm the
    // timer.
    monitor_->DtlsMessageSent(socket_, OtherPair());
    monitor_->DtlsMessageReceived(socket_, OtherPair());
    EXPECT_EQ(timers_->AdvanceBy(5s), 0u);
    EXPECT_TRUE(warnings.Contains("DtlsMessageSent called with address pair ["));
    EXPECT_TRUE(warnings.Contains("DtlsMessageReceived called with address pair ["));

    // Overrides the default from SetUp for one call. Without a time from the engine there is
    // nothing to arm with, so the flight only leaves a warning.
    EXPECT_CALL(*engine_, TryGetRetransmissionTimeout(_)).WillOnce(Return(false));
    monitor_->DtlsMessageSent(socket_, pair_);
    EXPECT_TRUE(warnings.Contains("Unable to get retransmission timeout"));
    EXPECT_EQ(timers_->AdvanceBy(5s), 0u);

    EXPECT_CALL(*engine_, TrySetInitialRetransmissionTimeout(_)).WillOnce(Return(false));
    // The monitor is dropped at once; only the warning from its creation matters.
    Create();
    EXPECT_TRUE(warnings.Contains("Failed to SetInitialRetransmissionTimeout"));
}

TEST_F(DtlsMessageResponseMonitorTest, AReleasedMonitorOrListenerGetsNothing) {
    monitor_->DtlsMessageSent(socket_, pair_);
    registration_.reset();
    std::weak_ptr<DtlsMessageResponseMonitor> weak = monitor_;
    monitor_.reset();
    EXPECT_TRUE(weak.expired()) << "the armed timer does not keep the monitor";
    // The timer factory outlives the monitor, so moving past the 1000 ms deadline gives the armed
    // timer its chance to fire after the monitor is gone.
    timers_->AdvanceBy(5s);
    EXPECT_EQ(timeouts_, 0);
}

}  // namespace
}  // namespace test
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
