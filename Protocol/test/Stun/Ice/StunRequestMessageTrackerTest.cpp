/*
 * Checks the arithmetic of the interval average first, then the request tracker that uses such
 * averages, and last a connection that draws on a tracker. Time is passed in as explicit values,
 * so nothing here waits or reads a clock. The fixture sends its messages through the codec, and a
 * one-byte id decides which answer belongs to which request. The tracker tests follow one path:
 * requests are tracked at a time, answers are matched at a later time, and the tracker is then
 * asked for round trip, reliability and what is still open. The order of those calls matters,
 * because times must not run backwards.
 */
#include "Common/Math/IntervalExponentialMovingAverage.h"
#include "Common/Network/Endpoint.h"
#include "Protocol/Stun/Parsing/StunErrorCodeAttribute.h"
#include "Protocol/Stun/StunConnection.h"
#include "Protocol/Stun/StunRequestMessageTracker.h"
#include "Protocol/Stun/StunRequestMessageTrackerFactory.h"
#include "ProtocolTest/Stun/StunCodec.h"

#include "CommonTest/ExpectedDebugAssertions.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/udp.hpp>
#include <chrono>
#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {
namespace test {
namespace {

using namespace std::chrono_literals;

// Takes microseconds so that literals such as 100s + 10ms convert without loss and a test can
// place events one microsecond apart.
StunMessageTime At(std::chrono::microseconds time) {
    return StunMessageTime(time);
}

// A round-trip average that always reports the same figures.
class FixedAverage final : public math::IIntervalExponentialMovingAverage<unsigned long> {
public:
    // Both figures are in the unit of the samples; the tracker test passes 2000000 to mean two
    // seconds in microseconds.
    FixedAverage(unsigned long mean, unsigned long deviation) : mean_(mean), deviation_(deviation) {}
    void Reset() override {}
    // Ignores the sample and its time, so tracking and matching cannot move the threshold a test
    // has chosen.
    unsigned long Add(const unsigned long&, const TimePoint&) override { return mean_; }
    boost::optional<unsigned long> GetAverage() const override { return mean_; }
    boost::optional<unsigned long> GetStandardDeviation() const override { return deviation_; }
    // Never zero, because GetAverage also has a value from the start; the two would otherwise
    // contradict each other.
    uint64_t GetSampleCount() const override { return 1; }
    TimePoint GetPreviousTimeStamp() const override { return TimePoint(); }

private:
    unsigned long mean_;
    unsigned long deviation_;
};

class StunRequestMessageTrackerTest : public ::testing::Test {
protected:
    // Writes the message and reads it back, so that the result carries a header with the
    // transaction id, as a received message does. A request and an answer made with the same id
    // belong together.
    std::shared_ptr<parsing::StunMessage> Message(parsing::StunMessageClass messageClass, uint8_t id) {
        auto message = codec_.messageFactory->CreateStunMessage(messageClass, parsing::StunMessageMethod::kBinding);
        if (messageClass == parsing::StunMessageClass::kErrorResponse) {
            // An error response names its error, or it is refused on reading.
            message->AddAttribute(std::make_shared<parsing::StunErrorCodeAttribute>(0, 4, 0, "Bad Request"));
        }
        // The value-initialised array is zero apart from its first byte, so two ids differ exactly
        // when their id arguments differ.
        parsing::StunTransactionId transactionId{};
        transactionId[0] = id;
        return codec_.Read(codec_.Write(message, transactionId));
    }

