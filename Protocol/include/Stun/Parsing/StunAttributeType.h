#pragma once

#include "Common/System/CheckedEnumTryCastImpl.h"

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// Wire attribute types the codec names (RFC 5389, RFC 5766, RFC 5245 and neighbours). Types 0x0000 to
// 0x7FFF are comprehension-required, 0x8000 to 0xFFFF comprehension-optional. kUnknown (0xFFFF)
// stands for every type outside this list.
enum class StunAttributeType : uint16_t {
    kReserved0 = 0x0000,
    kMappedAddress = 0x0001,
    kReserved2 = 0x0002,
    kReserved3 = 0x0003,
    kReserved4 = 0x0004,
    kReserved5 = 0x0005,
    kUsername = 0x0006,
    kReserved7 = 0x0007,
    kMessageIntegrity = 0x0008,
    kErrorCode = 0x0009,
    kUnknownAttributes = 0x000A,
    kReservedB = 0x000B,
    kChannelNumber = 0x000C,
    kLifetime = 0x000D,
    kXorPeerAddress = 0x0012,
    kData = 0x0013,
    kRealm = 0x0014,
    kNonce = 0x0015,
    kXorRelayedAddress = 0x0016,
    kEvenPort = 0x0018,
    kRequestedTransport = 0x0019,
    kDontFragment = 0x001A,
    kXorMappedAddress = 0x0020,
    kReservationToken = 0x0022,
    kPriority = 0x0024,
    kUseCandidate = 0x0025,
    kPadding = 0x0026,
    kResponsePort = 0x0027,
    kConnectionId = 0x002A,
    kSoftware = 0x8022,
    kAlternateServer = 0x8023,
    kFingerprint = 0x8028,
    kIceControlled = 0x8029,
    kIceControlling = 0x802A,
    kResponseOrigin = 0x802B,
    kOtherAddress = 0x802C,
    kEcnCheckStun = 0x802D,
    kCandidateIdentifier = 0x8054,
    kImplementationVersion = 0x8070,
    kAttrNetworkInfo = 0xC057,
    kUnknown = 0xFFFF,
};

// The checked conversion from a wire type: accepts exactly the types listed above.
using StunAttributeTypeCast = system::CheckedEnumTryCastImpl<
    StunAttributeType, uint16_t, StunAttributeType::kReserved0, StunAttributeType::kMappedAddress,
    StunAttributeType::kReserved2, StunAttributeType::kReserved3, StunAttributeType::kReserved4,
    StunAttributeType::kReserved5, StunAttributeType::kUsername, StunAttributeType::kReserved7,
    StunAttributeType::kMessageIntegrity, StunAttributeType::kErrorCode, StunAttributeType::kUnknownAttributes,
    StunAttributeType::kReservedB, StunAttributeType::kChannelNumber, StunAttributeType::kLifetime,
    StunAttributeType::kXorPeerAddress, StunAttributeType::kData, StunAttributeType::kRealm, StunAttributeType::kNonce,
    StunAttributeType::kXorRelayedAddress, StunAttributeType::kEvenPort, StunAttributeType::kRequestedTransport,
    StunAttributeType::kDontFragment, StunAttributeType::kXorMappedAddress, StunAttributeType::kReservationToken,
    StunAttributeType::kPriority, StunAttributeType::kUseCandidate, StunAttributeType::kPadding,
    StunAttributeType::kResponsePort, StunAttributeType::kConnectionId, StunAttributeType::kSoftware,
    StunAttributeType::kAlternateServer, StunAttributeType::kFingerprint, StunAttributeType::kIceControlled,
    StunAttributeType::kIceControlling, StunAttributeType::kResponseOrigin, StunAttributeType::kOtherAddress,
    StunAttributeType::kEcnCheckStun, StunAttributeType::kCandidateIdentifier,
    StunAttributeType::kImplementationVersion, StunAttributeType::kAttrNetworkInfo, StunAttributeType::kUnknown>;

// Types below this one must be understood by the receiver (RFC 5389, section 15).
constexpr uint16_t kFirstComprehensionOptionalAttributeType = 0x8000;

std::ostream& operator<<(std::ostream& stream, const StunAttributeType& type);

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
