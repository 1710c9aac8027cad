#pragma once

#include "Pipeline/MediaProtocol.h"
#include "Protocol/Sdp/SdpMediaSsrc.h"
#include "Protocol/Sdp/XSdpOriginationValueType.h"

#include <boost/optional.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {
class SdpAttributeValueFactory;
class SdpDefaultBuilderUtilities;
class SdpMedia;
class SdpMediaBuilder;
class SdpMediaBuilderFactory;
}  // namespace sdp
}  // namespace protocol
namespace random {
class AlphaNumericRandomStringGenerator;
}  // namespace random
namespace media {
namespace stream {

// Builds the one SDP media section of a processed stream: its formats, the lines that mark it as a
// local send-only origin and the section of its own SSRC. A fresh builder serves one section and is
// filled by one thread; builders of one factory share the generator, which is safe on any thread.
// Calls chain: WithIndexInParentSdp, AddMediaSection, AddOriginAttributes, AddOutputSsrcSection,
// then BuildSdpMedia.
class ProcessedStreamSdpMediaBuilder final {
public:
    enum class ShouldAddFecPayloadTypes : uint8_t { kNo = 0, kYes = 1 };

    static constexpr size_t kCnameLength = 16;

    ProcessedStreamSdpMediaBuilder(
        const std::shared_ptr<random::AlphaNumericRandomStringGenerator>& alphaNumericRandomStringGenerator,
        const std::shared_ptr<const protocol::sdp::SdpAttributeValueFactory>& sdpAttributeValueFactory,
        const std::shared_ptr<const protocol::sdp::SdpDefaultBuilderUtilities>& sdpDefaultBuilderUtilities,
        const std::shared_ptr<const protocol::sdp::SdpMediaBuilderFactory>& sdpMediaBuilderFactory);

    const std::shared_ptr<random::AlphaNumericRandomStringGenerator>& GetAlphaNumericRandomStringGenerator() const {
        return alphaNumericRandomStringGenerator_;
    }
    const std::shared_ptr<const protocol::sdp::SdpAttributeValueFactory>& GetSdpAttributeValueFactory() const {
        return sdpAttributeValueFactory_;
    }
    const std::shared_ptr<const protocol::sdp::SdpDefaultBuilderUtilities>& GetSdpDefaultBuilderUtilities() const {
        return sdpDefaultBuilderUtilities_;
    }
    const std::shared_ptr<const protocol::sdp::SdpMediaBuilderFactory>& GetSdpMediaBuilderFactory() const {
        return sdpMediaBuilderFactory_;
    }

    // The section's index in its description; its port is the index plus 1.
    ProcessedStreamSdpMediaBuilder& WithIndexInParentSdp(size_t index);
    // The m= line, the mid and one rtpmap line per format that has a default payload type, then red
    // and ulpfec when asked. The formats must be of exactly one media kind (TavrinException
    // otherwise, nothing added); needs WithIndexInParentSdp first.
    ProcessedStreamSdpMediaBuilder& AddMediaSection(const std::vector<pipeline::MediaProtocol>& outputProtocols,
                                                    const ShouldAddFecPayloadTypes& shouldAddFecPayloadTypes);
    // sendonly, x-origin and x-sdp-origination.
    ProcessedStreamSdpMediaBuilder& AddOriginAttributes(const protocol::sdp::XSdpOriginationValueType& origination);
    // The cname line of the SSRC with a fresh random CNAME, and its label line when a label is given.
    ProcessedStreamSdpMediaBuilder& AddOutputSsrcSection(const protocol::sdp::SdpMediaSsrc& ssrc,
                                                         const boost::optional<std::string>& label);
    std::shared_ptr<protocol::sdp::SdpMedia> BuildSdpMedia();

private:
    protocol::sdp::SdpMediaBuilder& GetOrCreateMediaBuilder();

    const std::shared_ptr<random::AlphaNumericRandomStringGenerator> alphaNumericRandomStringGenerator_;
    const std::shared_ptr<const protocol::sdp::SdpAttributeValueFactory> sdpAttributeValueFactory_;
    const std::shared_ptr<const protocol::sdp::SdpDefaultBuilderUtilities> sdpDefaultBuilderUtilities_;
    const std::shared_ptr<const protocol::sdp::SdpMediaBuilderFactory> sdpMediaBuilderFactory_;
    std::shared_ptr<protocol::sdp::SdpMediaBuilder> mediaBuilder_;
};

}  // namespace stream
}  // namespace media
}  // namespace tavrin
