#pragma once

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace sdp {

// A number read from SDP together with the enumerator it stands for: the number itself when the
// enumeration names it, kUnknownValue otherwise.
template <typename TNumber, typename E, E kUnknownValue>
class SdpEnum {
public:
    SdpEnum(TNumber number, E value) : number_(number), value_(value) {}

    TNumber GetNumber() const { return number_; }
    E GetValue() const { return value_; }
    bool IsUnknown() const { return value_ == kUnknownValue; }

private:
    TNumber number_;
    E value_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
