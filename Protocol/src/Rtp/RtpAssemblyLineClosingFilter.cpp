/*
 * Ends the assembly of a packet: the line's payload leaves in a fresh container, while containers
 * with no payload, another media type or no open line go on as they are.
 */
#include "Rtp/RtpAssemblyLineClosingFilter.h"

#include "Rtp/RtpAssemblyLineUtilities.h"

namespace tavrin {
namespace protocol {
namespace rtp {

void RtpAssemblyLineClosingFilter::Print(std::ostream* stream) const {
    *stream << "RtpAssemblyLineClosingFilter[]";
}

void RtpAssemblyLineClosingFilter::ApplyFilter(pipeline::PayloadContainer&& container,
                                               const pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&>& sink) {
    if (container.payload == nullptr || !RtpAssemblyLineUtilities::IsRtpOrSrtp(container.payload->GetMediaType()) ||
        !RtpAssemblyLineUtilities::IsOpen(container)) {
        sink(std::move(container));
        return;
    }
    // The incoming packet goes with the old container.
    std::shared_ptr<pipeline::Payload> finished = std::move(container.assemblyLinePayload).value();
    // Moving the pointer out leaves the optional engaged, so it is reset explicitly. Both
    // references are dropped before the sink runs, not after it returns.
    container.assemblyLinePayload.reset();
    container.payload.reset();
    sink(pipeline::PayloadContainer(std::move(finished)));
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
