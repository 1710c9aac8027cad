#include "Protocol/Stun/Parsing/StunMessageIntegrityAttribute.h"

#include "Common/Logging/LoggingUtilities.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

void StunMessageIntegrityAttribute::Print(std::ostream* stream) const {
    // The label is historical: the value is an HMAC-SHA1.
    *stream << kClassName << "[Md5=";
    logging::LoggingUtilities::HexByteBufferToStream(stream, messageIntegrity_.data(), messageIntegrity_.size(), "",
                                                     " ");
    *stream << "]";
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
