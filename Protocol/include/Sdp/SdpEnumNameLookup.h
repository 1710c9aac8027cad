#pragma once

#include <cstddef>
#include <string_view>

namespace tavrin {
namespace protocol {
namespace sdp {

// The search of a text among the names of an enumeration's table, out of line: every string
// enumeration a read meets shares one copy of it.
class SdpEnumNameLookup {
public:
    // The index of the first of the `count` names that the text spells without regard to ASCII case,
    // with *exact telling whether it spells it exactly; `count` when none does or the text holds a NUL.
    static std::size_t Find(std::string_view text, const std::string_view* names, std::size_t count, bool* exact);
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
