// The picture-loss throttle: picked messages pass once per interval, held-back ones do not move the
// window, others always pass; with followers a held-back message still delivers what it carried
// besides the picture loss indication.
#include "CommonTest/SettableTimeProvider.h"
#include "Rtcp/RtcpDestinationFactory.h"
#include "Rtcp/ThrottlingRtcpMessageHandler.h"
#include "RtcpSessionTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

using namespace std::chrono_literals;

// A receiver report without report blocks, 8 bytes, that opens the compounds here. The strings
// below start with a space so they can be appended to it.
const std::string kRr = "80c90001 11223344";
const std::string kThrottlingRtcpMessageHandlerPli = " 81ce0002 11223344 55667788";
// Payload type 206, the same as the picture loss indication; only the format in the first byte
// differs, 4 against 1. A predicate that looked at the payload type alone would throttle this too.
const std::string kFir = " 84ce0004 11223344 00000000 55667788 01000000";
const std::string kSdes = " 81ca0003 11223344 01046162 63640000";

class ThrottlingRtcpMessageHandlerTest : public ::testing::Test {
protected:
    std::shared_ptr<parsing::RtcpDecryptedCompoundMessage> Message(const std::string& hex) {
        return test::MessageOf(readers, hex);
    }
    // The payload is null because the throttle decides by the message and the clock; the recording
    // followers ignore it as well.
    bool Handle(ThrottlingRtcpMessageHandler& handler, const std::string& hex) {
        return handler.HandleRtcpMessage(Message(hex), nullptr);
    }

    parsing::RtcpMessageReaderFactory readers{std::make_shared<memory::BufferFactory>()};
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock = std::make_shared<tavrin::test::SettableTimeProvider>();
    // The form without followers: a held-back message just gives false, with nothing stripped or
    // delivered. The clock is the one the tests move, so the interval passes without waiting.
    ThrottlingRtcpMessageHandler sendSide{&ThrottlingRtcpMessageHandler::HasPictureLossIndication,
                                          RtcpDestinationFactory::kPliMinimumInterval, clock};
};

// Refused messages must leave the time of the last pass alone. If the one at 29.999 ms moved it,
// the one at 30 ms would come 1 us later and be refused, and a steady stream of indications would
// never get through again.
TEST_F(ThrottlingRtcpMessageHandlerTest, PassesOnePictureLossIndicationPerIntervalWithoutMovingTheWindow) {
    struct Step {
        // Counted from the start of the test, not from the step before.
        std::chrono::microseconds at;
        bool passes;
    };
    // PLIs every 10 ms pass at 0, 30 and 60 ms; 29.999 ms after the last pass is still too soon.
    const std::vector<Step> steps = {{0us, true},     {10000us, false}, {20000us, false}, {29999us, false},
                                     {30000us, true}, {40000us, false}, {50000us, false}, {60000us, true}};
    const auto start = clock->GetSteadyClockTimePoint();
    for (const auto& step : steps) {
        // Moves the clock by what is missing: for the step at 29999 us it stands at 20000 us, so
        // it advances 9999 us.
        clock->Advance(step.at - (clock->GetSteadyClockTimePoint() - start));
        EXPECT_EQ(Handle(sendSide, kRr + kThrottlingRtcpMessageHandlerPli), step.passes) << step.at.count();
    }
}

// The clock stands still throughout, so the first message opens a window that stays open for the
// rest of the test.
TEST_F(ThrottlingRtcpMessageHandlerTest, PicksOnlyMessagesWithAPictureLossIndication) {
    EXPECT_TRUE(Handle(sendSide, kRr + kFir + kThrottlingRtcpMessageHandlerPli));
    // These pass inside that window because none is picked, and they do not use it up or renew it.
    for (const auto& other : {kRr, kRr + kFir, kRr + kSdes}) {
        EXPECT_TRUE(Handle(sendSide, other)) << other;
    }
    // The full intra request at the end would pass by itself, but this form does not split a
    // message.
    EXPECT_FALSE(Handle(sendSide, kRr + kThrottlingRtcpMessageHandlerPli + kFir))
        << "any qualifying packet picks the whole message";
}

