/*
 * Wraps a built-in signed integer so that each arithmetic step is tested against the type's limits
 * before it is carried out. The compound assignments hold the tests; the binary operators,
 * increment and decrement go through them and inherit their errors. The tests rearrange the
 * inequality so that they cannot overflow themselves, because signed overflow is undefined and
 * could not be detected afterwards. A numeric_limits specialization at the end lets generic code
 * treat the wrapper like the integer inside it.
 */
#pragma once

#include <limits>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace tavrin {
namespace math {

// A signed integer whose arithmetic either gives the exact result or throws: overflow and underflow
// as std::overflow_error and std::underflow_error, division by zero as std::domain_error. The value
// is unchanged when an operation throws. Serves as the integer of boost::rational.
template <typename T>
class ThrowingInteger {
    static_assert(std::is_integral<T>::value && std::is_signed<T>::value, "a signed integer type");

public:
    static constexpr T kMin = std::numeric_limits<T>::min();
    static constexpr T kMax = std::numeric_limits<T>::max();

    constexpr ThrowingInteger() = default;
    // Implicit, so that literals and plain integers mix with checked ones as boost::rational needs.
    constexpr ThrowingInteger(T value)  // NOLINT(google-explicit-constructor)
        : value_(value) {}

    constexpr T Get() const { return value_; }

    // For boost::rational_cast and other explicit conversions to plain arithmetic types.
    template <typename U, typename = std::enable_if_t<std::is_arithmetic<U>::value>>
    constexpr explicit operator U() const {
        // The conversion is a plain cast without a range check: 300 converted to uint8_t gives 44.
        return static_cast<U>(value_);
    }

    ThrowingInteger operator-() const {
        // The negative range reaches one further than the positive one, so the minimum is the one
        // value without a counterpart.
        if (value_ == kMin) {
            throw std::overflow_error(Text("Overflow error when negating integer [", value_));
        }
        return ThrowingInteger(-value_);
    }
    ThrowingInteger operator+() const { return *this; }

    ThrowingInteger& operator+=(const ThrowingInteger& other) {
        const T a = value_;
        const T b = other.value_;
        // Subtracting a positive a from kMax cannot overflow, nor can subtracting a negative a
        // from kMin below; a zero a needs no test. With 8 bits and a = 100 the room is 27, so b =
        // 28 throws and b = 27 gives 127.
        if (a >= 1 && b > kMax - a) {
            throw std::overflow_error(Text("Overflow error when adding two integers [", a, b));
        }
        if (a <= -1 && b < kMin - a) {
            throw std::underflow_error(Text("Underflow error when adding two integers [", a, b));
        }
        value_ = a + b;
        return *this;
    }

    ThrowingInteger& operator-=(const ThrowingInteger& other) {
        const T a = value_;
        const T b = other.value_;
        // The sign of b decides which limit is at risk and keeps the test itself in range. With 8
        // bits, a = -100 and b = 29, the lower bound is -128 + 29 = -99, so the subtraction
        // throws; b = 28 gives exactly -128.
        if (b < 0 && a > kMax + b) {
            throw std::overflow_error(Text("Overflow error when subtracting two integers [", a, b));
        }
        if (b > 0 && a < kMin + b) {
            throw std::underflow_error(Text("Underflow error when subtracting two integers [", a, b));
        }
        value_ = a - b;
        return *this;
    }

    ThrowingInteger& operator*=(const ThrowingInteger& other) {
        const T a = value_;
        const T b = other.value_;
        const char* kOverflow = "Overflow error when multiplying two integers [";
        // Handles a minimum operand first; just the factors 0 and 1 keep such a product in range.
        // The branches below skip a = -1, so without this test -1 * kMin would reach the
        // multiplication and overflow.
        if ((a != 0 && a != 1 && b == kMin) || (a == kMin && b != 0 && b != 1)) {
            throw std::overflow_error(Text(kOverflow, a, b));
        }
        // Division truncates toward zero, which gives the last factor that still fits. With 8 bits
        // and a = 3 the bounds are 42 and -42: 3 * 42 = 126 fits, 3 * 43 = 129 does not.
        if (a >= 2) {
            if (b > kMax / a) {
                throw std::overflow_error(Text(kOverflow, a, b));
            }
            if (b < kMin / a) {
                throw std::underflow_error(Text("Underflow error when multiplying two integers [", a, b));
            }
        } else if (a <= -2) {
            // A negative a swaps the roles of the limits: a negative b now risks the maximum and a
            // positive b the minimum. Starting at -2 matters, as kMin / -1 would itself overflow.
            // For a = -3 with 8 bits, b may run from -42 to 42.
            if (b < kMax / a) {
                throw std::overflow_error(Text(kOverflow, a, b));
            }
            if (b > kMin / a) {
                throw std::underflow_error(Text("Underflow error when multiplying two integers [", a, b));
            }
        }
        value_ = a * b;
        return *this;
    }

