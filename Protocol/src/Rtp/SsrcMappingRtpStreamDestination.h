#pragma once

#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadContainer.h"
#include "Pipeline/PayloadPrefetching.h"
#include "Pipeline/PayloadRewriter.h"

#include <cstdint>
#include <memory>
#include <ostream>

#include <boost/optional.hpp>

namespace tavrin {
namespace protocol {
namespace rtp {

// Gives every RTP or SRTP payload of the send pipeline one fixed translated SSRC, where the payload
// lies when it was handed over and is held here alone, else on a new payload; the assembly line
// moves over unchanged. The original SSRC serves the printout only.
class SsrcMappingRtpStreamDestination final : public pipeline::IPayloadFilter2<pipeline::PayloadContainer&&> {
public:
    SsrcMappingRtpStreamDestination(const boost::optional<uint32_t>& originalSsrc, uint32_t translatedSsrc)
        : originalSsrc_(originalSsrc), translatedSsrc_(translatedSsrc) {}

    void Print(std::ostream* stream) const override {
        *stream << "SsrcMappingRtpStreamDestination[OriginalSsrc=";
        if (originalSsrc_) {
            *stream << *originalSsrc_;
        } else {
            *stream << "N/A";
        }
        *stream << ", TranslatedSsrc=" << translatedSsrc_ << "]";
    }

    void ApplyFilter(pipeline::PayloadContainer&& container,
                     const pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&>& sink) override {
        // The assembly line copies the bytes a few stages on; by now the line locating them is in.
        pipeline::PayloadPrefetching::PrefetchBytes(*container.payload);
        const pipeline::MediaType type = container.payload->GetMediaType();
        if ((type != pipeline::MediaType::kRtp && type != pipeline::MediaType::kSrtp) ||
            container.payload->GetPayloadIdentifier().GetValue() == translatedSsrc_) {
            sink(std::move(container));
            return;
        }
        if (pipeline::PayloadRewriter::CanRewrite(container.payload)) {
            // Handed over and held here alone: no one else sees the change.
            pipeline::PayloadRewriter(container.payload)
                .WithPayloadIdentifier(pipeline::PayloadIdentifier(translatedSsrc_));
        } else {
            pipeline::PayloadBuilder builder(container.payload);
            builder.WithPayloadIdentifier(pipeline::PayloadIdentifier(translatedSsrc_));
            container.payload = builder.BuildPayloadWithMoving();
        }
        sink(std::move(container));
    }

private:
    const boost::optional<uint32_t> originalSsrc_;
    const uint32_t translatedSsrc_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
