#pragma once

#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Protocol/Rtp/Parsing/RtpHeaderExtensionMap.h"
#include "Protocol/Sdp/HeaderExtensionElementDataType.h"
#include "Rtp/HeaderExtensionElementRemoval.h"
#include "Rtp/Parsing/ExtendedPayloadBuilderFactory.h"
#include "Rtp/Parsing/RtpHeaderExtensionReader.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {

// Takes one element out of received packets' header extensions; the other elements stay in their
// order, and a block left empty goes. A packet whose extension size exceeds its data, or that cannot
// be rebuilt, is dropped with a warning; an unreadable block passes.
//
// `removed` lists the elements it takes out: its own, and those of the removing filters right behind
// it in the same pipeline, so that a packet is read and rebuilt once whatever their number. A filter
// whose element the one ahead of it takes out is given none and passes packets on as they come.
class HeaderExtensionElementRemovingFilter
    : public pipeline::IPayloadFilter2<const std::shared_ptr<pipeline::Payload>&> {
public:
    HeaderExtensionElementRemovingFilter(
        const std::shared_ptr<const parsing::ExtendedPayloadBuilderFactory>& extendedPayloadBuilderFactory,
        const parsing::RtpHeaderExtensionReader& headerExtensionReader,
        const std::shared_ptr<const parsing::RtpHeaderExtensionMap>& headerExtensionMap,
        std::vector<sdp::HeaderExtensionElementDataType> removed, const char* name);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(const std::shared_ptr<pipeline::Payload>& payload,
                     const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>& sink) override;

private:
    const HeaderExtensionElementRemoval removal_;
    const char* const name_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
