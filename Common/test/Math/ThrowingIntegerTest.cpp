/*
 * Runs arithmetic on a checked 64-bit integer and compares each outcome with an exact value, or
 * with an exception type and its full message. The table holds closures, and the loop below it
 * picks the check from the row's expected outcome. Most rows sit at the ends of the int64_t range,
 * where the true result stops fitting. The later tests pin two consequences: a failed operation
 * leaves its operand as it was, and boost::rational can be built on the type and inherits the
 * overflow checks.
 */
#include "Common/Math/ThrowingInteger.h"

#include <gtest/gtest.h>

#include <functional>

#include <boost/rational.hpp>

namespace tavrin {
namespace math {
namespace {

using Int = ThrowingInteger<int64_t>;
// The range runs from -2^63 to 2^63-1, so the minimum has no positive counterpart. That is why
// -MIN, MIN*-1 and MIN/-1 are expected to overflow.
constexpr int64_t kThrowingIntegerMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kThrowingIntegerMax = std::numeric_limits<int64_t>::max();

// Overflow means the true result lies above the maximum and Underflow that it lies below the
// minimum; neither is about small fractions. Domain stands for a zero divisor.
enum class Outcome { Value, Overflow, Underflow, Domain };

// Which of the last two fields counts depends on the outcome: value is compared for Value rows,
// message for the throwing ones, and the other field is filler.
struct Case {
    const char* name;
    // The operation is deferred so that it throws inside the loop's try block and not while the
    // table is being built.
    std::function<Int()> operation;
    Outcome outcome;
    int64_t value;
    const char* message;
};

TEST(ThrowingIntegerTest, ExactResultOrTheNamedError) {
    // The products around 2^62 mark the exact edge: 2*2^62 is 2^63, one above the maximum, while
    // 2*-(2^62) is -2^63 and still fits. Division truncates towards zero, so 7/-2 gives -3. MIN%-1
    // must give 0 although the quotient MIN/-1 overflows.
    const Case cases[] = {
        {"-MIN", [] { return -Int(kThrowingIntegerMin); }, Outcome::Overflow, 0,
         "Overflow error when negating integer [-9223372036854775808]"},
        {"-5", [] { return -Int(5); }, Outcome::Value, -5, ""},
        {"MAX+1", [] { return Int(kThrowingIntegerMax) += 1; }, Outcome::Overflow, 0,
         "Overflow error when adding two integers [9223372036854775807] and [1]"},
        {"MIN+-1", [] { return Int(kThrowingIntegerMin) += -1; }, Outcome::Underflow, 0,
         "Underflow error when adding two integers [-9223372036854775808] and [-1]"},
        {"MIN+0", [] { return Int(kThrowingIntegerMin) += 0; }, Outcome::Value, kThrowingIntegerMin, ""},
        {"MAX+MIN", [] { return Int(kThrowingIntegerMax) += kThrowingIntegerMin; }, Outcome::Value, -1, ""},
        {"MIN*1", [] { return Int(kThrowingIntegerMin) *= 1; }, Outcome::Value, kThrowingIntegerMin, ""},
        {"MIN*-1", [] { return Int(kThrowingIntegerMin) *= -1; }, Outcome::Overflow, 0,
         "Overflow error when multiplying two integers [-9223372036854775808] and [-1]"},
        {"-1*MIN", [] { return Int(-1) *= kThrowingIntegerMin; }, Outcome::Overflow, 0,
         "Overflow error when multiplying two integers [-1] and [-9223372036854775808]"},
        {"0*MIN", [] { return Int(0) *= kThrowingIntegerMin; }, Outcome::Value, 0, ""},
        {"2*(2^62)", [] { return Int(2) *= (int64_t{1} << 62); }, Outcome::Overflow, 0,
         "Overflow error when multiplying two integers [2] and [4611686018427387904]"},
        {"2*-(2^62)", [] { return Int(2) *= -(int64_t{1} << 62); }, Outcome::Value, kThrowingIntegerMin, ""},
        {"2*(-(2^62)-1)", [] { return Int(2) *= -(int64_t{1} << 62) - 1; }, Outcome::Underflow, 0,
         "Underflow error when multiplying two integers [2] and [-4611686018427387905]"},
        {"-2*(2^62)", [] { return Int(-2) *= (int64_t{1} << 62); }, Outcome::Value, kThrowingIntegerMin, ""},
        {"-2*(2^62+1)", [] { return Int(-2) *= (int64_t{1} << 62) + 1; }, Outcome::Underflow, 0,
         "Underflow error when multiplying two integers [-2] and [4611686018427387905]"},
        {"-2*-(2^62)", [] { return Int(-2) *= -(int64_t{1} << 62); }, Outcome::Overflow, 0,
         "Overflow error when multiplying two integers [-2] and [-4611686018427387904]"},
        {"-3*7", [] { return Int(-3) *= 7; }, Outcome::Value, -21, ""},
        {"7/-2", [] { return Int(7) /= -2; }, Outcome::Value, -3, ""},
        {"MIN/-1", [] { return Int(kThrowingIntegerMin) /= -1; }, Outcome::Overflow, 0,
         "Overflow error when dividing integers [-9223372036854775808] and [-1]"},
        {"1/0", [] { return Int(1) /= 0; }, Outcome::Domain, 0, "Integral division by zero"},
        {"MIN-1", [] { return Int(kThrowingIntegerMin) -= 1; }, Outcome::Underflow, 0,
         "Underflow error when subtracting two integers [-9223372036854775808] and [1]"},
        {"0-MIN", [] { return Int(0) -= kThrowingIntegerMin; }, Outcome::Overflow, 0,
         "Overflow error when subtracting two integers [0] and [-9223372036854775808]"},
        {"MIN%-1", [] { return Int(kThrowingIntegerMin) %= -1; }, Outcome::Value, 0, ""},
        {"7%0", [] { return Int(7) %= 0; }, Outcome::Domain, 0, "Integral division by zero"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        switch (c.outcome) {
            case Outcome::Value:
                EXPECT_EQ(c.operation().Get(), c.value);
                break;
            case Outcome::Overflow:
                // A try block is used because the message is compared as well as the type.
                // ADD_FAILURE is reached when nothing was thrown. An exception of another type
                // leaves the loop and fails the test, since overflow_error and underflow_error are
                // siblings and neither handler catches the other.
                try {
                    c.operation();
                    ADD_FAILURE() << "no overflow";
                } catch (const std::overflow_error& e) {
                    EXPECT_STREQ(e.what(), c.message);
                }
                break;
            case Outcome::Underflow:
                try {
                    c.operation();
                    ADD_FAILURE() << "no underflow";
                } catch (const std::underflow_error& e) {
                    EXPECT_STREQ(e.what(), c.message);
                }
                break;
            case Outcome::Domain:
                try {
                    c.operation();
                    ADD_FAILURE() << "no domain error";
                } catch (const std::domain_error& e) {
                    EXPECT_STREQ(e.what(), c.message);
                }
                break;
        }
    }
}

TEST(ThrowingIntegerTest, ValueIsKeptWhenAnOperationThrows) {
    Int value(kThrowingIntegerMax);
    // The range check has to come before the store: a wrapped sum written first would leave the
    // minimum behind.
    EXPECT_THROW(value += 1, std::overflow_error);
    EXPECT_EQ(value.Get(), kThrowingIntegerMax);
}

TEST(ThrowingIntegerTest, RationalArithmeticIsExactOrThrows) {
    using Rational = boost::rational<Int>;
    // 1/3 + 1/6 is 9/18 before reduction, and equality holds because boost::rational keeps its
    // fractions in lowest terms.
    Rational third(1, 3);
    third += Rational(1, 6);
    EXPECT_EQ(third, Rational(1, 2));
    EXPECT_EQ(boost::rational_cast<double>(Rational(90000, 1) / Rational(1000, 1)), 90.0);

    // MAX/2+1 is 2^62, and doubling it gives 2^63, one too many. Both denominators are 1, so no
    // common factor can be cancelled to rescue the product.
    Rational huge(kThrowingIntegerMax / 2 + 1, 1);
    EXPECT_THROW(huge *= Rational(2, 1), std::overflow_error);
    // Here boost::rational itself rejects the zero divisor, so the exception is its own and not
    // the integer's division error.
    EXPECT_THROW(Rational(1, 1) / Rational(0, 1), boost::bad_rational);
}

}  // namespace
}  // namespace math
}  // namespace tavrin
