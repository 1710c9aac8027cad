#pragma once

namespace tavrin {
namespace system {

// Checked conversion of a number to an enumeration that accepts only the listed values: each
// enumeration instantiates it with its own list, for example
//   using ColorCast = CheckedEnumTryCastImpl<Color, uint8_t, Color::kRed, Color::kGreen>;
template <typename Enum, typename Underlying, Enum... kValues>
class CheckedEnumTryCastImpl {
public:
    // True with *out set for a listed value; false with *out untouched otherwise.
    static bool TryCast(Underlying value, Enum* out) {
        const bool listed = ((value == static_cast<Underlying>(kValues)) || ...);
        if (listed) {
            *out = static_cast<Enum>(value);
        }
        return listed;
    }
};

}  // namespace system
}  // namespace tavrin
