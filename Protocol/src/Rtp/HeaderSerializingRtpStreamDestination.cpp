#include "Rtp/HeaderSerializingRtpStreamDestination.h"

#include "Common/System/Checks.h"
#include "Pipeline/PayloadInfo.h"
#include "Protocol/Rtp/Parsing/RtpContributingSources.h"
#include "Protocol/Rtp/Parsing/RtpHeader.h"
#include "Rtp/RtpAssemblyLineUtilities.h"
#include "Rtp/RtpHeaderFromPayload.h"

#include <algorithm>

namespace tavrin {
namespace protocol {
namespace rtp {

HeaderSerializingRtpStreamDestination::HeaderSerializingRtpStreamDestination(
    std::shared_ptr<const pipeline::PayloadFactory> payloadFactory,
    std::shared_ptr<const parsing::IRtpMessageWriter> messageWriter)
    : payloadFactory_(std::move(payloadFactory)), messageWriter_(std::move(messageWriter)) {}

void HeaderSerializingRtpStreamDestination::Print(std::ostream* stream) const {
    *stream << "HeaderSerializingRtpStreamDestination[]";
}

void HeaderSerializingRtpStreamDestination::ApplyFilter(
    pipeline::PayloadContainer&& container, const pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&>& sink) {
    if (container.payload == nullptr || !RtpAssemblyLineUtilities::IsRtpOrSrtp(container.payload->GetMediaType())) {
        sink(std::move(container));
        return;
    }
    const std::shared_ptr<pipeline::Payload>& line = RtpAssemblyLineUtilities::GetAssemblyLinePayload(container);
    const pipeline::rtp::RtpPayloadInfo& info = line->GetPayloadInfo().GetRtpInfo();
    const uint32_t allocated = info.headerSize;

    parsing::RtpHeader header;
    parsing::RtpContributingSources sources;
    RtpHeaderFromPayload::Fill(*line, info, &header, &sources);

    auto updater = RtpAssemblyLineUtilities::CreateAssemblyLineBufferUpdater(payloadFactory_, &container);
    // The writer sees only the reserved space, so a header longer than it overwrites no payload byte
    // (it then writes nothing and the check below fails).
    const memory::Buffer2View<uint8_t*> whole = updater.GetWritableView();
    const memory::Buffer2View<uint8_t*> reservedSpace = whole.Slice(0, std::min<size_t>(allocated, whole.GetSize()));
    const size_t written = messageWriter_->WriteHeaderToBuffer(reservedSpace, header, sources);
    updater.UpdateAssemblyLinePayload();
    if (written != allocated) {
        // A send-path check drops the packet and goes on: a header that does not fill its space
        // would put a broken packet on the wire.
        TAVRIN_DEBUG_ASSERT(false, "Error with writing header - header size ["
                                       << written << "] doesn't match the allocated space [" << allocated << "]");
        return;
    }
    sink(std::move(container));
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
