/*
 * Fills two arrays that mirror each other, one from id to kind and one from kind to id, with 0
 * marking a free place in both. The two factories build a new map through Bind and return it as
 * const, so lookups run on a finished table.
 */
#include "Protocol/Rtp/Parsing/RtpHeaderExtensionMap.h"

#include "Protocol/Sdp/HeaderExtensionUris.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

namespace {

using sdp::HeaderExtensionElementDataType;

constexpr HeaderExtensionElementDataType kKnownKinds[] = {
    HeaderExtensionElementDataType::kAudioLevel,       HeaderExtensionElementDataType::kTransmissionTimeOffset,
    HeaderExtensionElementDataType::kAbsoluteSendTime, HeaderExtensionElementDataType::kVideoOrientation,
    HeaderExtensionElementDataType::kPlayoutDelay,     HeaderExtensionElementDataType::kOriSeq,
    HeaderExtensionElementDataType::kExtMarker,
};

}  // namespace

std::shared_ptr<const RtpHeaderExtensionMap> RtpHeaderExtensionMap::CreateDefault() {
    auto map = std::make_shared<RtpHeaderExtensionMap>();
    for (const auto kind : kKnownKinds) {
        map->Bind(static_cast<uint8_t>(kind), kind);
    }
    return map;
}

std::shared_ptr<const RtpHeaderExtensionMap> RtpHeaderExtensionMap::CreateFromExtMap(
    const std::vector<sdp::SdpExtMapAttributeValueContent>& lines) {
    auto map = std::make_shared<RtpHeaderExtensionMap>();
    for (const auto& line : lines) {
        // Checked before the narrowing cast below: 257 would otherwise turn into id 1.
        if (line.Value == 0 || line.Value > 255) {
            continue;
        }
        for (const auto kind : kKnownKinds) {
            if (line.URI == sdp::HeaderExtensionUris::GetUri(kind)) {
                map->Bind(static_cast<uint8_t>(line.Value), kind);
                break;
            }
        }
    }
    return map;
}

bool RtpHeaderExtensionMap::TryGetId(HeaderExtensionElementDataType kind, uint8_t* id) const {
    const auto slot = static_cast<size_t>(kind);
    if (slot >= kKindCount || ids_[slot] == 0) {
        return false;
    }
    *id = ids_[slot];
    return true;
}

// Keeps the mapping one to one, with the latest call winning. Binding kind A to id 3 and then to
// id 5 frees id 3; binding kind B to id 5 after that leaves A without an id.
void RtpHeaderExtensionMap::Bind(uint8_t id, HeaderExtensionElementDataType kind) {
    const auto slot = static_cast<size_t>(kind);
    if (id == 0 || slot == 0 || slot >= kKindCount) {
        return;
    }
    // Old partners are cleared before the new pair is stored, so binding the same pair again keeps
    // it.
    if (ids_[slot] != 0) {
        kinds_[ids_[slot]] = 0;
    }
    if (kinds_[id] != 0) {
        ids_[kinds_[id]] = 0;
    }
    kinds_[id] = static_cast<uint8_t>(slot);
    ids_[slot] = id;
}

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
