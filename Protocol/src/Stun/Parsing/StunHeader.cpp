/*
 * Joins a message class and method into the 16-bit STUN message type, takes them apart again, and
 * prints a header for logs. The enumerators hold their bits in wire position, so OR and masks are
 * enough and no shifts are needed.
 */
#include "Protocol/Stun/Parsing/StunHeader.h"

#include "Common/Logging/LoggingUtilities.h"
#include "Common/System/Checks.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// With the RFC 5389 values, binding (0x0001) and success response (0x0100) give 0x0101. Neither
// argument may be kUnknown.
uint16_t StunHeader::GenerateStunMessageType(const StunMessageClass& messageClass,
                                             const StunMessageMethod& messageMethod) {
    TAVRIN_DEBUG_ASSERT(messageClass != StunMessageClass::kUnknown && messageMethod != StunMessageMethod::kUnknown,
                        "Trying to create a stun message type with message class ["
                            << messageClass << "] and message method [" << messageMethod << "]");
    return static_cast<uint16_t>(static_cast<uint16_t>(messageClass) | static_cast<uint16_t>(messageMethod));
}

// The masked bits are cast without a check, unlike the method below.
StunMessageClass StunHeader::DecodeMessageClass(uint16_t messageType) {
    return static_cast<StunMessageClass>(messageType & kClassMask);
}

// Only the listed methods are passed on and other values become kUnknown, on which
// StunHeaderReader::TryRead refuses the header. A new method therefore has to be added to this
// switch before its messages can be read.
StunMessageMethod StunHeader::DecodeMessageMethod(uint16_t messageType) {
    const auto method = static_cast<StunMessageMethod>(messageType & kMethodMask);
    switch (method) {
        case StunMessageMethod::kBinding:
        case StunMessageMethod::kAllocate:
        case StunMessageMethod::kRefresh:
        case StunMessageMethod::kSend:
        case StunMessageMethod::kData:
        case StunMessageMethod::kCreatePermission:
        case StunMessageMethod::kChannelBind:
            return method;
        case StunMessageMethod::kUnknown:
            break;
    }
    return StunMessageMethod::kUnknown;
}

std::ostream& operator<<(std::ostream& stream, const StunHeader& header) {
    stream << "StunHeader[MessageType=" << header.messageType << ", MessageClass=" << header.GetMessageClass()
           << ", MessageMethod=" << header.GetMessageMethod() << ", MessageLength=" << header.messageLength
           << ", TransactionId=";
    logging::LoggingUtilities::HexByteBufferToStream(&stream, header.transactionId.data(), header.transactionId.size(),
                                                     "", " ");
    return stream << "]";
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