    ThrowingInteger& operator/=(const ThrowingInteger& other) {
        const T a = value_;
        const T b = other.value_;
        if (b == 0) {
            throw std::domain_error("Integral division by zero");
        }
        // The one quotient that does not fit, as it would be kMax + 1.
        if (b == -1 && a == kMin) {
            throw std::overflow_error(Text("Overflow error when dividing integers [", a, b));
        }
        // Truncates toward zero like the built-in operator: -7 / 2 is -3, and the matching
        // remainder is -1.
        value_ = a / b;
        return *this;
    }

    ThrowingInteger& operator%=(const ThrowingInteger& other) {
        if (other.value_ == 0) {
            throw std::domain_error("Integral division by zero");
        }
        // MIN % -1 is 0 mathematically but undefined in C++.
        value_ = other.value_ == -1 ? 0 : value_ % other.value_;
        return *this;
    }

    // At the limit these throw as the compound operators do, and the value stays as it was.
    ThrowingInteger& operator++() { return *this += ThrowingInteger(1); }
    ThrowingInteger& operator--() { return *this -= ThrowingInteger(1); }

    // The left operand is taken by value, so the caller's objects stay untouched even when the
    // operation throws. As friends rather than members, these operators also accept a plain
    // integer on the left, as in 1 + x.
    friend ThrowingInteger operator+(ThrowingInteger a, const ThrowingInteger& b) { return a += b; }
    friend ThrowingInteger operator-(ThrowingInteger a, const ThrowingInteger& b) { return a -= b; }
    friend ThrowingInteger operator*(ThrowingInteger a, const ThrowingInteger& b) { return a *= b; }
    friend ThrowingInteger operator/(ThrowingInteger a, const ThrowingInteger& b) { return a /= b; }
    friend ThrowingInteger operator%(ThrowingInteger a, const ThrowingInteger& b) { return a %= b; }

    friend bool operator==(const ThrowingInteger& a, const ThrowingInteger& b) { return a.value_ == b.value_; }
    friend bool operator!=(const ThrowingInteger& a, const ThrowingInteger& b) { return a.value_ != b.value_; }
    friend bool operator<(const ThrowingInteger& a, const ThrowingInteger& b) { return a.value_ < b.value_; }
    friend bool operator>(const ThrowingInteger& a, const ThrowingInteger& b) { return a.value_ > b.value_; }
    friend bool operator<=(const ThrowingInteger& a, const ThrowingInteger& b) { return a.value_ <= b.value_; }
    friend bool operator>=(const ThrowingInteger& a, const ThrowingInteger& b) { return a.value_ >= b.value_; }

    friend std::ostream& operator<<(std::ostream& stream, const ThrowingInteger& value) {
        return stream << value.value_;
    }

private:
    // The prefix must end with the opening bracket, since the closing one is added here.
    static std::string Text(const char* prefix, T a) {
        std::ostringstream stream;
        stream << prefix << a << "]";
        return stream.str();
    }
    static std::string Text(const char* prefix, T a, T b) {
        std::ostringstream stream;
        stream << prefix << a << "] and [" << b << "]";
        return stream.str();
    }

    T value_ = 0;
};

}  // namespace math
}  // namespace tavrin

namespace std {

// boost::rational asks numeric_limits whether its integer is signed and bounded.
template <typename T>
class numeric_limits<tavrin::math::ThrowingInteger<T>> : public numeric_limits<T> {
public:
    // Flags such as is_signed and digits are inherited from the plain integer's limits. These
    // three are redeclared so that callers get the wrapper type back, and arithmetic on a limit is
    // checked too.
    static constexpr tavrin::math::ThrowingInteger<T> min() noexcept { return numeric_limits<T>::min(); }
    static constexpr tavrin::math::ThrowingInteger<T> max() noexcept { return numeric_limits<T>::max(); }
    static constexpr tavrin::math::ThrowingInteger<T> lowest() noexcept { return numeric_limits<T>::lowest(); }
};

}  // namespace std
