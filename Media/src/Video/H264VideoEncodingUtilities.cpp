/*
 * Helpers that turn the raw output of an encoder into payloads. TryCreateNalUnit copies a NAL unit
 * out of the bytes, MaybeFillSpsOrPpsBuffer keeps it if it is a parameter set, and
 * ProcessEncodedFrame sends it on, with the kept sets in front of an IDR slice. The slots for the
 * sets belong to the caller. Filling has to come before processing, or a set would be lost,
 * because ProcessEncodedFrame sends nothing for a parameter set.
 */
#include "Media/Video/H264VideoEncodingUtilities.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Media/Video/H264BitStreamParser.h"
#include "Media/Video/H264NaluParserFactory.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"

namespace tavrin {
namespace media {
namespace video {
namespace {

constexpr uint8_t kUnreadableHeader = 2;
constexpr uint8_t kNoStartCode = 3;

}  // namespace

H264VideoEncodingUtilities::H264VideoEncodingUtilities(
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<logging::Logger>& logger, const std::shared_ptr<H264NaluParserFactory>& naluParserFactory)
    : bufferFactory_(bufferFactory),
      payloadFactory_(payloadFactory),
      logger_(logger),
      naluParserFactory_(naluParserFactory) {}

// The cursor has to stand on a three-byte start code, 00 00 01: the byte three places later is
// taken as the header of the unit. Input that is too short or has an unreadable header gives none
// and a warning.
boost::optional<H264VideoEncodingUtilities::NalUnit> H264VideoEncodingUtilities::TryCreateNalUnit(const uint8_t* data,
                                                                                                  size_t length) const {
    const auto cursor = naluParserFactory_->Create(data, length);
    // Three bytes or fewer hold no start code and header: the cursor would stay on the first byte.
    if (length <= 3 || cursor->cursor >= length) {
        cursor->status = kNoStartCode;
        TAVRIN_LOG(logger_, Warn) << "Got unexpected NALU return code [" << int(kNoStartCode) << "]";
        return boost::none;
    }
    cursor->startCodePosition = cursor->cursor;
    cursor->nalUnitPosition = cursor->cursor + 3;
    // Stays 1 unless the loop finds another start code, which sets 0 and moves the cursor there.
    cursor->status = 1;
    // The bound keeps data[i + 2] inside the input: with length 10 the last i is 7 and the last
    // byte read is 9.
    for (uint64_t i = cursor->nalUnitPosition; i + 3 <= length; ++i) {
        if (data[i] == 0x00 && data[i + 1] == 0x00 && data[i + 2] == 0x01) {
            cursor->status = 0;
            cursor->cursor = i;
            break;
        }
    }
    const auto type = cursor->parser->TryGetNalUnitType(data[cursor->nalUnitPosition]);
    if (!type) {
        cursor->status = kUnreadableHeader;
        TAVRIN_LOG(logger_, Warn) << "Got unexpected NALU return code [" << int(kUnreadableHeader) << "]";
        return boost::none;
    }
    cursor->type = *type;
    const auto size = static_cast<size_t>(length - cursor->nalUnitPosition);
    auto buffer = bufferFactory_->CreateBuffer(size, bufferFactory_->CalculateBufferCapacity(size));
    // Copied without the leading start code, so the result stays valid after the encoder reuses or
    // frees its output.
    buffer->CopyDataToBuffer(0, data + cursor->nalUnitPosition, size);
    buffer->SetSize(size);
    return NalUnit{*type, cursor->nalUnitPosition, size, std::move(buffer)};
}

// A new set replaces the one before it; other unit types leave both slots as they are.
void H264VideoEncodingUtilities::MaybeFillSpsOrPpsBuffer(const NalUnit& nalUnit, ParameterSet* sps,
                                                         ParameterSet* pps) const {
    if (nalUnit.type == H264NalUnitType::kSequenceParameterSet) {
        TAVRIN_LOG(logger_, Debug) << "Received new SPS buffer";
        *sps = nalUnit.buffer;
    } else if (nalUnit.type == H264NalUnitType::kPictureParameterSet) {
        TAVRIN_LOG(logger_, Debug) << "Received new PPS buffer";
        *pps = nalUnit.buffer;
    }
}

void H264VideoEncodingUtilities::ProcessEncodedFrame(
    const std::shared_ptr<pipeline::Payload>& payload, const pipeline::video::VideoPayloadInfo& videoInfo,
    const NalUnit& nalUnit, const ParameterSet& sps, const ParameterSet& pps,
    const IH264VideoEncodingStrategy::EncodedOutputCallback& callback) const {
    switch (nalUnit.type) {
        // Held back here and sent ahead of IDR slices instead, so that a decoder can start at any
        // of them with the sets it needs.
        case H264NalUnitType::kSequenceParameterSet:
        case H264NalUnitType::kPictureParameterSet:
            return;
        case H264NalUnitType::kCodedSliceIdr:
            // The SPS goes first because a PPS refers to its SPS by id. With both present one IDR
            // slice makes three callbacks; a set that has not been seen yet is skipped.
            if (sps) {
                SendPayloadToCallback(payload, *sps, videoInfo, pipeline::MediaMarker::kNone, callback);
            }
            if (pps) {
                SendPayloadToCallback(payload, *pps, videoInfo, pipeline::MediaMarker::kNone, callback);
            }
            break;
        default:
            break;
    }
    // The end-of-frame marker goes on the unit itself. The sets sent before it carry kNone, so a
    // receiver does not close the frame before the slice arrives.
    SendPayloadToCallback(payload, nalUnit.buffer, videoInfo, pipeline::MediaMarker::kLastPacketInFrame, callback);
}

// Replaces only media data, payload info and marker. Media type, protocol and sequence number are
// left to the receiver of the callback, as H264VideoEncoder::ForwardEncoded does.
void H264VideoEncodingUtilities::SendPayloadToCallback(
    const std::shared_ptr<pipeline::Payload>& payload, const std::shared_ptr<const memory::Buffer>& buffer,
    const pipeline::video::VideoPayloadInfo& videoInfo, pipeline::MediaMarker marker,
    const IH264VideoEncodingStrategy::EncodedOutputCallback& callback) const {
    pipeline::PayloadBuilder builder(payload);
    builder.WithMediaData(std::shared_ptr<const memory::IBuffer>(buffer))
        .WithPayloadInfo(pipeline::PayloadInfo(videoInfo))
        .WithMarker(marker);
    callback(builder.BuildPayloadWithMoving());
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
