/*
 * Wraps an FEC message as a payload that can travel beside media. TryGenerateFecPayload first has
 * TryBuildDataBuffer lay out the bytes, then dresses them with properties taken from a reference
 * payload. The message is moved through both calls into the writer, so callers must treat it as
 * spent even when the result is false. Output pointers are assigned only on success.
 */
#include "Rtp/Fec/FecPayloadGenerator.h"

#include "Common/Memory/Buffer2View.h"
#include "Common/System/Checks.h"
#include "Pipeline/PayloadBuilder.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

bool FecPayloadGenerator::TryBuildDataBuffer(uint8_t fecPayloadType, FecMessage&& message,
                                             const std::shared_ptr<pipeline::Payload>& referencePayload,
                                             memory::Buffer2* dataBuffer) const {
    // The extension is the first extensionSize bytes of the reference's buffer. With a size of 0
    // it stays an empty buffer and adds nothing to the total.
    const memory::Buffer2& referenceData = referencePayload->GetBuffer2();
    const size_t extensionSize = referencePayload->GetPayloadInfo().GetRtpInfo().extensionHeaderSize;
    memory::Buffer2 extension;
    if (extensionSize > 0) {
        extension = memory::Buffer2(memory::Buffer2View<const uint8_t*>(referenceData, 0, extensionSize));
    }
    // The size has to be taken before the message is moved on the next line. The extra 1 is the
    // byte reserved in front for the type.
    const size_t expectedWritten = 1 + FecMessageWriter::GetWrittenSize(message);
    memory::Buffer2 written = fecMessageWriter_.TakeBufferWithFecMessage(std::move(message), 1);
    // Fills the reserved byte. A type below 128 leaves the top bit clear, which in RED marks the
    // last block.
    written.GetFragment(0).GetBytes()[0] = fecPayloadType;
    if (written.GetTotalSize() != expectedWritten) {
        TAVRIN_DEBUG_ASSERT(false, "FEC buffer size [" << written.GetTotalSize() - 1
                                                       << "] is different from expected value [" << expectedWritten - 1
                                                       << "]");
        return false;
    }
    // For example, an 8-byte extension and a 30-byte message give 31 bytes written and 39 in all.
    const size_t expectedSize = extension.GetTotalSize() + expectedWritten;
    memory::Buffer2 combined =
        memory::Buffer2::CompositeWithMove(true, bufferFactory_, std::move(extension), std::move(written));
    if (combined.GetTotalSize() != expectedSize) {
        TAVRIN_DEBUG_ASSERT(false, "FEC media data size [" << combined.GetTotalSize()
                                                           << "] is different from expected value [" << expectedSize
                                                           << "]");
        return false;
    }
    *dataBuffer = std::move(combined);
    return true;
}

bool FecPayloadGenerator::TryGenerateFecPayload(uint8_t redPayloadType, uint8_t fecPayloadType, FecMessage&& message,
                                                uint64_t sequenceNumber,
                                                const std::shared_ptr<pipeline::Payload>& referencePayload,
                                                std::shared_ptr<pipeline::Payload>* fecPayload) const {
    memory::Buffer2 data;
    if (!TryBuildDataBuffer(fecPayloadType, std::move(message), referencePayload, &data)) {
        return false;
    }
    // Copied from the reference so that extensionHeaderSize still matches the extension bytes
    // placed at the front of the data; only the type changes.
    pipeline::rtp::RtpPayloadInfo info = referencePayload->GetPayloadInfo().GetRtpInfo();
    info.type = redPayloadType;
    pipeline::PayloadBuilder builder;
    builder.WithPayload(referencePayload, std::move(data))
        .WithSequenceNumber(sequenceNumber)
        .WithPayloadInfo(pipeline::PayloadInfo(info, referencePayload->GetPayloadInfo().GetMediaType()))
        .WithMarker(pipeline::MediaMarker::kNone)
        .WithFragMarker(0);
    *fecPayload = builder.BuildPayloadWithMoving();
    return true;
}

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
