/*
 * Holds a value of an unrecognised type as raw bytes and shows them as hexadecimal text. Print and
 * GetValueAsString both rely on Hex, but only GetValueAsString logs a warning.
 */
#include "Protocol/Rtcp/Parsing/RtcpTavrinUnknownValue.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"

#include <chrono>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

void RtcpTavrinUnknownValue::Print(std::ostream* stream) const {
    *stream << "RtcpTavrinUnknownValue[" << Hex() << "]";
}

std::string RtcpTavrinUnknownValue::GetValueAsString() const {
    // The logger is created on the first call and then shared by all instances.
    static const auto logger = std::make_shared<logging::Logger>("RTCP", boost::none, false);
    TAVRIN_LOG_THROTTLED_SITE(logger, Warn, std::chrono::seconds(5)) << "Unable to convert unknown type to string.";
    return Hex();
}

bool RtcpTavrinUnknownValue::operator==(const IRtcpTavrinValue& other) const {
    // Casting the pointer gives null for another value class, so a mismatch compares unequal
    // instead of throwing.
    const auto* same = dynamic_cast<const RtcpTavrinUnknownValue*>(&other);
    return same != nullptr && same->bytes_ == bytes_;
}

// Bytes 0x0A and 0xFF become "0A FF"; no bytes give an empty string.
std::string RtcpTavrinUnknownValue::Hex() const {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t index = 0; index < bytes_.size(); ++index) {
        if (index != 0) {
            text += ' ';
        }
        text += kDigits[bytes_[index] >> 4];
        text += kDigits[bytes_[index] & 0xf];
    }
    return text;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
