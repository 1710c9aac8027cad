#include "Protocol/Stun/Parsing/StunAttributeType.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

std::ostream& operator<<(std::ostream& stream, const StunAttributeType& type) {
    switch (type) {
        case StunAttributeType::kReserved0:
            return stream << "kReserved0";
        case StunAttributeType::kMappedAddress:
            return stream << "kMappedAddress";
        case StunAttributeType::kReserved2:
            return stream << "kReserved2";
        case StunAttributeType::kReserved3:
            return stream << "kReserved3";
        case StunAttributeType::kReserved4:
            return stream << "kReserved4";
        case StunAttributeType::kReserved5:
            return stream << "kReserved5";
        case StunAttributeType::kUsername:
            return stream << "kUsername";
        case StunAttributeType::kReserved7:
            return stream << "kReserved7";
        case StunAttributeType::kMessageIntegrity:
            return stream << "kMessageIntegrity";
        case StunAttributeType::kErrorCode:
            return stream << "kErrorCode";
        case StunAttributeType::kUnknownAttributes:
            return stream << "kUnknownAttributes";
        case StunAttributeType::kReservedB:
            return stream << "kReservedB";
        case StunAttributeType::kChannelNumber:
            return stream << "kChannelNumber";
        case StunAttributeType::kLifetime:
            return stream << "kLifetime";
        case StunAttributeType::kXorPeerAddress:
            return stream << "kXorPeerAddress";
        case StunAttributeType::kData:
            return stream << "kData";
        case StunAttributeType::kRealm:
            return stream << "kRealm";
        case StunAttributeType::kNonce:
            return stream << "kNonce";
        case StunAttributeType::kXorRelayedAddress:
            return stream << "kXorRelayedAddress";
        case StunAttributeType::kEvenPort:
            return stream << "kEvenPort";
        case StunAttributeType::kRequestedTransport:
            return stream << "kRequestedTransport";
        case StunAttributeType::kDontFragment:
            return stream << "kDontFragment";
        case StunAttributeType::kXorMappedAddress:
            return stream << "kXorMappedAddress";
        case StunAttributeType::kReservationToken:
            return stream << "kReservationToken";
        case StunAttributeType::kPriority:
            return stream << "kPriority";
        case StunAttributeType::kUseCandidate:
            return stream << "kUseCandidate";
        case StunAttributeType::kPadding:
            return stream << "kPadding";
        case StunAttributeType::kResponsePort:
            return stream << "kResponsePort";
        case StunAttributeType::kConnectionId:
            return stream << "kConnectionId";
        case StunAttributeType::kSoftware:
            return stream << "kSoftware";
        case StunAttributeType::kAlternateServer:
            return stream << "kAlternateServer";
        case StunAttributeType::kFingerprint:
            return stream << "kFingerprint";
        case StunAttributeType::kIceControlled:
            return stream << "kIceControlled";
        case StunAttributeType::kIceControlling:
            return stream << "kIceControlling";
        case StunAttributeType::kResponseOrigin:
            return stream << "kResponseOrigin";
        case StunAttributeType::kOtherAddress:
            return stream << "kOtherAddress";
        case StunAttributeType::kEcnCheckStun:
            return stream << "kEcnCheckStun";
        case StunAttributeType::kCandidateIdentifier:
            return stream << "kCandidateIdentifier";
        case StunAttributeType::kImplementationVersion:
            return stream << "kImplementationVersion";
        case StunAttributeType::kAttrNetworkInfo:
            return stream << "kAttrNetworkInfo";
        case StunAttributeType::kUnknown:
            return stream << "kUnknown";
    }
    return stream << "[Unknown tavrin::protocol::stun::parsing::StunAttributeType=" << static_cast<unsigned>(type)
                  << "]";
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
