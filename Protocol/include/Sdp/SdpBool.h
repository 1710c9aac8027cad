#pragma once

#include <istream>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace sdp {

// The content of a yes-or-no attribute such as x-enable-initial-pli; false when default-made.
class SdpBool {
public:
    constexpr SdpBool() = default;
    constexpr explicit SdpBool(bool value) : value_(value) {}

    constexpr bool GetValue() const { return value_; }

    friend constexpr bool operator==(SdpBool a, SdpBool b) { return a.value_ == b.value_; }
    friend constexpr bool operator!=(SdpBool a, SdpBool b) { return a.value_ != b.value_; }

private:
    bool value_ = false;
};

// Writes "true" or "false".
std::ostream& operator<<(std::ostream& stream, SdpBool value);

// Reads one word equal, without regard to case, to "true" or "1" (true) or "false" or "0" (false);
// anything else sets the fail state and leaves the value as it was.
std::istream& operator>>(std::istream& stream, SdpBool& value);

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
