#include "Media/RtpDecoderFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/LoggingUtilities.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadRewriter.h"

#include <ostream>
#include <utility>

namespace tavrin {
namespace media {

namespace {

// Received RTP with nothing after its header and extension: dropped.
system::InputDropCounter rtpDecoderEmptyPackets("rtp-decoder-without-payload");

struct HexBytes {
    const memory::IBuffer& buffer;
};

std::ostream& operator<<(std::ostream& stream, const HexBytes& bytes) {
    logging::LoggingUtilities::HexByteBufferToStream(&stream, bytes.buffer);
    return stream;
}

}  // namespace

RtpDecoderFilter::RtpDecoderFilter(pipeline::MediaType mediaType, PayloadTypeMap payloadTypeMap,
                                   const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                                   const std::shared_ptr<logging::Logger>& logger,
                                   const std::optional<std::chrono::microseconds>& duration,
                                   const std::optional<pipeline::PayloadInfo>& payloadInfo, bool handOverDecoded)
    : mediaType_(mediaType),
      payloadTypeMap_(std::move(payloadTypeMap)),
      payloadFactory_(payloadFactory),
      logger_(logger),
      duration_(duration),
      payloadInfo_(payloadInfo),
      handOverDecoded_(handOverDecoded) {}

void RtpDecoderFilter::Print(std::ostream* stream) const {
    *stream << "RtpDecoderFilter[mediaType=" << mediaType_ << ", duration=";
    if (duration_) {
        *stream << duration_->count() << "us";
    } else {
        *stream << "N/A";
    }
    *stream << ", info=";
    if (payloadInfo_) {
        *stream << *payloadInfo_;
    } else {
        *stream << "N/A";
    }
    *stream << "]";
}

void RtpDecoderFilter::DecodeWhereItLies(const std::shared_ptr<pipeline::Payload>& payload,
                                         pipeline::MediaProtocol protocol) const {
    pipeline::PayloadRewriter rewriter(payload);
    rewriter.WithMediaType(mediaType_).WithMediaProtocol(protocol);
    if (duration_) {
        rewriter.WithDuration(*duration_);
    }
    if (payloadInfo_) {
        rewriter.WithPayloadInfo(*payloadInfo_);
    }
    if (!handOverDecoded_) {
        rewriter.WithoutHandOver();
    }
}

void RtpDecoderFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                   const pipeline::SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() != pipeline::MediaType::kRtp) {
        sink(payload);
        return;
    }
    const auto& rtpInfo = payload->GetPayloadInfo().GetRtpInfo();
    const auto protocol = payloadTypeMap_.find(rtpInfo.type);
    if (protocol == payloadTypeMap_.end()) {
        sink(payload);
        return;
    }
    if (!payload->HasMediaDataAsIBuffer()) {
        TAVRIN_DEBUG_ASSERT(false, "RTP packet [" << *payload << "] must have a buffer");
        return;
    }
    const auto& data = payload->GetMediaData();
    const size_t headerLength = static_cast<size_t>(rtpInfo.headerSize) + rtpInfo.extensionHeaderSize;
    if (data->GetSize() <= headerLength) {
        rtpDecoderEmptyPackets.CountOnly();
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, std::chrono::seconds(2))
            << "RTP packet [" << *payload << "] must have a payload: " << HexBytes{*data};
        return;
    }

    // A packet without a header that was handed over to this decoder alone is decoded where it lies.
    if (headerLength == 0 && pipeline::PayloadRewriter::CanRewrite(payload)) {
        DecodeWhereItLies(payload, protocol->second);
        sink(payload);
        return;
    }

    pipeline::PayloadBuilder builder;
    // Without a header the data is shared as it is, with no temporary reference to count up and down.
    if (headerLength == 0) {
        builder.WithPayload(payload, data);
    } else {
        builder.WithPayload(payload, data->Slice(headerLength));
    }
    builder.WithMediaType(mediaType_).WithMediaProtocol(protocol->second);
    if (duration_) {
        builder.WithDuration(*duration_);
    }
    if (payloadInfo_) {
        builder.WithPayloadInfo(*payloadInfo_);
    }
    const auto decoded = builder.BuildPayloadWithMoving();
    if (handOverDecoded_) {
        pipeline::PayloadRewriter::HandOver(decoded);
    }
    sink(decoded);
}

}  // namespace media
}  // namespace tavrin
