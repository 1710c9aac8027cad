#pragma once

#include "Common/System/Checks.h"
#include "Protocol/Stun/Parsing/IStunAttribute.h"
#include "Protocol/Stun/Parsing/StunAttributeType.h"
#include "Protocol/Stun/Parsing/StunErrorCodeAttribute.h"
#include "Protocol/Stun/Parsing/StunErrorCodeType.h"
#include "Protocol/Stun/Parsing/StunMessage.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tavrin {
namespace protocol {
namespace stun {

class TurnAllocation;

// Typed access to the attributes of received TURN messages, with the reports the handlers share.
class TurnAttributeReader {
public:
    enum class Result {
        kAbsent,
        kFound,
        // Present but of another class (reported).
        kMalformed,
    };

    // The attribute of the type as T; a present attribute of another class is reported as
    // "Need to be able to convert attribute [...] to <expected>".
    template <typename T>
    static Result Read(const parsing::StunMessage& message, parsing::StunAttributeType type,
                       std::shared_ptr<T>* attribute, const char* expected = T::kClassName) {
        std::shared_ptr<parsing::IStunAttribute> found;
        if (!message.TryGetAttribute(type, &found)) {
            return Result::kAbsent;
        }
        auto typed = std::dynamic_pointer_cast<T>(found);
        if (typed == nullptr) {
            TAVRIN_DEBUG_ASSERT(false, "Need to be able to convert attribute ["
                                           << (found != nullptr ? ToText(*found) : std::string("NULL")) << "] to "
                                           << expected);
            return Result::kMalformed;
        }
        *attribute = std::move(typed);
        return Result::kFound;
    }

    enum class ErrorCode {
        kAbsent,
        kMalformed,
        // A code outside StunErrorCodeType (reported as "Unable to cast value [...]").
        kUnknown,
        kKnown,
    };

    // The ERROR-CODE's class x 100 + number in *code (set for kUnknown and kKnown).
    static ErrorCode ReadErrorCode(const parsing::StunMessage& message, uint16_t* code);

    // Reads XOR-MAPPED-ADDRESS and XOR-RELAYED-ADDRESS of an Allocate or Refresh success and sets those
    // present on the allocation; *relayedFound tells whether a relayed address stood. False, with
    // nothing set, when either is malformed.
    static bool TryTakeAllocationAddresses(const parsing::StunMessage& message, TurnAllocation& allocation,
                                           bool* relayedFound);

private:
    static std::string ToText(const parsing::IStunAttribute& attribute);
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
