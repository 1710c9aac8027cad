#pragma once

#include "Common/Generic/IFactory.h"
#include "Protocol/Sdp/ISdpObjectFactory.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace sdp {
class ConnectionCandidateParser;
class SdpAdjuster;
class SdpAttributeValueFactory;
class SdpBuilderFactory;
class SdpDefaultBuilder;
class SdpDefaultBuilderUtilities;
class SdpDefaults;
class SdpLineFactory;
class SdpMediaBuilderFactory;
class SdpMediaDefaultBuilder;
class SdpObjectFactory;
class SdpStringReaderWriter;
class SsrcGenerator;
}  // namespace sdp
}  // namespace protocol
namespace random {
class AlphaNumericRandomStringGenerator;
}  // namespace random
namespace peer {

class CommonObjectFactory;

// The shared SDP services, one set per SDK context, made by Initialize (or filled by hand in tests);
// the media object factory reads them and hands the factory itself to the objects that build SDP.
class SdpObjectFactory : public protocol::sdp::ISdpObjectFactory {
public:
    using SdpDefaultBuilderFactory = generic::IFactory<protocol::sdp::SdpDefaultBuilder, meta::TypeList<>>;
    using SdpMediaDefaultBuilderFactory = generic::IFactory<protocol::sdp::SdpMediaDefaultBuilder, meta::TypeList<>>;

    SdpObjectFactory() = default;
    explicit SdpObjectFactory(const std::shared_ptr<CommonObjectFactory>& commonObjectFactory);

    // Creates the products once, each from those before it; needs the common object factory.
    void Initialize();

    std::shared_ptr<CommonObjectFactory> commonObjectFactory_;
    std::shared_ptr<random::AlphaNumericRandomStringGenerator> alphaNumericRandomStringGenerator_;
    std::shared_ptr<protocol::sdp::SsrcGenerator> ssrcGenerator_;
    std::shared_ptr<protocol::sdp::SdpBuilderFactory> sdpBuilderFactory_;
    std::shared_ptr<protocol::sdp::SdpMediaBuilderFactory> sdpMediaBuilderFactory_;
    std::shared_ptr<protocol::sdp::SdpAttributeValueFactory> sdpAttributeValueFactory_;
    std::shared_ptr<protocol::sdp::SdpLineFactory> sdpLineFactory_;
    std::shared_ptr<protocol::sdp::SdpDefaultBuilderUtilities> sdpDefaultBuilderUtilities_;
    std::shared_ptr<protocol::sdp::SdpStringReaderWriter> sdpStringReaderWriter_;
    std::shared_ptr<protocol::sdp::SdpAdjuster> sdpAdjuster_;
    std::shared_ptr<const protocol::sdp::SdpDefaults> sdpDefaults_;
    std::shared_ptr<const SdpDefaultBuilderFactory> sdpDefaultBuilderFactory_;
    std::shared_ptr<const SdpMediaDefaultBuilderFactory> sdpMediaDefaultBuilderFactory_;
    std::shared_ptr<const protocol::sdp::ConnectionCandidateParser> connectionCandidateParser_;
    // The readers, writers and line value codecs of descriptions.
    std::shared_ptr<const protocol::sdp::SdpObjectFactory> sdpCodecFactory_;
};

}  // namespace peer
}  // namespace tavrin
