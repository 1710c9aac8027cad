#include "Protocol/Stun/Parsing/StunTransportFraming.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

std::ostream& operator<<(std::ostream& stream, const StunTransportFraming& framing) {
    switch (framing) {
        case StunTransportFraming::kDatagram:
            return stream << "kDatagram";
        case StunTransportFraming::kStream:
            return stream << "kStream";
    }
    return stream << "[Unknown tavrin::protocol::stun::parsing::StunTransportFraming=" << static_cast<int>(framing)
                  << "]";
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
