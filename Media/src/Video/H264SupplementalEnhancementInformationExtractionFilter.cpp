/*
 * Copies the SEI messages of an H.264 stream into an ancillary data pipe while the stream itself
 * flows on. The first byte of a payload tells whether it is an SEI unit; if so, the unit is
 * stripped of its header and emulation prevention bytes, cut into messages and written to the
 * pipe. The payload then goes to the sink unchanged, so its messages are in the pipe before later
 * stages see it. Without an ancillary data manager the filter only forwards.
 */
#include "Media/Video/H264SupplementalEnhancementInformationExtractionFilter.h"

#include "H264SupplementalEnhancementInformation.h"
#include "H264SupplementalEnhancementInformationHelper.h"

#include "Media/AncillaryDataManager.h"
#include "Media/AncillaryDataManagerFactory.h"
#include "Media/AncillaryPipe.h"
#include "Media/Video/H264BitStreamParser.h"
#include "Media/Video/H264NalUnitType.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/IBuffer.h"
#include "Common/System/InputDropCounter.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"

#include <ostream>

namespace tavrin {
namespace media {
namespace video {

namespace {

constexpr uint8_t kEmulationPreventionByte = 0x03;

// Shared by all instances of the filter, since it lives at namespace scope.
system::InputDropCounter seiExtractionEmptyUnits("h264-sei-filter-empty-unit");

// Offset of the first emulation prevention byte (0x03 after two zero bytes, H.264 7.4.1) from `from`,
// or the size when there is none.
size_t FindEmulationPreventionByte(const memory::IBuffer& bytes, size_t from) {
    // Length of the current run of zero bytes. It starts at nothing on each call, which suits a
    // search resumed just after a removed byte: zeros before that byte do not count towards the
    // next match.
    size_t zeros = 0;
    for (size_t i = from; i < bytes.GetSize(); ++i) {
        const uint8_t byte = bytes.GetUInt8(i);
        if (zeros >= 2 && byte == kEmulationPreventionByte) {
            return i;
        }
        zeros = byte == 0 ? zeros + 1 : 0;
    }
    return bytes.GetSize();
}

}  // namespace

H264SupplementalEnhancementInformationExtractionFilter::H264SupplementalEnhancementInformationExtractionFilter(
    const std::shared_ptr<const H264BitStreamParser>& parser,
    const std::shared_ptr<const AncillaryDataManagerFactory>& ancillaryDataManagerFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : parser_(parser),
      ancillaryDataManagerFactory_(ancillaryDataManagerFactory),
      logger_(logger->Clone()),
      ancillaryDataManager_(ancillaryDataManagerFactory_->TryCreateDataManager()) {}

void H264SupplementalEnhancementInformationExtractionFilter::Print(std::ostream* stream) const {
    *stream << "H264SupplementalEnhancementInformationExtractionFilter[]";
}

void H264SupplementalEnhancementInformationExtractionFilter::ApplyFilter(
    pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) {
    if (ancillaryDataManager_ && payload->GetMediaType() == pipeline::MediaType::kVideo &&
        payload->GetMediaProtocol() == pipeline::MediaProtocol::kH264) {
        const std::shared_ptr<const memory::IBuffer>& data = payload->GetMediaData();
        // The type is read from byte 0, so an empty payload has to be stopped before that. It is
        // dropped here and does not reach the sink.
        if (data->GetSize() == 0) {
            TAVRIN_DROP_INPUT_TO(logger_, seiExtractionEmptyUnits)
                << "Dropping an empty H.264 payload [" << *payload << "]";
            return;
        }
        const boost::optional<H264NalUnitType> type = parser_->TryGetNalUnitType(data->GetUInt8(0));
        // A type the parser does not know counts as not SEI, and the payload is simply passed on.
        if (type && *type == H264NalUnitType::kSei) {
            WriteSeiMessages(data);
        }
    }
    sink(payload);
}

void H264SupplementalEnhancementInformationExtractionFilter::WriteSeiMessages(
    const std::shared_ptr<const memory::IBuffer>& nalUnit) const {
    // The message sizes count RBSP bytes: the emulation prevention bytes come out first, in a copy
    // made only when there are any.
    std::shared_ptr<const memory::IBuffer> rbsp = nalUnit->Slice(1, nalUnit->GetSize() - 1);
    size_t next = FindEmulationPreventionByte(*rbsp, 0);
    if (next < rbsp->GetSize()) {
        // The output can only be shorter than the input, so the input size is enough room.
        auto copy = bufferFactory_.CreateBuffer(rbsp->GetSize(), rbsp->GetSize());
        size_t from = 0;
        size_t size = 0;
        // Copies the stretches between the removed bytes. For 00 00 03 01 the first pass copies
        // two bytes and resumes at offset 3, and the second copies the 01, which makes three. When
        // no further byte is found, next equals the size, so the last stretch is copied and from
        // ends up past the end.
        while (from < rbsp->GetSize()) {
            const size_t length = next - from;
            for (size_t i = 0; i < length; ++i) {
                const uint8_t byte = rbsp->GetUInt8(from + i);
                copy->CopyDataToBuffer(size + i, &byte, 1);
            }
            size += length;
            from = next + 1;
            next = FindEmulationPreventionByte(*rbsp, from);
        }
        // Cuts the buffer to the bytes written; otherwise unwritten bytes at the end would be
        // parsed as message data.
        copy->SetSize(size);
        rbsp = copy;
    }
    const std::shared_ptr<AncillaryPipe>& pipe = (*ancillaryDataManager_)->GetAncillaryPipe();
    for (const auto& message : H264SupplementalEnhancementInformationHelper::SliceRbspBufferIntoSeiMessages(rbsp)) {
        pipe->Write(std::make_shared<H264SupplementalEnhancementInformation>(message));
    }
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
