/*
 * Forwards each payload to the sink at most once: as it came, as a rebuilt copy, or not at all
 * when it is dropped. Cheap checks come first, so payloads with nothing to remove never reach the
 * removal object, which does the actual editing and reports one of three results. The filter
 * changes none of its own members between calls.
 */
#include "Rtp/AbsoluteSendTimeHeaderExtensionRemovingFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Rtp/Parsing/RtpHeaderExtensionReaderFactory.h"

#include <chrono>
#include <utility>

namespace tavrin {
namespace protocol {
namespace rtp {

// The members are initialized in declaration order, so extensionMap_ is ready when removal_ is
// built from it. The parameter may be moved from by then, which is why the later initializers read
// the member.
AbsoluteSendTimeHeaderExtensionRemovingFilter::AbsoluteSendTimeHeaderExtensionRemovingFilter(
    const std::shared_ptr<const parsing::ExtendedPayloadBuilderFactory>& extendedPayloadBuilderFactory,
    const std::shared_ptr<logging::Logger>& logger, std::shared_ptr<const parsing::RtpHeaderExtensionMap> extensionMap,
    std::vector<sdp::HeaderExtensionElementDataType> removed)
    : extensionMap_(extensionMap ? std::move(extensionMap) : parsing::RtpHeaderExtensionMap::CreateDefault()),
      logger_(logger),
      removal_(extendedPayloadBuilderFactory,
               parsing::RtpHeaderExtensionReaderFactory(extensionMap_).GetHeaderExtensionReader(), extensionMap_,
               std::move(removed)) {}

void AbsoluteSendTimeHeaderExtensionRemovingFilter::Print(std::ostream* stream) const {
    *stream << "AbsoluteSendTimeHeaderExtensionRemovingFilter";
}

void AbsoluteSendTimeHeaderExtensionRemovingFilter::ApplyFilter(
    const std::shared_ptr<pipeline::Payload>& payload,
    const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>& sink) {
    // The media type has to be tested before GetRtpInfo is called below, as only RTP payloads are
    // to be read that way.
    if (removal_.IsEmpty() || payload->GetMediaType() != pipeline::MediaType::kRtp) {
        sink(payload);
        return;
    }
    const pipeline::rtp::RtpPayloadInfo& info = payload->GetPayloadInfo().GetRtpInfo();
    if (info.extensionHeaderSize == 0) {
        sink(payload);
        return;
    }
    const memory::Buffer2& data = payload->GetBuffer2();
    // The block lies within the payload's buffer, so a 12-byte block in a 10-byte buffer can't be
    // whole. Equal sizes go on: such a payload is just a block with nothing behind it.
    if (data.GetTotalSize() < info.extensionHeaderSize) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, std::chrono::seconds(5))
            << "Encountered a corrupt packet of size [" << data.GetTotalSize()
            << "] and nominal header extension size [" << info.extensionHeaderSize << "], full payload [" << *payload
            << "]";
        return;
    }
    std::shared_ptr<pipeline::Payload> stripped;
    // `stripped` is used only for kRebuilt; kPassed forwards the original object.
    switch (removal_.Apply(payload, &stripped)) {
        case HeaderExtensionElementRemoval::Result::kPassed:
            sink(payload);
            return;
        case HeaderExtensionElementRemoval::Result::kRebuilt:
            sink(stripped);
            return;
        case HeaderExtensionElementRemoval::Result::kFailed:
            // Leaves the switch for the warning below; the sink isn't called, so the payload is
            // dropped.
            break;
    }
    TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, std::chrono::seconds(5))
        << "Unable to build payload with updated header extension. Input payload [" << *payload << "]";
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
