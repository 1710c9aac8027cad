// The control packet publisher of a publication: which control payloads it also puts into the
// stream origin, and that every payload goes on.
#include "StreamOriginControlPacketPublisher.h"

#include "CommonTest/FailureOf.h"

#include "Common/System/TavrinException.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Protocol/Rtp/IRtpMessageSource.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using pipeline::control::ControlPayloadType;

// Writes down what is published and what reaches the sink, in one order.
class Recorder final : public protocol::rtp::IRtpMessageSource {
public:
    // Only the sequence number is kept, so the expected strings of a case must repeat the number
    // its payload was built with.
    void PublishRtpMessage(const std::shared_ptr<pipeline::Payload>& payload) override {
        events.push_back("published " + std::to_string(payload->GetSequenceNumber()));
    }
    void Print(std::ostream* stream) const override { *stream << "Recorder"; }

    std::vector<std::string> events;
};

// The info carries a fixed 15 for every type, and no expectation reads it back; the cases differ
// in type and sequence number only.
std::shared_ptr<pipeline::Payload> Control(ControlPayloadType type, uint64_t sequenceNumber) {
    pipeline::PayloadBuilder builder;
    return builder.WithMediaType(pipeline::MediaType::kControl)
        .WithSequenceNumber(sequenceNumber)
        .WithPayloadInfo(pipeline::PayloadInfo(pipeline::control::ControlPayloadInfo(type, uint64_t{15})))
        .BuildPayload();
}

// Has no payload info, so it stands for media that offers no control type to compare with the
// chosen kinds.
std::shared_ptr<pipeline::Payload> Video(uint64_t sequenceNumber) {
    pipeline::PayloadBuilder builder;
    return builder.WithMediaType(pipeline::MediaType::kVideo)
        .WithMediaProtocol(pipeline::MediaProtocol::kI420)
        .WithSequenceNumber(sequenceNumber)
        .BuildPayload();
}

TEST(StreamOriginControlPacketPublisherTest, ChosenControlPayloadsArePublishedBeforeTheyGoOn) {
    // Kinds act as a set: an empty list publishes nothing, and a kind listed twice still publishes
    // once, so the last case expects "published 5" a single time before "passed 5".
    const struct Case {
        const char* name;
        std::vector<ControlPayloadType> kinds;
        std::shared_ptr<pipeline::Payload> payload;
        std::vector<std::string> events;
    } cases[] = {
        {"frame rate, chosen",
         {ControlPayloadType::kSetFramesPerSecond},
         Control(ControlPayloadType::kSetFramesPerSecond, 1),
         {"published 1", "passed 1"}},
        {"bit rate, not chosen",
         {ControlPayloadType::kSetFramesPerSecond},
         Control(ControlPayloadType::kLimitBitRate, 2),
         {"passed 2"}},
        {"video", {ControlPayloadType::kSetFramesPerSecond, ControlPayloadType::kLimitBitRate}, Video(3), {"passed 3"}},
        {"nothing chosen", {}, Control(ControlPayloadType::kSetFramesPerSecond, 4), {"passed 4"}},
        {"chosen twice",
         {ControlPayloadType::kSetFramesPerSecond, ControlPayloadType::kSetFramesPerSecond},
         Control(ControlPayloadType::kSetFramesPerSecond, 5),
         {"published 5", "passed 5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder and publisher for each case keep earlier events out of the comparison
        // below.
        const auto recorder = std::make_shared<Recorder>();
        StreamOriginControlPacketPublisher publisher(recorder, c.kinds);
        std::shared_ptr<pipeline::Payload> passed;
        // The callback plays the next step of the pipeline and writes to the same vector as the
        // recorder. It must have run by the time ApplyFilter returns, because the checks follow at
        // once.
        publisher.ApplyFilter(c.payload, [&](const std::shared_ptr<pipeline::Payload>& payload) {
            passed = payload;
            recorder->events.push_back("passed " + std::to_string(payload->GetSequenceNumber()));
        });
        // Compares pointers, so the very same payload object has to come through and not an equal
        // copy. A callback that never ran leaves null here and fails too.
        EXPECT_EQ(passed, c.payload);
        // Vector equality covers order and count: passing on before publishing would give "passed
        // 1", "published 1" and fail.
        EXPECT_EQ(recorder->events, c.events);
    }
    std::ostringstream printed;
    StreamOriginControlPacketPublisher(std::make_shared<Recorder>(), {}).Print(&printed);
    EXPECT_EQ(printed.str(), "StreamOriginControlPacketPublisher[]");
}

TEST(StreamOriginControlPacketPublisherTest, NeedsAMessageSource) {
    // Nothing is called on the object, so the failure has to come from the constructor itself. The
    // suffix match leaves room for text in front of the message.
    EXPECT_THAT(::tavrin::test::FailureOf(
                    [] { StreamOriginControlPacketPublisher(nullptr, {ControlPayloadType::kSetFramesPerSecond}); }),
                ::testing::EndsWith("No valid stream origin received"));
}

}  // namespace
}  // namespace media
}  // namespace tavrin
