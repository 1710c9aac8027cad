/*
 * Turns the generic attributes of a received message into an error code, or into addresses stored
 * on an allocation. Both paths go through the Read template, which tells a missing attribute from
 * one of the wrong class, and they treat the two cases differently. No state is kept between
 * calls.
 */
#include "Stun/TurnAttributeReader.h"

#include "Protocol/Stun/Parsing/StunXorMappedAddressAttribute.h"
#include "Protocol/Stun/Parsing/TurnXorRelayedAddressAttribute.h"
#include "Stun/TurnAllocation.h"

#include <sstream>

namespace tavrin {
namespace protocol {
namespace stun {

TurnAttributeReader::ErrorCode TurnAttributeReader::ReadErrorCode(const parsing::StunMessage& message, uint16_t* code) {
    std::shared_ptr<parsing::StunErrorCodeAttribute> attribute;
    switch (Read(message, parsing::StunAttributeType::kErrorCode, &attribute)) {
        case Result::kAbsent:
            return ErrorCode::kAbsent;
        case Result::kMalformed:
            return ErrorCode::kMalformed;
        case Result::kFound:
            break;
    }
    *code = attribute->GetErrorCode();
    parsing::StunErrorCodeType type;
    // The number has already been written to *code, so the caller can still use or log a value
    // that the enumeration does not contain.
    if (!parsing::StunErrorCodeTypeCast::TryCast(*code, &type)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to cast value [" << *code << "] to StunErrorCodeType");
        return ErrorCode::kUnknown;
    }
    return ErrorCode::kKnown;
}

bool TurnAttributeReader::TryTakeAllocationAddresses(const parsing::StunMessage& message, TurnAllocation& allocation,
                                                     bool* relayedFound) {
    std::shared_ptr<parsing::StunXorMappedAddressAttribute> mapped;
    const auto mappedResult = Read(message, parsing::StunAttributeType::kXorMappedAddress, &mapped);
    // Only a malformed attribute ends the call; an absent mapped address is accepted and leaves
    // the allocation's earlier one in place.
    if (mappedResult == Result::kMalformed) {
        return false;
    }
    std::shared_ptr<parsing::TurnXorRelayedAddressAttribute> relayed;
    const auto relayedResult = Read(message, parsing::StunAttributeType::kXorRelayedAddress, &relayed);
    if (relayedResult == Result::kMalformed) {
        return false;
    }
    // Storing starts only after both attributes have been read, so a good mapped address beside a
    // malformed relayed one changes nothing. *relayedFound is likewise left unwritten on the early
    // returns.
    if (mappedResult == Result::kFound) {
        allocation.SetMappedAddress(mapped);
    }
    *relayedFound = relayedResult == Result::kFound;
    if (*relayedFound) {
        allocation.SetRelayedAddress(relayed);
    }
    return true;
}

std::string TurnAttributeReader::ToText(const parsing::IStunAttribute& attribute) {
    std::ostringstream stream;
    stream << attribute;
    return stream.str();
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
