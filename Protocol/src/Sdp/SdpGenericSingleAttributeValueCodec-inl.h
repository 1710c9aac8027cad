#pragma once

#include "Protocol/Sdp/SdpIcePasswordAttributeValue.h"
#include "Protocol/Sdp/SdpIceUsernameFragmentAttributeValue.h"
#include "Sdp/ISdpAttributeValueCodec.h"
#include "Sdp/SdpGenericValueText.h"
#include "Sdp/SdpValueArena.h"

#include <type_traits>
#include <utility>

namespace tavrin {
namespace protocol {
namespace sdp {

// The codec of an attribute that carries one value after its colon (ice-ufrag, setup, mid,
// x-fec-redundancy-ratio, ...): the value class's content in its text form.
template <typename TValue>
class SdpGenericSingleAttributeValueCodec final : public ISdpAttributeValueCodec {
public:
    using Content = std::decay_t<decltype(std::declval<const TValue&>().GetContent())>;

    bool TryRead(SdpAttributeValueType /*type*/, std::string_view value,
                 std::shared_ptr<ISdpAttributeValue>* result) const override {
        boost::optional<Content> content;
        if (!SdpGenericValueText::TryRead(value, &content) || !Accepts(value)) {
            return false;
        }
        *result = MakeSdpValue<TValue>(std::move(*content));
        return true;
    }

    bool TryWrite(const ISdpAttributeValue& value, std::string* text) const override {
        const auto* single = dynamic_cast<const TValue*>(&value);
        if (single == nullptr) {
            return false;
        }
        const std::size_t start = text->size();
        return SdpGenericValueText::TryWrite(single->GetContent(), text) &&
               Accepts(std::string_view(*text).substr(start));
    }

private:
    // ICE credentials are ice-chars (letters, digits, "+" and "/"): 4 to 256 for the user name
    // fragment, 22 to 256 for the password (RFC 8839).
    static bool Accepts(std::string_view text) {
        if constexpr (std::is_same_v<TValue, SdpIceUsernameFragmentAttributeValue>) {
            return IsIceText(text, 4);
        } else if constexpr (std::is_same_v<TValue, SdpIcePasswordAttributeValue>) {
            return IsIceText(text, 22);
        } else {
            return true;
        }
    }

    static bool IsIceText(std::string_view text, std::size_t minimumLength) {
        if (text.size() < minimumLength || text.size() > 256) {
            return false;
        }
        for (const char c : text) {
            const bool iceChar =
                (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
            if (!iceChar) {
                return false;
            }
        }
        return true;
    }
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
