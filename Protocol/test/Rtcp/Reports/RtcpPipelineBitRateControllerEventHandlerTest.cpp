// A relay controller's bit-rate change leaves at once as [empty RR, TMMBR] with the next RTCP index,
// read back from the payload it sends, and waits once for the next receiver report.
#include "Common/Memory/BufferFactory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Protocol/Rtcp/Parsing/RtcpReceiverReportPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpTemporaryMaximumMediaStreamBitRateRequestPacket.h"
#include "Rtcp/Parsing/RtcpMessageReaderFactory.h"
#include "Rtcp/PipelinePayloadToRtcpMessageConverter.h"
#include "Rtcp/RtcpPipelineBitRateControllerEventHandlerFactory.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

// Checks what a bit-rate change sends by letting a handler write into a capturing pipeline and
// parsing the captured payload again. Writer and reader come from the same
// RtcpMessageReaderFactory, so a payload makes a full round trip through its serialised form. One
// handler serves all cases in turn, which is why the RTCP index grows from case to case. The
// object that keeps the last TMMBR is shared between factory and test, so the test can take out
// afterwards what the handler left there.
constexpr uint32_t kLocalSsrc = 0x0a0a0a0a;
constexpr uint32_t kVideoSsrc = 0x0b0b0b0b;

class CapturingPipeline final : public RtcpPipelineBitRateControllerEventHandler::Pipeline {
public:
    // Keeps the shared pointer, so the payload stays readable after the handler returns.
    void ApplyFilters(const std::shared_ptr<pipeline::Payload>& payload) override { payloads.push_back(payload); }
    std::vector<std::shared_ptr<pipeline::Payload>> payloads;
};

TEST(RtcpPipelineBitRateControllerEventHandlerTest, EachChangeSendsAnEmptyReceiverReportAndATmmbr) {
    const auto bufferFactory = std::make_shared<memory::BufferFactory>();
    const auto clock = std::make_shared<tavrin::test::SettableTimeProvider>();
    parsing::RtcpMessageReaderFactory readers{bufferFactory};
    const auto lastTmmbr = std::make_shared<LastTemporaryMaximumMediaStreamBitRateRequestPacket>();
    const RtcpPipelineBitRateControllerEventHandlerFactory factory(
        std::make_shared<parsing::RtcpMessageBuilderFactory>(bufferFactory), lastTmmbr,
        std::make_shared<RtcpMessageToPipelinePayloadConverter>(readers.GetDecryptedCompoundMessageWriter(), clock),
        std::make_shared<logging::Logger>("BR", boost::none, false));
    const auto pipeline = std::make_shared<CapturingPipeline>();
    const auto handler =
        factory.CreateHandler(parsing::RtcpSenderSsrc{kLocalSsrc}, rtp::parsing::RtpSsrc(kVideoSsrc), pipeline);
    const PipelinePayloadToRtcpMessageConverter reader(readers.GetDecryptedCompoundMessageReader());

    struct Case {
        uint64_t bitRate;
        unsigned exponent;
        uint32_t mantissa;
    };
    // The mantissa has 17 bits (at most 131071) and the exponent is the smallest that makes the
    // rate fit: 2500000 >> 4 is 156250 and still too large, >> 5 is 78125. 131073 >> 1 drops the
    // last bit, so the rate sent is rounded down to 131072. 131071 is the largest rate that needs
    // no exponent.
    const std::vector<Case> cases = {
        {2500000, 5, 78125},  // 78125 x 2^5
        {131073, 1, 65536},   // 131072: the low bit does not fit 17 bits
        {131071, 0, 131071},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        handler->HandleBitRateChange(bitrate::BitRateSource::AvailableBandwidth, c.bitRate);
        // One payload per change, present as soon as the call returns; the fatal check also guards
        // the back() calls below.
        ASSERT_EQ(pipeline->payloads.size(), i + 1);
        EXPECT_EQ(pipeline->payloads.back()->GetMediaType(), pipeline::MediaType::kRtcp);
        std::shared_ptr<parsing::IRtcpMessage> read;
        ASSERT_TRUE(reader.TryConvertToRtcpMessage(pipeline->payloads.back(), &read));
        const auto message = std::dynamic_pointer_cast<parsing::RtcpDecryptedCompoundMessage>(read);
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(pipeline->payloads.back()->GetSequenceNumber(), i) << "RTCP indexes count from 0";
        // Guards the two indexed reads below. The receiver report has to come first, as a compound
        // RTCP packet starts with a report.
        ASSERT_EQ(message->GetPackets().size(), 2u);
        const auto rr = std::dynamic_pointer_cast<parsing::RtcpReceiverReportPacket>(message->GetPackets()[0]);
        ASSERT_NE(rr, nullptr);
        EXPECT_EQ(rr->GetSenderSsrc().ssrcIdentifier, kLocalSsrc);
        EXPECT_TRUE(rr->GetReportBlocks().empty());
        const auto tmmbr = std::dynamic_pointer_cast<parsing::RtcpTemporaryMaximumMediaStreamBitRateRequestPacket>(
            message->GetPackets()[1]);
        ASSERT_NE(tmmbr, nullptr);
        const auto& entries = tmmbr->GetFeedbackControlInformationAsTmmbr()->GetContentEntries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].ssrc, kVideoSsrc);
        EXPECT_EQ(entries[0].GetMaxTbrExponent(), c.exponent) << c.bitRate;
        EXPECT_EQ(entries[0].GetMantissa(), c.mantissa) << c.bitRate;
        EXPECT_EQ(entries[0].GetMeasureOverhead(), 30u);
    }

    // Three requests were stored for this SSRC and none was taken out during the loop, so a later
    // one replaces an earlier one instead of queueing behind it. Taking it out empties the slot.
    const auto waiting = lastTmmbr->PopLastPacket(rtp::parsing::RtpSsrc(kVideoSsrc));
    ASSERT_TRUE(waiting && *waiting);
    EXPECT_EQ((*waiting)->GetFeedbackControlInformationAsTmmbr()->GetContentEntries()[0].GetBitRate(), 131071u)
        << "the last change waits";
    EXPECT_FALSE(lastTmmbr->PopLastPacket(rtp::parsing::RtpSsrc(kVideoSsrc))) << "once";
}

}  // namespace
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
