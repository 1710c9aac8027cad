/*
 * Prints a message method as the name of its enumerator.
 */
#include "Protocol/Stun/Parsing/StunMessageMethod.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// There is no default label, so a compiler that checks enum switches can point out an enumerator
// added without a case here.
std::ostream& operator<<(std::ostream& stream, const StunMessageMethod& method) {
    switch (method) {
        case StunMessageMethod::kBinding:
            return stream << "kBinding";
        case StunMessageMethod::kAllocate:
            return stream << "kAllocate";
        case StunMessageMethod::kRefresh:
            return stream << "kRefresh";
        case StunMessageMethod::kSend:
            return stream << "kSend";
        case StunMessageMethod::kData:
            return stream << "kData";
        case StunMessageMethod::kCreatePermission:
            return stream << "kCreatePermission";
        case StunMessageMethod::kChannelBind:
            return stream << "kChannelBind";
        case StunMessageMethod::kUnknown:
            return stream << "kUnknown";
    }
    // A value that no case names ends up here. It is cast to unsigned to be printed as a number,
    // since streaming method itself would enter this operator again.
    return stream << "[Unknown tavrin::protocol::stun::parsing::StunMessageMethod=" << static_cast<unsigned>(method)
                  << "]";
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
