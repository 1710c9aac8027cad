#pragma once

#include "Protocol/Sdp/SdpAttributeValueFactory.h"
#include "Protocol/Sdp/SdpBuilder.h"
#include "Protocol/Sdp/SdpDefaultBuilderUtilities.h"
#include "Protocol/Sdp/SdpHasLineValueBuilder.h"
#include "Protocol/Sdp/SdpMediaSsrc.h"
#include "Protocol/Sdp/SdpMediaValueType.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {

// Gives a description under reconstruction new RTP sources: rewrites the ssrc lines of its media
// section builders. Immutable; changes only the builders it is given.
class SdpAdjuster {
public:
    using SsrcsByMediaType = std::unordered_map<SdpMediaValueType, std::vector<SdpMediaSsrc>>;

    SdpAdjuster(std::shared_ptr<const SdpDefaultBuilderUtilities> utilities,
                std::shared_ptr<const SdpAttributeValueFactory> attributeValueFactory);

    // Every run of ssrc lines with one SSRC, counted across the sections of a media type in section
    // order, gets the next SSRC of that type's list; cname lines get the given CNAME. Fails the
    // check, before any change, when a list holds fewer SSRCs than its sections' runs.
    void UpdateSdpWithSsrcsAndCname(const std::shared_ptr<SdpBuilder>& sdpBuilder, const SsrcsByMediaType& ssrcs,
                                    const std::string& cname) const;
    // Gives every ssrc line of the section the SSRC, or adds a bare ssrc line when it has none.
    void UpdateOrAddSsrc(const std::shared_ptr<SdpHasLineValueBuilder>& lines, const SdpMediaSsrc& ssrc) const;

private:
    const std::shared_ptr<const SdpDefaultBuilderUtilities> utilities_;
    const std::shared_ptr<const SdpAttributeValueFactory> attributeValueFactory_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
