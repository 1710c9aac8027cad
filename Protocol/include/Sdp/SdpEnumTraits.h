#pragma once

#include <strings.h>

#include <cstddef>

namespace tavrin {
namespace protocol {
namespace sdp {

// One enumerator with the text by which SDP names it.
template <typename E>
struct SdpEnumName {
    E value;
    const char* name;
};

// The name table of an enumeration that SDP carries as text. Each such enumeration specialises it
// with kUnknown (the value that stands for any unmatched text) and kNames (its named values in
// ascending order, the unknown value last when it has a name of its own).
template <typename E>
struct SdpEnumTraits;

// The name of a value; null when the table does not name it.
template <typename E>
const char* SdpEnumNameOf(E value) {
    for (const auto& entry : SdpEnumTraits<E>::kNames) {
        if (entry.value == value) {
            return entry.name;
        }
    }
    return nullptr;
}

// The name of a value, "Unknown" when the table does not name it.
template <typename E>
const char* SdpEnumToCString(E value) {
    const char* name = SdpEnumNameOf(value);
    return name != nullptr ? name : "Unknown";
}

// Matches the text, without regard to ASCII case, against the names of the table in order. On
// false *value is left as it was.
template <typename E>
bool TryFromStringCaseInsensitive(const char* text, E* value) {
    // Texts equal but for ASCII case have first bytes equal once bit 0x20 is set in both, so the
    // first byte rules out most names before the whole text is compared.
    const char first = static_cast<char>(text[0] | 0x20);
    for (const auto& entry : SdpEnumTraits<E>::kNames) {
        if (static_cast<char>(entry.name[0] | 0x20) == first && strcasecmp(text, entry.name) == 0) {
            *value = entry.value;
            return true;
        }
    }
    return false;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
