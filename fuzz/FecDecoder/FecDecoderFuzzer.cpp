// Received RTP payloads, media and RED/ULPFEC alike, through the FEC decoder of a subscriber. The
// input is a run of records: sequence-number step (1), RTP payload type (1), header extension size
// (1), media data size (2, big-endian), then the media data (extension and RTP payload).
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferUtilities.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadBuilder.h"
#include "Rtp/Fec/FecDecoder.h"
#include "Rtp/Fec/FecHeaderReader.h"
#include "Rtp/Fec/FecMessageReader.h"

#include <boost/log/core/core.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

using namespace tavrin::protocol::rtp::fec;

// These parts are built once and handed to every run's decoder. Members are initialised in
// declaration order, so bufferFactory has to stay above recovery, which copies its pointer.
struct Setup {
    Setup() {
        // Malformed input is reported on every run; the reports are not what is fuzzed.
        boost::log::core::get()->set_logging_enabled(false);
    }
    std::shared_ptr<tavrin::memory::BufferFactory> bufferFactory = std::make_shared<tavrin::memory::BufferFactory>();
    std::shared_ptr<const FecPayloadWithAssociatePayloadsFactory> associationFactory =
        std::make_shared<FecPayloadWithAssociatePayloadsFactory>(
            std::make_shared<FecMessageReader>(std::make_shared<FecHeaderReader>()));
    std::shared_ptr<const FecBasedPacketRecovery> recovery =
        std::make_shared<FecBasedPacketRecovery>(std::make_shared<PayloadRecoveryCacheBuilder>(bufferFactory));
    std::shared_ptr<const RecoveredPayloadPostProcessor> postProcessor =
        std::make_shared<RecoveredPayloadPostProcessor>();
    std::shared_ptr<tavrin::logging::Logger> logger =
        std::make_shared<tavrin::logging::Logger>("FecDecoderFuzzer", boost::none, false);
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    // A new decoder for every input keeps payloads held from an earlier run from changing this
    // one, so a failing input can be replayed alone.
    const auto decoder = std::make_shared<FecDecoder>(116, 117, FecDecoder::kDefaultMaxHoldSize,
                                                      setup.associationFactory, setup.recovery, setup.postProcessor,
                                                      FecDecoder::kDefaultPendingFecPayloadCapacity, setup.logger);
    // Every payload that leaves, rebuilt ones included, is read through to its last byte.
    uint8_t sum = 0;
    // The sink captures sum by reference and is used only while this function runs. Walking every
    // fragment matters because a payload's bytes need not lie in one block.
    const tavrin::pipeline::MediaSinkHandler2<FecDecoder::Flow> sink(
        [&sum](const std::shared_ptr<tavrin::pipeline::Payload>& payload) {
            const tavrin::memory::Buffer2& bytes = payload->GetBuffer2();
            for (size_t index = 0; index < bytes.GetNumberOfFragments(); ++index) {
                const tavrin::memory::BufferFragment& fragment = bytes.GetFragment(index);
                for (uint64_t at = 0; at < fragment.size; ++at) {
                    sum = static_cast<uint8_t>(sum + fragment.GetBytes()[at]);
                }
            }
        });
    // Starting just below 65536 lets small steps cross the 16-bit boundary early: steps adding up
    // to 6 reach 65536. The counter is 64 bits wide, so it carries on instead of wrapping. A step
    // of 0 repeats the previous number, and numbers never go backwards.
    uint64_t sequenceNumber = 65530;
    size_t offset = 0;
    // Five bytes are one record header; a shorter tail is ignored. The subtraction can't wrap,
    // because the length is cut below to what is left and offset therefore never passes size.
    while (size - offset >= 5) {
        sequenceNumber += data[offset];
        const uint8_t payloadType = data[offset + 1];
        const size_t extensionSize = data[offset + 2];
        size_t length = static_cast<size_t>(data[offset + 3]) << 8 | data[offset + 4];
        offset += 5;
        // A record announcing more than remains takes the rest of the input, so with 300 announced
        // and 20 left, length becomes 20 and the record still reaches the decoder.
        if (length > size - offset) {
            length = size - offset;
        }
        tavrin::pipeline::rtp::RtpPayloadInfo info;
        // RTP payload types have seven bits, so the top bit is dropped: 244 becomes 116.
        info.type = payloadType & 0x7f;
        // The extension is capped at the media data's length, so the info never describes a header
        // larger than the data holding it.
        info.extensionHeaderSize = static_cast<uint32_t>(extensionSize < length ? extensionSize : length);
        tavrin::pipeline::PayloadBuilder builder;
        builder
            .WithMediaData(
                tavrin::memory::BufferUtilities::CreateBuffer2WithData(setup.bufferFactory, data + offset, length))
            .WithMediaType(tavrin::pipeline::MediaType::kRtp)
            .WithSequenceNumber(sequenceNumber)
            .WithRtpTimeStamp(sequenceNumber * 3000)
            .WithPayloadInfo(tavrin::pipeline::PayloadInfo(info, tavrin::pipeline::MediaType::kRtp));
        decoder->ApplyFilter(builder.BuildPayloadWithMoving(), sink);
        offset += length;
    }
    return sum == 0 ? 0 : 0;
}
