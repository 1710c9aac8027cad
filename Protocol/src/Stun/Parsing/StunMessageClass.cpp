/*
 * Prints a message class as the name of its enumerator.
 */
#include "Protocol/Stun/Parsing/StunMessageClass.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

std::ostream& operator<<(std::ostream& stream, const StunMessageClass& messageClass) {
    switch (messageClass) {
        case StunMessageClass::kRequest:
            return stream << "kRequest";
        case StunMessageClass::kIndication:
            return stream << "kIndication";
        case StunMessageClass::kSuccessResponse:
            return stream << "kSuccessResponse";
        case StunMessageClass::kErrorResponse:
            return stream << "kErrorResponse";
        case StunMessageClass::kUnknown:
            return stream << "kUnknown";
    }
    // Reached by a value that no case names, for instance one cast from a raw number. The cast to
    // unsigned makes the stream print that number; streaming messageClass itself would call this
    // operator again without end.
    return stream << "[Unknown tavrin::protocol::stun::parsing::StunMessageClass="
                  << static_cast<unsigned>(messageClass) << "]";
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
