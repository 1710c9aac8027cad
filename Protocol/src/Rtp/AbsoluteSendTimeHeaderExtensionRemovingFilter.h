#pragma once

#include "Common/Logging/Logger.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Protocol/Rtp/Parsing/RtpHeaderExtensionMap.h"
#include "Rtp/Parsing/ExtendedPayloadBuilderFactory.h"
#include "Rtp/Parsing/RtpHeaderExtensionReader.h"

#include <memory>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtp {

// Takes the first abs-send-time element (under the map's id; 3 without a map) out of every incoming
// RTP payload's header-extension block. A block it cannot read passes unchanged; a payload shorter than its block is
// dropped.
class AbsoluteSendTimeHeaderExtensionRemovingFilter final
    : public pipeline::IPayloadFilter2<const std::shared_ptr<pipeline::Payload>&> {
public:
    AbsoluteSendTimeHeaderExtensionRemovingFilter(
        const std::shared_ptr<const parsing::ExtendedPayloadBuilderFactory>& extendedPayloadBuilderFactory,
        const std::shared_ptr<logging::Logger>& logger,
        std::shared_ptr<const parsing::RtpHeaderExtensionMap> extensionMap = nullptr);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(const std::shared_ptr<pipeline::Payload>& payload,
                     const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>& sink) override;

private:
    const std::shared_ptr<const parsing::ExtendedPayloadBuilderFactory> extendedPayloadBuilderFactory_;
    const std::shared_ptr<const parsing::RtpHeaderExtensionMap> extensionMap_;
    const parsing::RtpHeaderExtensionReader headerExtensionReader_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
