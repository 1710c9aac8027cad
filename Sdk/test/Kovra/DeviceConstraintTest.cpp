/*
 * Checks DeviceConstraint, which pairs a constraint type with a value that is absent, a number, a
 * text or one of several enumerations. The value kind is kept beside the value and steers both the
 * text form and equality, so two enumerations sharing a number stay distinct. Copies and
 * assignments must carry type, kind and value together. The stream output joins the type's name
 * with the value's text, and the tests use these same operations to inspect their results.
 */
#include "Sdk/Kovra/DeviceConstraint.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>

namespace {

using tavrin::kovra::AudioChannelLayout;
using tavrin::kovra::AudioEchoCancelationMode;
using tavrin::kovra::AutoFocusMode;
using tavrin::kovra::ConstraintType;
using tavrin::kovra::DeviceConstraint;
using tavrin::kovra::FacingMode;
using tavrin::kovra::FlashMode;
using tavrin::kovra::Location;
using tavrin::kovra::PolarPattern;
using tavrin::kovra::VideoSourceRotationMode;
using Kind = DeviceConstraint::ValueKind;

// GetValueAsString must give text for each kind, including values outside an enumeration. Kind is
// checked beside the text because the text alone is ambiguous: an empty string and an unknown
// enumeration value both give "".
TEST(DeviceConstraintTest, ValuesAsText) {
    struct Case {
        DeviceConstraint constraint;
        Kind kind;
        std::string text;
    };
    // The sign of a NaN is printed as well, so nan and -nan are separate rows even though neither
    // compares equal to anything.
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto infinity = std::numeric_limits<double>::infinity();
    // Numbers are written with up to 17 significant digits and no trailing zeros, enough to read
    // back the same double: 29.97 becomes 29.969999999999999, while 30.0 becomes 30. Integers are
    // held as numbers too, so 640 has no kind of its own. An enumeration value without a name,
    // such as FacingMode 9, keeps its kind and prints as empty text.
    const Case cases[] = {
        {DeviceConstraint(ConstraintType::Min), Kind::None, "None"},
        {DeviceConstraint(ConstraintType::Min, 30.0), Kind::Number, "30"},
        {DeviceConstraint(ConstraintType::Min, 640), Kind::Number, "640"},
        {DeviceConstraint(ConstraintType::Max, 29.97), Kind::Number, "29.969999999999999"},
        {DeviceConstraint(ConstraintType::Max, 0.1), Kind::Number, "0.10000000000000001"},
        {DeviceConstraint(ConstraintType::Max, -2.5), Kind::Number, "-2.5"},
        {DeviceConstraint(ConstraintType::Max, 1e300), Kind::Number, "1.0000000000000001e+300"},
        {DeviceConstraint(ConstraintType::Ideal, nan), Kind::Number, "nan"},
        {DeviceConstraint(ConstraintType::Ideal, -nan), Kind::Number, "-nan"},
        {DeviceConstraint(ConstraintType::Ideal, infinity), Kind::Number, "inf"},
        {DeviceConstraint(ConstraintType::Ideal, -infinity), Kind::Number, "-inf"},
        {DeviceConstraint(ConstraintType::Exact, std::string("front camera")), Kind::Text, "front camera"},
        {DeviceConstraint(ConstraintType::Exact, std::string()), Kind::Text, ""},
        {DeviceConstraint(ConstraintType::Exact, FacingMode::Automatic), Kind::FacingMode, "Automatic"},
        {DeviceConstraint(ConstraintType::Exact, FacingMode::Undefined), Kind::FacingMode, "Undefined"},
        {DeviceConstraint(ConstraintType::Exact, FacingMode::User), Kind::FacingMode, "User"},
        {DeviceConstraint(ConstraintType::Exact, FacingMode::Environment), Kind::FacingMode, "Environment"},
        {DeviceConstraint(ConstraintType::Exact, static_cast<FacingMode>(9)), Kind::FacingMode, ""},
        {DeviceConstraint(ConstraintType::Exact, FlashMode::AlwaysOn), Kind::FlashMode, "AlwaysOn"},
        {DeviceConstraint(ConstraintType::Exact, FlashMode::AlwaysOff), Kind::FlashMode, "AlwaysOff"},
        {DeviceConstraint(ConstraintType::Exact, Location::Lower), Kind::Location, "Lower"},
        {DeviceConstraint(ConstraintType::Exact, PolarPattern::Cardioid), Kind::PolarPattern, "Cardioid"},
        {DeviceConstraint(ConstraintType::Exact, PolarPattern::Omnidirectional), Kind::PolarPattern, "Omnidirectional"},
        {DeviceConstraint(ConstraintType::Exact, AudioEchoCancelationMode::On), Kind::AudioEchoCancelationMode, "On"},
        {DeviceConstraint(ConstraintType::Exact, VideoSourceRotationMode::FollowDeviceRotation),
         Kind::VideoSourceRotationMode, "FollowDeviceRotation"},
        {DeviceConstraint(ConstraintType::Exact, AutoFocusMode::Continuous), Kind::AutoFocusMode, "Continuous"},
        {DeviceConstraint(ConstraintType::Exact, AudioChannelLayout::Stereo), Kind::AudioChannelLayout, "Stereo"},
        {DeviceConstraint(ConstraintType::Exact, static_cast<AudioChannelLayout>(5)), Kind::AudioChannelLayout, ""},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(testCase.constraint.GetValueKind(), testCase.kind) << testCase.text;
        EXPECT_EQ(testCase.constraint.GetValueAsString(), testCase.text);
    }
}

// Equality looks at the constraint type, then at kind and value; a difference in one of them is
// enough to make two constraints unequal.
TEST(DeviceConstraintTest, EqualWhenTypeKindAndValueAgree) {
    struct Case {
        const char* what;
        DeviceConstraint left;
        DeviceConstraint right;
        bool equal;
    };
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    // 320 and 320.0 are equal because both are stored as a number, whereas FacingMode::User and
    // PolarPattern::Cardioid differ in kind despite sharing one number. A missing value is not the
    // same as 0, a trailing space in a text counts, and NaN follows floating-point rules, so a
    // constraint holding it does not equal its own copy.
    const Case cases[] = {
        {"no values", DeviceConstraint(ConstraintType::Min), DeviceConstraint(ConstraintType::Min), true},
        {"equal numbers", DeviceConstraint(ConstraintType::Min, 320), DeviceConstraint(ConstraintType::Min, 320.0),
         true},
        {"only the type differs", DeviceConstraint(ConstraintType::Min, 320),
         DeviceConstraint(ConstraintType::Max, 320), false},
        {"other numbers", DeviceConstraint(ConstraintType::Min, 320), DeviceConstraint(ConstraintType::Min, 321),
         false},
        {"NaN", DeviceConstraint(ConstraintType::Ideal, nan), DeviceConstraint(ConstraintType::Ideal, nan), false},
        {"texts by content", DeviceConstraint(ConstraintType::Exact, std::string("cam")),
         DeviceConstraint(ConstraintType::Exact, std::string("cam")), true},
        {"other texts", DeviceConstraint(ConstraintType::Exact, std::string("cam")),
         DeviceConstraint(ConstraintType::Exact, std::string("cam ")), false},
        {"no value and a number", DeviceConstraint(ConstraintType::Exact), DeviceConstraint(ConstraintType::Exact, 0),
         false},
        {"enumerations of other kinds with one number", DeviceConstraint(ConstraintType::Exact, FacingMode::User),
         DeviceConstraint(ConstraintType::Exact, PolarPattern::Cardioid), false},
        {"equal enumerations", DeviceConstraint(ConstraintType::Exact, AutoFocusMode::Locked),
         DeviceConstraint(ConstraintType::Exact, AutoFocusMode::Locked), true},
        {"other enumeration values", DeviceConstraint(ConstraintType::Exact, Location::Upper),
         DeviceConstraint(ConstraintType::Exact, Location::Lower), false},
    };
    // Both operand orders are tried so that equality cannot depend on which side is asked. The !=
    // check makes sure it is the exact opposite of ==, also for NaN, where == gives false and !=
    // gives true.
    for (const auto& testCase : cases) {
        EXPECT_EQ(testCase.left == testCase.right, testCase.equal) << testCase.what;
        EXPECT_EQ(testCase.right == testCase.left, testCase.equal) << testCase.what;
        EXPECT_EQ(testCase.left != testCase.right, !testCase.equal) << testCase.what;
    }
}

// One object goes through text, number and text again, because assignment has to replace the old
// kind of value and not just add the new one.
TEST(DeviceConstraintTest, CopiesAndAssignmentsTakeTypeKindAndValue) {
    const DeviceConstraint text(ConstraintType::Exact, std::string("external microphone"));
    DeviceConstraint copy(text);
    EXPECT_EQ(copy, text);
    EXPECT_EQ(copy.GetText(), "external microphone");

    // A text replaced by a number leaves no text behind; the original keeps its own.
    copy = DeviceConstraint(ConstraintType::Min, 48000);
    EXPECT_EQ(copy.GetConstraintType(), ConstraintType::Min);
    EXPECT_EQ(copy.GetValueKind(), Kind::Number);
    // Asking a number for its text gives an empty string instead of failing or returning the
    // former text.
    EXPECT_EQ(copy.GetText(), "");
    EXPECT_EQ(copy.GetValueAsString(), "48000");
    EXPECT_EQ(text.GetValueAsString(), "external microphone");

    // The way back from number to text must restore the kind along with the characters.
    copy = text;
    EXPECT_EQ(copy, text);
    const DeviceConstraint* const self = &copy;
    // Self-assignment must leave the object as it was. An assignment that cleared its own text
    // before reading the source would end up with an empty string here.
    copy = *self;
    EXPECT_EQ(copy.GetValueAsString(), "external microphone");
    EXPECT_EQ(copy.GetConstraintType(), ConstraintType::Exact);

    DeviceConstraint enumerated(ConstraintType::Ideal, FlashMode::AlwaysOff);
    // Both the enumeration type and its number change. If the kind stayed at FlashMode, the new
    // number would be looked up among the wrong names.
    enumerated = DeviceConstraint(ConstraintType::Max, VideoSourceRotationMode::FollowUiRotation);
    EXPECT_EQ(enumerated, DeviceConstraint(ConstraintType::Max, VideoSourceRotationMode::FollowUiRotation));
    EXPECT_EQ(enumerated.GetValueAsString(), "FollowUiRotation");
}

TEST(DeviceConstraintTest, PrintsKindAndValueAndListsWithoutBrackets) {
    std::ostringstream stream;
    stream << DeviceConstraint(ConstraintType::Exact, FacingMode::User);
    // The label Kind shows the constraint type, here Exact, not what GetValueKind returns.
    EXPECT_EQ(stream.str(), "DeviceConstraint[Kind=Exact, Value=User]");

    // The third constraint has a type without a name and no value, so it prints an empty Kind and
    // the word None instead of being left out.
    const std::vector<DeviceConstraint> constraints = {DeviceConstraint(ConstraintType::Min, 15),
                                                       DeviceConstraint(ConstraintType::Max, 30),
                                                       DeviceConstraint(static_cast<ConstraintType>(4))};
    std::ostringstream list;
    list << constraints;
    // List elements are joined by a comma and a space with nothing around them; an enclosing
    // printer supplies its own brackets if it needs them.
    EXPECT_EQ(list.str(),
              "DeviceConstraint[Kind=Min, Value=15], DeviceConstraint[Kind=Max, Value=30], "
              "DeviceConstraint[Kind=, Value=None]");
    std::ostringstream empty;
    empty << std::vector<DeviceConstraint>();
    // An empty list prints nothing, not even a placeholder.
    EXPECT_EQ(empty.str(), "");
}

}  // namespace
