#include "Protocol/Stun/Parsing/ProtocolType.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

std::ostream& operator<<(std::ostream& stream, const ProtocolType& protocol) {
    switch (protocol) {
        case ProtocolType::kUdp:
            return stream << "kUdp";
    }
    return stream << "[Unknown tavrin::protocol::stun::parsing::ProtocolType=" << static_cast<unsigned>(protocol)
                  << "]";
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
