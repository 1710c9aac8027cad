#pragma once

#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadContainer.h"
#include "Rtp/RtpAuthenticationTagCalculator.h"
#include "Rtp/RtpKeychain.h"
#include "Rtp/RtpRolloverCounter.h"

#include <memory>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtp {

// Appends the SRTP authentication tag (RFC 3711 section 4.2) to the encrypted packet on the open
// assembly line, over its header and encrypted payload and the stream's roll-over count, and records
// it as the footer. Runs after the header is written; shares the encrypting stage's keychain and
// counter. Other payloads pass.
class RtpTagAppendingFilter final : public pipeline::IPayloadFilter2<pipeline::PayloadContainer&&> {
public:
    RtpTagAppendingFilter(std::shared_ptr<const RtpAuthenticationTagCalculator> tagCalculator,
                          std::shared_ptr<const RtpRolloverCounter> rolloverCounter,
                          std::shared_ptr<RtpKeychain> keychain);

    void Print(std::ostream* stream) const override { *stream << "RtpTagAppendingFilter[]"; }

    void ApplyFilter(pipeline::PayloadContainer&& container,
                     const pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&>& sink) override;

private:
    const std::shared_ptr<const RtpAuthenticationTagCalculator> tagCalculator_;
    const std::shared_ptr<const RtpRolloverCounter> rolloverCounter_;
    const std::shared_ptr<RtpKeychain> keychain_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