TEST_F(ThrottlingRtcpMessageHandlerTest, PrintsItsIntervalAndTheLastPass) {
    std::ostringstream before;
    sendSide.Print(&before);
    EXPECT_EQ(before.str(), "ThrottlingRtcpMessageHandler[MinIntervalBeforeNewMessage=30000us, LastSentMessage=N/A]");
    // The first picked message passes and so records its time, which is what changes the second
    // print.
    Handle(sendSide, kRr + kThrottlingRtcpMessageHandlerPli);
    std::ostringstream after;
    sendSide.Print(&after);
    // The raw tick count stands before "us", so this holds only while the clock's time points
    // count microseconds.
    EXPECT_EQ(after.str(), "ThrottlingRtcpMessageHandler[MinIntervalBeforeNewMessage=30000us, LastSentMessage=@" +
                               std::to_string(clock->GetSteadyClockTimePoint().time_since_epoch().count()) + "us]");
}

// What the followers saw, one line of payload types per message.
class RecordingHandler final : public IRtcpDecryptedCompoundMessageHandler {
public:
    // The value returned for each message: true lets the next follower see it, false ends the walk
    // there.
    explicit RecordingHandler(bool passes) : passes_(passes) {}
    void Print(std::ostream* stream) const override { *stream << "RecordingHandler[]"; }
    bool HandleRtcpMessage(const std::shared_ptr<parsing::RtcpDecryptedCompoundMessage>& message,
                           const std::shared_ptr<pipeline::Payload>& /*payload*/) override {
        std::string types;
        for (const auto& packet : message->GetPackets()) {
            types += (types.empty() ? "" : ",") + std::to_string(static_cast<int>(packet->GetPayloadType()));
        }
        // Recorded before the answer is given, so a follower that stops the walk still shows what
        // it saw.
        seen.push_back(types);
        return passes_;
    }
    std::vector<std::string> seen;

private:
    const bool passes_;
};

TEST_F(ThrottlingRtcpMessageHandlerTest, AHeldBackMessageReachesTheFollowersWithoutItsPictureLossIndication) {
    const auto first = std::make_shared<RecordingHandler>(true);
    const auto second = std::make_shared<RecordingHandler>(true);
    // The first predicate picks whole messages to throttle, the second the packets to strip from a
    // held-back one. The followers are called in the order listed.
    ThrottlingRtcpMessageHandler receiveSide(&ThrottlingRtcpMessageHandler::HasPictureLossIndication,
                                             &ThrottlingRtcpMessageHandler::IsPictureLossIndication, 150000us, clock,
                                             {first, second});
    // At 0 ms the window is free: both followers get the complete message, and the result is true
    // as both answered true.
    EXPECT_TRUE(Handle(receiveSide, kRr + kThrottlingRtcpMessageHandlerPli + kSdes));
    clock->Advance(100ms);
    // 100 ms is inside the 150 ms window, so the followers get 201 and 202 without 206, and the
    // result is false even though they both answered true.
    EXPECT_FALSE(Handle(receiveSide, kRr + kThrottlingRtcpMessageHandlerPli + kSdes))
        << "the payload itself goes no further";
    EXPECT_FALSE(Handle(receiveSide, kThrottlingRtcpMessageHandlerPli)) << "nothing left to deliver";
    clock->Advance(50ms);
    // Exactly 150 ms after the last pass is enough, and the refusals at 100 ms did not count.
    EXPECT_TRUE(Handle(receiveSide, kRr + kThrottlingRtcpMessageHandlerPli));
    // Three entries for four calls: the message holding just the indication was empty once
    // stripped, so no follower was called for it.
    EXPECT_EQ(first->seen, (std::vector<std::string>{"201,206,202", "201,202", "201,206"}));
    EXPECT_EQ(second->seen, first->seen);

    const auto stopping = std::make_shared<RecordingHandler>(false);
    const auto after = std::make_shared<RecordingHandler>(true);
    ThrottlingRtcpMessageHandler stopped(&ThrottlingRtcpMessageHandler::HasPictureLossIndication,
                                         &ThrottlingRtcpMessageHandler::IsPictureLossIndication, 150000us, clock,
                                         {stopping, after});
    // No indication here, so the throttle does not hold the message; the false comes from the
    // first follower.
    EXPECT_FALSE(Handle(stopped, kRr));
    EXPECT_TRUE(after->seen.empty()) << "a follower that stops ends the walk";
}

}  // namespace
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
