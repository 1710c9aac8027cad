#include "Stun/TurnAttributeReader.h"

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
    if (!parsing::StunErrorCodeTypeCast::TryCast(*code, &type)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to cast value [" << *code << "] to StunErrorCodeType");
        return ErrorCode::kUnknown;
    }
    return ErrorCode::kKnown;
}

std::string TurnAttributeReader::ToText(const parsing::IStunAttribute& attribute) {
    std::ostringstream stream;
    stream << attribute;
    return stream.str();
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
