#pragma once

#include "Protocol/Sdp/SdpEnumTraits.h"

#include <boost/container_hash/hash.hpp>

#include <cstddef>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>

namespace tavrin {
namespace protocol {
namespace sdp {

// A token of a fixed vocabulary kept with its text as read and its enumerator. Known tokens compare
// and hash by enumerator (so "SHA-256" equals "sha-256"); unknown ones by their exact text, so
// nothing a peer sent is lost.
template <typename E, E kUnknownValue = SdpEnumTraits<E>::kUnknown>
class SdpStringEnum {
public:
    using EnumType = E;
    static constexpr E kUnknown = kUnknownValue;

    SdpStringEnum(std::string text, E value) : text_(std::move(text)), value_(value) {}

    // The enumerator named by the text, or the unknown value.
    explicit SdpStringEnum(std::string text) : text_(std::move(text)), value_(kUnknownValue) {
        TryFromStringCaseInsensitive(text_.c_str(), &value_);
    }

    // The text of the value's name, or "Unknown" for a value the table does not name.
    explicit SdpStringEnum(E value) : text_(SdpEnumToCString(value)), value_(value) {}

    const std::string& GetText() const { return text_; }
    E GetValue() const { return value_; }
    bool IsUnknown() const { return value_ == kUnknownValue; }

    bool operator==(const SdpStringEnum& other) const {
        return IsUnknown() ? text_ == other.text_ : value_ == other.value_;
    }
    bool operator!=(const SdpStringEnum& other) const { return !(*this == other); }

    std::size_t Hash() const {
        std::size_t seed = 0;
        if (IsUnknown()) {
            boost::hash_combine(seed, boost::hash_range(text_.begin(), text_.end()));
        } else {
            boost::hash_combine(seed, static_cast<std::underlying_type_t<E>>(value_));
        }
        return seed;
    }

private:
    std::string text_;
    E value_;
};

template <typename E, E kUnknownValue>
std::ostream& operator<<(std::ostream& stream, const SdpStringEnum<E, kUnknownValue>& value) {
    return stream << value.GetText();
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
