#include "Protocol/Sdp/SdpEnumNameLookup.h"

namespace tavrin {
namespace protocol {
namespace sdp {

namespace {

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// How two texts of one length compare: kUnequal, kEqualButForCase or kSame. One walk, bytes that are
// the same taking one comparison; a NUL in the text differs from every byte of a name.
enum class Likeness { kUnequal, kEqualButForCase, kSame };

Likeness Compare(std::string_view text, std::string_view name) {
    Likeness likeness = Likeness::kSame;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != name[i]) {
            if (LowerAscii(text[i]) != LowerAscii(name[i])) {
                return Likeness::kUnequal;
            }
            likeness = Likeness::kEqualButForCase;
        }
    }
    return likeness;
}

}  // namespace

std::size_t SdpEnumNameLookup::Find(std::string_view text, const std::string_view* names, std::size_t count,
                                    bool* exact) {
    for (std::size_t index = 0; index < count; ++index) {
        const std::string_view name = names[index];
        if (name.size() == text.size()) {
            const Likeness likeness = Compare(text, name);
            if (likeness != Likeness::kUnequal) {
                *exact = likeness == Likeness::kSame;
                return index;
            }
        }
    }
    return count;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
