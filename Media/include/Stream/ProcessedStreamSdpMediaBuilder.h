#pragma once

#include <memory>

namespace tavrin {
namespace protocol {
namespace sdp {
class SdpAttributeValueFactory;
class SdpDefaultBuilderUtilities;
class SdpMediaBuilderFactory;
}  // namespace sdp
}  // namespace protocol
namespace random {
class AlphaNumericRandomStringGenerator;
}  // namespace random
namespace media {
namespace stream {
// Builds the SDP media section of a processed stream; a fresh builder serves one section.
class ProcessedStreamSdpMediaBuilder final {
public:
    ProcessedStreamSdpMediaBuilder(
        const std::shared_ptr<random::AlphaNumericRandomStringGenerator>& alphaNumericRandomStringGenerator,
        const std::shared_ptr<protocol::sdp::SdpAttributeValueFactory>& sdpAttributeValueFactory,
        const std::shared_ptr<protocol::sdp::SdpDefaultBuilderUtilities>& sdpDefaultBuilderUtilities,
        const std::shared_ptr<protocol::sdp::SdpMediaBuilderFactory>& sdpMediaBuilderFactory)
        : alphaNumericRandomStringGenerator_(alphaNumericRandomStringGenerator),
          sdpAttributeValueFactory_(sdpAttributeValueFactory),
          sdpDefaultBuilderUtilities_(sdpDefaultBuilderUtilities),
          sdpMediaBuilderFactory_(sdpMediaBuilderFactory) {}

    const std::shared_ptr<random::AlphaNumericRandomStringGenerator>& GetAlphaNumericRandomStringGenerator() const {
        return alphaNumericRandomStringGenerator_;
    }
    const std::shared_ptr<protocol::sdp::SdpAttributeValueFactory>& GetSdpAttributeValueFactory() const {
        return sdpAttributeValueFactory_;
    }
    const std::shared_ptr<protocol::sdp::SdpDefaultBuilderUtilities>& GetSdpDefaultBuilderUtilities() const {
        return sdpDefaultBuilderUtilities_;
    }
    const std::shared_ptr<protocol::sdp::SdpMediaBuilderFactory>& GetSdpMediaBuilderFactory() const {
        return sdpMediaBuilderFactory_;
    }

private:
    const std::shared_ptr<random::AlphaNumericRandomStringGenerator> alphaNumericRandomStringGenerator_;
    const std::shared_ptr<protocol::sdp::SdpAttributeValueFactory> sdpAttributeValueFactory_;
    const std::shared_ptr<protocol::sdp::SdpDefaultBuilderUtilities> sdpDefaultBuilderUtilities_;
    const std::shared_ptr<protocol::sdp::SdpMediaBuilderFactory> sdpMediaBuilderFactory_;
};

}  // namespace stream
}  // namespace media
}  // namespace tavrin
