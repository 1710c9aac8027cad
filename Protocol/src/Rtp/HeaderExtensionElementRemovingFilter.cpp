/*
 * Guards each payload, lets a shared removal step take elements out of the RTP header extension,
 * and hands the sink either the payload that came in or a rebuilt one. The removal is set up once
 * in the constructor, and the filter's own members never change afterwards. The sink is called at
 * most once per payload; the paths that drop a packet return without calling it.
 */
#include "Rtp/HeaderExtensionElementRemovingFilter.h"

#include "Common/System/Checks.h"
#include "Pipeline/PayloadInfo.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace rtp {

// The name is kept as a bare pointer, so it must point to text that outlives the filter, such as a
// string literal.
HeaderExtensionElementRemovingFilter::HeaderExtensionElementRemovingFilter(
    const std::shared_ptr<const parsing::ExtendedPayloadBuilderFactory>& extendedPayloadBuilderFactory,
    const parsing::RtpHeaderExtensionReader& headerExtensionReader,
    const std::shared_ptr<const parsing::RtpHeaderExtensionMap>& headerExtensionMap,
    std::vector<sdp::HeaderExtensionElementDataType> removed, const char* name)
    : removal_(extendedPayloadBuilderFactory, headerExtensionReader, headerExtensionMap, std::move(removed)),
      name_(name) {}

void HeaderExtensionElementRemovingFilter::Print(std::ostream* stream) const {
    *stream << name_;
}

void HeaderExtensionElementRemovingFilter::ApplyFilter(
    const std::shared_ptr<pipeline::Payload>& payload,
    const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>& sink) {
    // The order matters: the null test has to come before the media type and RTP info are read.
    // Null payloads and other media types are still passed on, not dropped.
    if (removal_.IsEmpty() || payload == nullptr || payload->GetMediaType() != pipeline::MediaType::kRtp ||
        payload->GetPayloadInfo().GetRtpInfo().extensionHeaderSize == 0) {
        sink(payload);
        return;
    }
    const size_t extensionSize = payload->GetPayloadInfo().GetRtpInfo().extensionHeaderSize;
    const size_t dataSize = payload->GetBuffer2().GetTotalSize();
    // With 32 bytes of data, a stated extension of 40 stops here, while one of 32 goes on, since a
    // packet may end with its extension.
    if (extensionSize > dataSize) {
        TAVRIN_DEBUG_ASSERT(false, "Encountered a corrupt packet of size ["
                                       << dataSize << "] and nominal header extension size [" << extensionSize
                                       << "], full payload [" << *payload << "]");
        return;
    }
    std::shared_ptr<pipeline::Payload> built;
    switch (removal_.Apply(payload, &built)) {
        case HeaderExtensionElementRemoval::Result::kPassed:
            sink(payload);
            return;
        case HeaderExtensionElementRemoval::Result::kRebuilt:
            sink(built);
            return;
        // Leaves the switch for the report below, so nothing reaches the sink.
        case HeaderExtensionElementRemoval::Result::kFailed:
            break;
    }
    TAVRIN_DEBUG_ASSERT(false,
                        "Unable to build payload with updated header extension. Input payload [" << *payload << "]");
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
