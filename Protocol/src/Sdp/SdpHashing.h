#pragma once

#include "Sdp/SdpParseUtilities.h"

#include <boost/container_hash/hash.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tavrin {
namespace protocol {
namespace sdp {

// The hash of a text's bytes, all of them at once. A text of up to 16 bytes, as the keys of most
// lines are, is loaded in two words that together hold every byte and mixed without a call; a
// longer one goes through the standard hash.
inline std::size_t HashText(std::string_view text) {
    constexpr std::size_t kWordsInPlace = 2 * sizeof(uint64_t);
    const std::size_t size = text.size();
    if (size > kWordsInPlace) {
        return std::hash<std::string_view>()(text);
    }
    const char* const bytes = text.data();
    uint64_t first = 0;
    uint64_t second = 0;
    if (size > sizeof(uint64_t)) {
        first = SdpParseUtilities::LoadWord(bytes);
        second = SdpParseUtilities::LoadWord(bytes + size - sizeof(uint64_t));
    } else if (size > 0) {
        first = SdpParseUtilities::LoadShortText(bytes, size);
    }
    uint64_t hash = (first ^ size) * 0x9E3779B97F4A7C15ULL;
    hash = (hash ^ (hash >> 29) ^ second) * 0xBF58476D1CE4E5B9ULL;
    return static_cast<std::size_t>(hash ^ (hash >> 32));
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
