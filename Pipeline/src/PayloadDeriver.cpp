#include "Pipeline/PayloadDeriver.h"

#include "PayloadBlockAllocator.h"

#include <optional>

namespace tavrin {
namespace pipeline {

std::shared_ptr<Payload> PayloadDeriver::Derive(const Payload& from, memory::Buffer2&& data, MediaType mediaType,
                                                const PayloadInfo& info) {
    return std::allocate_shared<Payload>(
        PayloadBlockAllocator<Payload>(), nullptr, std::optional<memory::Buffer2>(std::move(data)), mediaType,
        from.GetMediaProtocol(), from.GetSequenceNumber(), from.GetLocalTimeStamp(), from.GetSegmentStartTimeStamp(),
        from.GetTimeStamp(), from.GetTimeStampRepresentation(), from.GetDuration(), from.GetRtpTimeStamp(),
        from.GetMarker(), from.GetExtendedMarker(), from.GetPayloadIdentifier(), from.GetTraceFlag(), info,
        from.GetFragMarker());
}

}  // namespace pipeline
}  // namespace tavrin
