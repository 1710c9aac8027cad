#pragma once

#include "Common/Logging/Logger.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Protocol/Rtp/Parsing/RtpHeaderExtensionMap.h"
#include "Protocol/Sdp/HeaderExtensionElementDataType.h"
#include "Rtp/HeaderExtensionElementRemoval.h"
#include "Rtp/Parsing/ExtendedPayloadBuilderFactory.h"
#include "Rtp/Parsing/RtpHeaderExtensionReader.h"

#include <memory>
#include <ostream>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {

// Takes the first abs-send-time element (under the map's id; 3 without a map) out of every incoming
// RTP payload's header-extension block. A block it cannot read passes unchanged; a payload shorter than its block is
// dropped. `removed` lists the elements it takes out, as for `HeaderExtensionElementRemovingFilter`:
// the elements of the removing filters right behind it are taken out in the same pass.
class AbsoluteSendTimeHeaderExtensionRemovingFilter final
    : public pipeline::IPayloadFilter2<const std::shared_ptr<pipeline::Payload>&> {
public:
    AbsoluteSendTimeHeaderExtensionRemovingFilter(
        const std::shared_ptr<const parsing::ExtendedPayloadBuilderFactory>& extendedPayloadBuilderFactory,
        const std::shared_ptr<logging::Logger>& logger,
        std::shared_ptr<const parsing::RtpHeaderExtensionMap> extensionMap = nullptr,
        std::vector<sdp::HeaderExtensionElementDataType> removed = {
            sdp::HeaderExtensionElementDataType::kAbsoluteSendTime});

    void Print(std::ostream* stream) const override;
    void ApplyFilter(const std::shared_ptr<pipeline::Payload>& payload,
                     const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>& sink) override;

private:
    const std::shared_ptr<const parsing::RtpHeaderExtensionMap> extensionMap_;
    const std::shared_ptr<logging::Logger> logger_;
    const HeaderExtensionElementRemoval removal_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
