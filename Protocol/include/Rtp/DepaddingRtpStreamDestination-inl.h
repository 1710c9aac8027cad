#pragma once

#include "Common/Logging/LogStatement.h"
#include "Pipeline/PayloadBuilder.h"

#include <chrono>

namespace tavrin {
namespace protocol {
namespace rtp {

template <typename Flow>
bool DepaddingRtpStreamDestination<Flow>::TryDepad(const std::shared_ptr<pipeline::Payload>& payload,
                                                   std::shared_ptr<pipeline::Payload>* out,
                                                   const std::shared_ptr<logging::Logger>& logger) {
    const pipeline::MediaType type = payload->GetMediaType();
    if (type != pipeline::MediaType::kRtp && type != pipeline::MediaType::kSrtp) {
        *out = payload;
        return true;
    }
    const pipeline::rtp::RtpPayloadInfo& info = payload->GetPayloadInfo().GetRtpInfo();
    if (!info.padding) {
        *out = payload;
        return true;
    }
    if (info.footerSize != 0) {
        TAVRIN_LOG_THROTTLED_SITE(logger, Warn, std::chrono::seconds(5))
            << "We expect there to be no footer at this point in the chain, but we have one of [" << info.footerSize
            << "] bytes with payload [" << *payload << "]";
        return false;
    }
    const auto& data = payload->GetMediaData();
    const uint64_t size = data->GetSize();
    const uint64_t headers = uint64_t{info.headerSize} + info.extensionHeaderSize;
    // Signed, so headers beyond the data can never wrap into a large media size.
    const int64_t media = static_cast<int64_t>(size) - static_cast<int64_t>(headers);
    const unsigned count = size == 0 ? 0u : data->GetUInt8(size - 1);
    if (size == 0 || static_cast<int64_t>(count) > media) {
        TAVRIN_LOG_THROTTLED_SITE(logger, Warn, std::chrono::seconds(5))
            << "Too many bytes of padding [" << count << "]  were indicated on a payload with only [" << media
            << "] bytes of media data (without header data): [" << *payload << "]";
        return false;
    }
    pipeline::rtp::RtpPayloadInfo unpadded = info;
    unpadded.padding = false;
    pipeline::PayloadBuilder builder;
    builder.WithPayload(payload, data->Slice(0, size - count)).WithPayloadInfo(pipeline::PayloadInfo(unpadded, type));
    *out = builder.BuildPayloadWithMoving();
    return true;
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
