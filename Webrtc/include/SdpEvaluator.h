#pragma once

#include "Common/Logging/Logger.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpBuilderFactory.h"
#include "Protocol/Sdp/SdpMedia.h"

#include <memory>

namespace tavrin {
namespace webrtc {

// Decides whether an answer is acceptable for an offer, section by section (directions as in
// RFC 3264, setup roles as in RFC 4145, one direction per side, no crypto in the answer unless
// offered), and adjusts the offer to what the answer accepted. Every rejection is a Warn line on the
// connection's logger. Holds no state.
class SdpEvaluator {
public:
    SdpEvaluator(const std::shared_ptr<const protocol::sdp::SdpBuilderFactory>& sdpBuilderFactory,
                 const std::shared_ptr<logging::Logger>& logger);

    // True when the answer is acceptable: *evaluatedAnswer is the answer itself, *evaluatedOffer the
    // offer, rebuilt without the crypto lines the answer dropped and made inactive where the answer
    // is. On false the out-parameters are untouched, except when the rebuild fails: they then hold
    // the offer and the answer.
    bool TryEvaluate(const std::shared_ptr<protocol::sdp::Sdp>& offer,
                     const std::shared_ptr<protocol::sdp::Sdp>& answer,
                     std::shared_ptr<protocol::sdp::Sdp>* evaluatedOffer,
                     std::shared_ptr<protocol::sdp::Sdp>* evaluatedAnswer) const;

    bool TryVerifyMedia(const std::shared_ptr<protocol::sdp::SdpMedia>& offerMedia,
                        const std::shared_ptr<protocol::sdp::SdpMedia>& answerMedia) const;

private:
    const std::shared_ptr<const protocol::sdp::SdpBuilderFactory> sdpBuilderFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace webrtc
}  // namespace tavrin
