#include "Protocol/Stun/Parsing/StunInlineText.h"

#include <cstring>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

StunInlineText& StunInlineText::operator=(const StunInlineText& other) {
    if (this != &other) {
        // Through a copy: other may be a text this one's storage is about to be released from.
        const StunInlineText copy(other);
        Assign(copy.View(), {});
    }
    return *this;
}

void StunInlineText::Assign(std::string_view first, std::string_view second, std::string_view third) {
    const size_t length = first.size() + second.size() + third.size();
    std::unique_ptr<char[]> heap;
    char* data = inline_;
    if (length > kInlineCapacity) {
        heap.reset(new char[length]);
        data = heap.get();
    }
    // The parts never lie in this text's own bytes: assignment goes through a copy.
    char* out = data;
    for (const std::string_view part : {first, second, third}) {
        if (!part.empty()) {
            std::memmove(out, part.data(), part.size());
            out += part.size();
        }
    }
    heap_ = std::move(heap);
    length_ = length;
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
