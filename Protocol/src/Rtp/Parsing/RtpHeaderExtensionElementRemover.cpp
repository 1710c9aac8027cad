#include "Rtp/Parsing/RtpHeaderExtensionElementRemover.h"

#include "Protocol/Rtp/Parsing/RtpHeaderExtensionElementForm.h"

#include <cstring>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

RtpHeaderExtensionElementRemover::RtpHeaderExtensionElementRemover(
    const RtpHeaderExtensionMap& map, const std::vector<sdp::HeaderExtensionElementDataType>& removed) {
    for (const sdp::HeaderExtensionElementDataType kind : removed) {
        uint8_t id = 0;
        if (map.TryGetId(kind, &id)) {
            ++removedCounts_[id];
            removesAny_ = true;
        }
    }
}

bool RtpHeaderExtensionElementRemover::TryRemove(const uint8_t* block, size_t size, uint8_t* out,
                                                 size_t* length) const {
    if (size < 4) {
        return false;
    }
    const auto profile = static_cast<uint16_t>(block[0] << 8 | block[1]);
    const size_t areaSize = 4 * static_cast<size_t>(block[2] << 8 | block[3]);
    if (size - 4 < areaSize) {
        return false;
    }
    const uint8_t* const area = block + 4;
    uint8_t* const content = out + 4;
    size_t written = 0;
    const RtpHeaderExtensionElementForm form = GetRtpHeaderExtensionElementForm(profile);
    if (form == RtpHeaderExtensionElementForm::kOpaque) {
        std::memcpy(content, area, areaSize);
        written = areaSize;
    } else {
        std::array<uint8_t, 256> remaining = removedCounts_;
        const bool oneByte = form == RtpHeaderExtensionElementForm::kOneByte;
        size_t offset = 0;
        // The zero bytes since the last element.
        size_t paddingStart = 0;
        while (offset < areaSize) {
            const uint8_t first = area[offset];
            if (first == 0) {
                ++offset;
                continue;
            }
            size_t end = 0;
            uint8_t id = 0;
            if (oneByte) {
                id = first >> 4;
                if (id == 15 || id == 0) {
                    // The rest of the area, with the padding before the mark, is kept as it stands.
                    std::memcpy(content + written, area + paddingStart, areaSize - paddingStart);
                    written += areaSize - paddingStart;
                    break;
                }
                end = offset + 1 + (first & 0x0f) + 1;
            } else {
                if (areaSize - offset < 2) {
                    return false;
                }
                id = first;
                end = offset + 2 + area[offset + 1];
            }
            if (end > areaSize) {
                return false;
            }
            if (remaining[id] != 0) {
                --remaining[id];
            } else {
                std::memcpy(content + written, area + paddingStart, end - paddingStart);
                written += end - paddingStart;
            }
            offset = end;
            paddingStart = end;
        }
    }
    if (written == 0) {
        *length = 0;
        return true;
    }
    const size_t words = (written + 3) / 4;
    std::memset(content + written, 0, 4 * words - written);
    out[0] = block[0];
    out[1] = block[1];
    out[2] = static_cast<uint8_t>(words >> 8);
    out[3] = static_cast<uint8_t>(words);
    *length = 4 + 4 * words;
    return true;
}

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
