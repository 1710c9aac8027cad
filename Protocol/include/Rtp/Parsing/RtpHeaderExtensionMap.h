#pragma once

#include "Protocol/Sdp/HeaderExtensionElementDataType.h"
#include "Protocol/Sdp/SdpExtMapAttributeValueContent.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// The negotiated binding of header-extension ids to the kinds the system knows, from the "extmap"
// lines. Ids without a binding, and kinds the peer did not announce, are read as opaque elements.
class RtpHeaderExtensionMap {
public:
    // The system's own table: every kind under the id equal to its number.
    static std::shared_ptr<const RtpHeaderExtensionMap> CreateDefault();
    // The kinds whose URI the lines name, under the lines' ids (1 to 255); other lines are ignored.
    static std::shared_ptr<const RtpHeaderExtensionMap> CreateFromExtMap(
        const std::vector<sdp::SdpExtMapAttributeValueContent>& lines);

    // Inline: looked up for every element read.
    bool TryGetKind(uint8_t id, sdp::HeaderExtensionElementDataType* kind) const {
        const uint8_t value = kinds_[id];
        if (value == 0) {
            return false;
        }
        *kind = static_cast<sdp::HeaderExtensionElementDataType>(value);
        return true;
    }
    bool TryGetId(sdp::HeaderExtensionElementDataType kind, uint8_t* id) const;

    // Binds the id to the kind, replacing an earlier binding of either.
    void Bind(uint8_t id, sdp::HeaderExtensionElementDataType kind);

private:
    static constexpr size_t kKindCount = 9;
    // 0: no kind.
    std::array<uint8_t, 256> kinds_{};
    // 0: no id.
    std::array<uint8_t, kKindCount> ids_{};
};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
