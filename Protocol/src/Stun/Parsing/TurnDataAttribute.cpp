#include "Protocol/Stun/Parsing/TurnDataAttribute.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

void TurnDataAttribute::Print(std::ostream* stream) const {
    *stream << kClassName << "[ Data IBuffer Size=" << (content_.buffer != nullptr ? content_.buffer->GetSize() : 0)
            << ", Data Buffer2 Size=" << content_.buffer2.GetTotalSize() << "]";
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
