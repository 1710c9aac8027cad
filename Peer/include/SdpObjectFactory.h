#pragma once

#include "Protocol/Sdp/ISdpObjectFactory.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace sdp {
class SdpAdjuster;
class SdpAttributeValueFactory;
class SdpBuilderFactory;
class SdpDefaultBuilderUtilities;
class SdpLineFactory;
class SdpMediaBuilderFactory;
class SdpStringReaderWriter;
class SsrcGenerator;
}  // namespace sdp
}  // namespace protocol
namespace random {
class AlphaNumericRandomStringGenerator;
}  // namespace random
namespace peer {

// The shared SDP services, one set per SDK context. Whoever builds the context fills the members;
// the media object factory reads them and hands the factory itself to the objects that build SDP.
class SdpObjectFactory : public protocol::sdp::ISdpObjectFactory {
public:
    std::shared_ptr<random::AlphaNumericRandomStringGenerator> alphaNumericRandomStringGenerator_;
    std::shared_ptr<protocol::sdp::SsrcGenerator> ssrcGenerator_;
    std::shared_ptr<protocol::sdp::SdpBuilderFactory> sdpBuilderFactory_;
    std::shared_ptr<protocol::sdp::SdpMediaBuilderFactory> sdpMediaBuilderFactory_;
    std::shared_ptr<protocol::sdp::SdpAttributeValueFactory> sdpAttributeValueFactory_;
    std::shared_ptr<protocol::sdp::SdpLineFactory> sdpLineFactory_;
    std::shared_ptr<protocol::sdp::SdpDefaultBuilderUtilities> sdpDefaultBuilderUtilities_;
    std::shared_ptr<protocol::sdp::SdpStringReaderWriter> sdpStringReaderWriter_;
    std::shared_ptr<protocol::sdp::SdpAdjuster> sdpAdjuster_;
};

}  // namespace peer
}  // namespace tavrin
