// The decoding filter offers each compound message to its handlers in order and stops where one
// says so; the ordering check reports indexes that do not grow and passes everything on.
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Pipeline/PayloadBuilder.h"
#include "Rtcp/DecodingRtcpMessageFilter.h"
#include "Rtcp/InOrderPacketAssertingRtcpDestination.h"
#include "Rtcp/Parsing/RtcpMessageReaderFactory.h"
#include "Rtcp/RtcpMessageToPipelinePayloadConverter.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

using pipeline::Payload;
using tavrin::crypto::test::FromHex;
using tavrin::crypto::test::MakeFragmented;

// Stands in for a real handler so a test can tell which handlers were offered a message and in
// what order. Instances given the same vector append to one log, and the fixed answer decides
// whether the filter goes on or stops.
class RecordingHandler : public IRtcpDecryptedCompoundMessageHandler {
public:
    RecordingHandler(std::string name, bool passes, std::vector<std::string>* calls)
        : name_(std::move(name)), passes_(passes), calls_(calls) {}
    void Print(std::ostream* stream) const override { *stream << name_; }
    bool HandleRtcpMessage(const std::shared_ptr<parsing::RtcpDecryptedCompoundMessage>& message,
                           const std::shared_ptr<Payload>&) override {
        // Name and packet count, so handler A given a compound of two packets logs "A:2".
        calls_->push_back(name_ + ":" + std::to_string(message->GetPackets().size()));
        return passes_;
    }

private:
    const std::string name_;
    const bool passes_;
    // Not owned; the vector must outlive the handlers, and so the filter that holds them.
    std::vector<std::string>* const calls_;
};

class RtcpFiltersTest : public ::testing::Test {
protected:
    // Builds a genuine RTCP payload by parsing bytes and converting the message, then stamps it
    // with the sequence number that the ordering check compares.
    std::shared_ptr<Payload> RtcpPayload(uint64_t sequenceNumber) {
        // Two packets of eight bytes each: a receiver report without blocks (type 201) and a BYE
        // naming one source (type 203). This is where the count 2 in the handler logs comes from.
        const memory::Buffer2 buffer = MakeFragmented({FromHex("80c90001 11223344 81cb0001 11223344")});
        std::shared_ptr<parsing::RtcpDecryptedCompoundMessage> message;
        EXPECT_TRUE(readers.GetDecryptedCompoundMessageReader()->TryBuildMessage(
            memory::Buffer2View<const uint8_t*>(buffer), 0, &message));
        std::shared_ptr<Payload> payload;
        EXPECT_TRUE(toPayload.TryConvertToPayload(message, pipeline::MediaType::kRtcp, &payload));
        // The builder starts from the converted payload, so the sequence number is the one thing
        // set here.
        pipeline::PayloadBuilder builder(payload);
        return builder.WithSequenceNumber(sequenceNumber).BuildPayload();
    }

    // Counts how often the filter calls its sink: 0 means stopped, 1 means passed on. The sink
    // captures a local by reference, so this suits only filters that call it before ApplyFilter
    // returns.
    size_t Passed(RtcpPayloadFilter& filter, const std::shared_ptr<Payload>& payload) {
        size_t passed = 0;
        filter.ApplyFilter(payload, RtcpPayloadSink([&](const std::shared_ptr<Payload>& out) {
                               // Compares pointers, so a filter that forwarded an equal copy would
                               // fail here.
                               EXPECT_EQ(out, payload);
                               ++passed;
                           }));
        return passed;
    }

    parsing::RtcpMessageReaderFactory readers{std::make_shared<memory::BufferFactory>()};
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock = std::make_shared<tavrin::test::SettableTimeProvider>();
    // Its initializer uses the readers and the clock, so both must stay declared above it.
    RtcpMessageToPipelinePayloadConverter toPayload{readers.GetDecryptedCompoundMessageWriter(), clock};
    std::shared_ptr<const PipelinePayloadToRtcpMessageConverter> toMessage =
        std::make_shared<PipelinePayloadToRtcpMessageConverter>(readers.GetDecryptedCompoundMessageReader());
};

TEST_F(RtcpFiltersTest, OffersTheMessageToEachHandlerUntilOneStopsIt) {
    std::vector<std::string> calls;
    auto filter = std::make_shared<DecodingRtcpMessageFilter>(
        std::vector<std::shared_ptr<IRtcpDecryptedCompoundMessageHandler>>{
            std::make_shared<RecordingHandler>("A", true, &calls),
            std::make_shared<RecordingHandler>("B", false, &calls),
            std::make_shared<RecordingHandler>("C", true, &calls)},
        toMessage);
    // B answers false, so C is not offered the message and the sink is not called.
    EXPECT_EQ(Passed(*filter, RtcpPayload(1)), 0u);
    EXPECT_EQ(calls, (std::vector<std::string>{"A:2", "B:2"}));
    std::ostringstream printed;
    filter->Print(&printed);
    // Print lists all the handlers, including C, which the message did not reach.
    EXPECT_EQ(printed.str(), "DecodingRtcpMessageFilter[MessageHandlers=A, B, C]");

    // Both filters write to this log, so it is emptied before the second one runs.
    calls.clear();
    auto passing = std::make_shared<DecodingRtcpMessageFilter>(
        std::vector<std::shared_ptr<IRtcpDecryptedCompoundMessageHandler>>{
            std::make_shared<RecordingHandler>("A", true, &calls),
            std::make_shared<RecordingHandler>("C", true, &calls)},
        toMessage);
    EXPECT_EQ(Passed(*passing, RtcpPayload(1)), 1u);
    EXPECT_EQ(calls, (std::vector<std::string>{"A:2", "C:2"}));

    // A payload of another media type goes round the handlers: even the filter whose B stops RTCP
    // passes it, and the log keeps its two earlier entries.
    pipeline::PayloadBuilder builder;
    const auto rtp = builder.WithMediaType(pipeline::MediaType::kRtp).BuildPayload();
    EXPECT_EQ(Passed(*filter, rtp), 1u);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(RtcpFiltersTest, ReportsIndexesThatDoNotGrowAndPassesEverythingOn) {
    auto filter = std::make_shared<InOrderPacketAssertingRtcpDestination>(
        clock, std::make_shared<logging::Logger>("RtcpFiltersTest", boost::none, false));
    std::ostringstream before;
    filter->Print(&before);
    EXPECT_EQ(before.str(), "InOrderPacketAssertingRtcpDestination[LastSequenceNumber=N/A]");
    // Created before the loop so that the reports raised inside it are counted.
    tavrin::test::ExpectedDebugAssertions expected;
    // The second 8 repeats its predecessor and 5 falls below it, giving two reports. The jump to
    // 12 is none, since gaps are allowed and only growth is checked.
    for (const uint64_t sequenceNumber : {7, 8, 8, 5, 12, 13}) {
        // Reported payloads must come through as well, so the expectation is 1 for each number.
        EXPECT_EQ(Passed(*filter, RtcpPayload(sequenceNumber)), 1u);
    }
    EXPECT_EQ(expected.Count(), 2u);
    std::ostringstream after;
    filter->Print(&after);
    EXPECT_EQ(after.str(), "InOrderPacketAssertingRtcpDestination[LastSequenceNumber=13]");
}

}  // namespace
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
