#include "Protocol/Stun/Parsing/StunUnknownAttribute.h"

#include "Common/Logging/LoggingUtilities.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

void StunUnknownAttribute::Print(std::ostream* stream) const {
    *stream << kClassName << "[Buffer=";
    if (content_.buffer != nullptr) {
        logging::LoggingUtilities::HexByteBufferToStream(stream, *content_.buffer);
    } else {
        logging::LoggingUtilities::HexByteBufferToStream(stream, memory::Buffer2View<const uint8_t*>(content_.buffer2));
    }
    *stream << "]";
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