    StunCodec codec_;
};

TEST(IntervalExponentialMovingAverageTest, WeighsSamplesByTheTimeBetweenThem) {
    // The sixteenth (0.0625) is the weight of a sample that arrives one interval (1s) after the
    // previous one. The 5 is the sample count past which outliers are damped, too high to matter
    // here.
    math::IntervalExponentialMovingAverage<unsigned long> average(3.0, 1.2, 0.25, 5, 0.0625, 1s);
    EXPECT_FALSE(average.GetAverage());
    // The first sample becomes the mean as it is. With nothing to compare it with, its deviation
    // is 0 and it is not counted yet.
    EXPECT_EQ(average.Add(100, At(1s)), 100u);
    EXPECT_EQ(*average.GetStandardDeviation(), 0u);
    EXPECT_EQ(average.GetSampleCount(), 0u);
    // Same instant: weight 0, counted all the same.
    EXPECT_EQ(average.Add(1000, At(1s)), 100u);
    EXPECT_EQ(average.GetSampleCount(), 1u);
    // One interval later the sample weighs 1/16: 100 * 15/16 + 200 / 16 = 106.25; variance 15/16 * 625.
    EXPECT_EQ(average.Add(200, At(2s)), 106u);
    // The sample is 100 off the mean and moves it by 6.25, which gives 100 * 6.25 = 625. The root
    // of 15/16 * 625 is about 24.2, and the integer type cuts it to 24.
    EXPECT_EQ(*average.GetStandardDeviation(), 24u);
    // A sample before the previous one is reported and taken as simultaneous.
    tavrin::test::ExpectedDebugAssertions expected;
    // With weight 0 even 5000 leaves the mean at 106.25, read as 106. The guard has to exist
    // before this call to count the assertion it raises.
    EXPECT_EQ(average.Add(5000, At(1s)), 106u);
    EXPECT_EQ(expected.Count(), 1u);
    average.Reset();
    // After a reset the average is empty again, not zero, so the next sample would be a first one.
    EXPECT_FALSE(average.GetAverage());
    EXPECT_EQ(average.GetSampleCount(), 0u);
}

TEST(IntervalExponentialMovingAverageTest, DampsOutliersOnceEnoughSamplesWereSeen) {
    // The two averages differ only in the minimum count, 5 against 100, so any difference in the
    // last result comes from the damping.
    math::IntervalExponentialMovingAverage<double> damped(3.0, 1.2, 0.25, 5, 0.0625, 1s);
    math::IntervalExponentialMovingAverage<double> early(3.0, 1.2, 0.25, 100, 0.0625, 1s);
    const double samples[] = {100, 110, 90, 105, 95, 100, 102};
    for (int i = 0; i < 7; ++i) {
        damped.Add(samples[i], At(std::chrono::seconds(i)));
        early.Add(samples[i], At(std::chrono::seconds(i)));
    }
    // The eighth sample is the seventh counted: past the minimum, an outlier is compressed.
    const double withDamping = damped.Add(10000, At(7s));
    // Undamped, the outlier counts with its full sixteenth: the mean of about 100 becomes 100 *
    // 15/16 + 10000 / 16, roughly 719, hence the bound of 700. The damped result still has to
    // rise, but by less than 10.
    const double withoutDamping = early.Add(10000, At(7s));
    EXPECT_GT(withoutDamping, 700);
    EXPECT_LT(withDamping, 110);
    EXPECT_GT(withDamping, 100);
}

TEST_F(StunRequestMessageTrackerTest, MatchesByTransactionIdAndMeasures) {
    const auto trackerPointer = StunRequestMessageTrackerFactory().CreateStunRequestMessageTracker();
    StunRequestMessageTracker& tracker = *trackerPointer;
    tracker.TrackRequestMessage(At(100s), Message(parsing::StunMessageClass::kRequest, 1));
    // The 10 ms between the requests is what later shows which of them is reported as the oldest.
    tracker.TrackRequestMessage(At(100s + 10ms), Message(parsing::StunMessageClass::kRequest, 2));
    StunMessageTime oldest;
    ASSERT_TRUE(tracker.TryGetOldestUnmatchedPingSinceLastMatchedPing(&oldest));
    EXPECT_EQ(oldest, At(100s));

    std::shared_ptr<TimeAndStunMessage> match;
    // Id 9 was never tracked. The call fails, leaves the pointer null and takes nothing away from
    // the two open requests.
    EXPECT_FALSE(tracker.TryMatchResponseMessageToRequest(
        At(100s + 40ms), Message(parsing::StunMessageClass::kSuccessResponse, 9), &match));
    EXPECT_EQ(match, nullptr);
    // An error answer is matched and measured but is no valid request-response.
    EXPECT_TRUE(tracker.TryMatchResponseMessageToRequest(
        At(100s + 40ms), Message(parsing::StunMessageClass::kErrorResponse, 1), &match));
    // The match holds the time the request was sent, not the time of the answer, so a caller can
    // derive the round trip from it.
    EXPECT_EQ(match->time, At(100s));
    EXPECT_FALSE(tracker.HasValidRequestResponse());
    ASSERT_TRUE(tracker.TryGetOldestUnmatchedPingSinceLastMatchedPing(&oldest));
    // Request 1 is answered, so the oldest open request moves on to the second one.
    EXPECT_EQ(oldest, At(100s + 10ms));
    EXPECT_TRUE(tracker.TryMatchResponseMessageToRequest(
        At(100s + 50ms), Message(parsing::StunMessageClass::kSuccessResponse, 2), &match));
    EXPECT_TRUE(tracker.HasValidRequestResponse());
    EXPECT_FALSE(tracker.TryGetOldestUnmatchedPingSinceLastMatchedPing(&oldest));
    StunMessageDuration rtt;
    ASSERT_TRUE(tracker.TryCalculateWeightedRtt(&rtt));
    // Both round trips last 40 ms, 100.000 to 100.040 and 100.010 to 100.050, so the result is the
    // same however the two are weighted.
    EXPECT_EQ(rtt, 40ms);
    EXPECT_DOUBLE_EQ(tracker.GetReliability(), 1.0);
    // Matched requests leave the tracker, so a repeated answer would find no request here.
    EXPECT_EQ(tracker.GetTrackedRequestCount(), 0u);
}

TEST_F(StunRequestMessageTrackerTest, UnansweredRequestsAreLostThenForgotten) {
    const auto trackerPointer = StunRequestMessageTrackerFactory().CreateStunRequestMessageTracker();
    StunRequestMessageTracker& tracker = *trackerPointer;
    tracker.TrackRequestMessage(At(100s), Message(parsing::StunMessageClass::kRequest, 1));
    // Without round trips the lost threshold is the 10 s cap.
    tracker.TrackRequestMessage(At(109s), Message(parsing::StunMessageClass::kRequest, 2));
    // Request 1 is 9 s old at this point, still below the cap, so it does not count as lost yet.
    EXPECT_DOUBLE_EQ(tracker.GetReliability(), 1.0);
    // One microsecond past the cap. Tracking a new request is what brings the later time in, and
    // with it request 1 becomes lost.
    tracker.TrackRequestMessage(At(110s + 1us), Message(parsing::StunMessageClass::kRequest, 3));
    // The only request with a known fate was lost, which gives 0. Requests 2 and 3 are still open
    // and do not count either way.
    EXPECT_DOUBLE_EQ(tracker.GetReliability(), 0.0);
    // Older than 10 s: gone, a late answer matches nothing.
    EXPECT_EQ(tracker.GetTrackedRequestCount(), 2u);
    std::shared_ptr<TimeAndStunMessage> match;
    EXPECT_FALSE(tracker.TryMatchResponseMessageToRequest(
        At(110s + 2us), Message(parsing::StunMessageClass::kSuccessResponse, 1), &match));
    EXPECT_EQ(tracker.CalculateOverdueStunPongDurationThreshold(), 10s);
}

TEST_F(StunRequestMessageTrackerTest, ADuplicateTransactionIdReplacesTheTrackedRequest) {
    const auto trackerPointer = StunRequestMessageTrackerFactory().CreateStunRequestMessageTracker();
    StunRequestMessageTracker& tracker = *trackerPointer;
    tracker.TrackRequestMessage(At(100s), Message(parsing::StunMessageClass::kRequest, 1));
    tavrin::test::ExpectedDebugAssertions expected;
    // The same id a second later raises one debug assertion, and the newer request takes the place
    // of the older.
    tracker.TrackRequestMessage(At(101s), Message(parsing::StunMessageClass::kRequest, 1));
    EXPECT_EQ(expected.Count(), 1u);
    std::shared_ptr<TimeAndStunMessage> match;
    ASSERT_TRUE(tracker.TryMatchResponseMessageToRequest(
        At(101s + 5ms), Message(parsing::StunMessageClass::kSuccessResponse, 1), &match));
    // The answer is measured from the second request: 5 ms. Had the first entry survived, the
    // round trip would read as 1.005 s.
    EXPECT_EQ(match->time, At(101s));
}

// Oldest unanswered request at 100 s, last request of the peer at 90 s, threshold 2 s.
TEST_F(StunRequestMessageTrackerTest, OverdueDurationRestartsWithTrafficFromThePeer) {
    // Built by hand instead of through the factory, so that the fixed average can be put in. A
    // mean of 2 s with no deviation gives the threshold of 2 s.
    const auto tracker = std::make_shared<StunRequestMessageTracker>(
        std::make_shared<FixedAverage>(2000000, 0),
        std::make_shared<math::IntervalExponentialMovingAverage<double>>(3.0, 1.2, 0.25, 5, 0.0625, 1s));
    const auto candidate = std::make_shared<StunCandidate>(
        StunCandidateOrigin::kNetwork, sdp::SdpCandidateAttributeCandidateType::kUnknown,
        std::unordered_set<sdp::SdpCandidateAttributeComponentIdType>{}, sdp::IceCredentials(), sdp::IceCredentials(),
        nullptr, 1);
    const auto local = std::make_shared<network::Endpoint>(
        boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), 5000));
    const auto remote = std::make_shared<network::Endpoint>(
        boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), 6000));
    // The connection shares this tracker, and so its threshold and its open requests.
    const auto connection = std::make_shared<StunConnection>(
        At(0s), candidate, network::SocketId(network::ProtocolType::kUdp, network::Port(5000)),
        std::make_shared<network::SenderReceiverSocketAddressPair>(remote, local), tracker,
        std::make_shared<const event::EventHandlerFactory>(std::make_shared<const disposable::DisposableFactory>()));
    // No request has been sent, so nothing can be overdue.
    EXPECT_EQ(connection->GetOverdueStunPacketDuration(At(105s)), 0s);
    connection->SetLastIncomingPingTime(At(90s));
    connection->SetLastOutgoingPingTime(At(100s), Message(parsing::StunMessageClass::kRequest, 1));
    // The wait counts from the request at 100 s, since the peer's ping at 90 s is older: 105 - 100
    // - 2 = 3 s.
    EXPECT_EQ(connection->GetOverdueStunPacketDuration(At(105s)), 3s);
    connection->SetLastIncomingPingTime(At(104s));
    // The peer's ping at 104 s is now the later start. Only 1 s has passed since then, less than
    // the threshold, so the result stays at 0 and does not go negative.
    EXPECT_EQ(connection->GetOverdueStunPacketDuration(At(105s)), 0s);
    // A ping from the peer makes the connection readable. Writeable needs an answer to a ping of
    // ours, and none was matched.
    EXPECT_TRUE(connection->IsReadable());
    EXPECT_FALSE(connection->IsWriteable());
}

}  // namespace
}  // namespace test
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
