#include "Rtp/PayloadTypeMappingFilter.h"

#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Rtp/RtpAssemblyLineUtilities.h"

namespace tavrin {
namespace protocol {
namespace rtp {

PayloadTypeMappingFilter::PayloadTypeMappingFilter(Mapping payloadTypeMapping,
                                                   std::shared_ptr<const pipeline::PayloadFactory> payloadFactory)
    : payloadTypeMapping_(std::move(payloadTypeMapping)), payloadFactory_(std::move(payloadFactory)) {}

void PayloadTypeMappingFilter::Print(std::ostream* stream) const {
    *stream << "PayloadTypeMappingFilter[PayloadTypeMapping=";
    const char* separator = "";
    for (const auto& [from, to] : payloadTypeMapping_) {
        *stream << separator << static_cast<unsigned>(from) << "->" << static_cast<unsigned>(to);
        separator = ", ";
    }
    *stream << "]";
}

void PayloadTypeMappingFilter::ApplyFilter(pipeline::PayloadContainer&& container,
                                           const pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&>& sink) {
    const std::shared_ptr<pipeline::Payload>& payload = container.payload;
    if (payload != nullptr && RtpAssemblyLineUtilities::IsRtpOrSrtp(payload->GetMediaType())) {
        pipeline::rtp::RtpPayloadInfo info = payload->GetPayloadInfo().GetRtpInfo();
        const auto found = payloadTypeMapping_.find(info.type);
        if (found != payloadTypeMapping_.end()) {
            info.type = found->second;
            pipeline::PayloadBuilder builder(payload);
            builder.WithPayloadInfo(pipeline::PayloadInfo(info, payload->GetMediaType()));
            container.payload = builder.BuildPayloadWithMoving();
        }
    }
    sink(std::move(container));
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
