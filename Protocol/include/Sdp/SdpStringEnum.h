#pragma once

#include "Protocol/Sdp/SdpEnumNameLookup.h"
#include "Protocol/Sdp/SdpEnumTraits.h"

#include <boost/container_hash/hash.hpp>

#include <strings.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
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

    // As SdpStringEnum(std::string(text)); a text that spells the matched name exactly shares the
    // table's copy of it instead of holding its own. Out of line, as is the search of the names.
    [[gnu::noinline]] static SdpStringEnum FromText(std::string_view text) {
        constexpr std::size_t kCount = std::size(SdpEnumTraits<E>::kNames);
        bool exact = false;
        const std::size_t index = SdpEnumNameLookup::Find(text, NameViews(), kCount, &exact);
        if (index == kCount) {
            return SdpStringEnum(std::string(text));
        }
        if (exact) {
            return SdpStringEnum(&NameTexts()[index], SdpEnumTraits<E>::kNames[index].value);
        }
        return SdpStringEnum(std::string(text), SdpEnumTraits<E>::kNames[index].value);
    }

    const std::string& GetText() const { return sharedText_ != nullptr ? *sharedText_ : text_; }
    E GetValue() const { return value_; }
    bool IsUnknown() const { return value_ == kUnknownValue; }

    bool operator==(const SdpStringEnum& other) const {
        return IsUnknown() ? GetText() == other.GetText() : value_ == other.value_;
    }
    bool operator!=(const SdpStringEnum& other) const { return !(*this == other); }

    std::size_t Hash() const {
        std::size_t seed = 0;
        if (IsUnknown()) {
            boost::hash_combine(seed, boost::hash_range(GetText().begin(), GetText().end()));
        } else {
            boost::hash_combine(seed, static_cast<std::underlying_type_t<E>>(value_));
        }
        return seed;
    }

private:
    SdpStringEnum(const std::string* sharedText, E value) : sharedText_(sharedText), value_(value) {}

    // The names of the table, in its order.
    static const std::string_view* NameViews() {
        static constexpr auto kViews = [] {
            std::array<std::string_view, std::size(SdpEnumTraits<E>::kNames)> made{};
            for (std::size_t index = 0; index < made.size(); ++index) {
                made[index] = SdpEnumTraits<E>::kNames[index].name;
            }
            return made;
        }();
        return kViews.data();
    }

    // The names of the table as strings, made once.
    static const std::string* NameTexts() {
        static const auto texts = [] {
            std::array<std::string, std::size(SdpEnumTraits<E>::kNames)> made;
            for (std::size_t index = 0; index < made.size(); ++index) {
                made[index] = SdpEnumTraits<E>::kNames[index].name;
            }
            return made;
        }();
        return texts.data();
    }

    // The table's text of the name when the text read spells it exactly; else text_ holds it.
    const std::string* sharedText_ = nullptr;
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
