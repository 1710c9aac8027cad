/*
 * Holds a constraint type together with at most one value, and a value kind that tells which value
 * field counts. The constructors choose the kind from the argument's type; copying, comparing and
 * printing then switch on it and touch only the field that belongs to it. A new kind therefore
 * needs a constructor and a case in each of those three switches.
 */
#include "Sdk/Kovra/DeviceConstraint.h"

#include "Common/Logging/CollectionSeparator.h"

#include <boost/lexical_cast.hpp>

namespace tavrin {
namespace kovra {

// The other constructors all end up here, so type and kind are set in one place. No value field is
// set, and none may be read unless the kind names it.
DeviceConstraint::DeviceConstraint(ConstraintType type, ValueKind kind) : constraintType_(type), valueKind_(kind) {}

DeviceConstraint::DeviceConstraint(ConstraintType type) : DeviceConstraint(type, ValueKind::None) {}

// A constructor that delegates cannot also initialise members in its list, so the value is
// assigned in the body. The same holds for the constructors below.
DeviceConstraint::DeviceConstraint(ConstraintType type, double number) : DeviceConstraint(type, ValueKind::Number) {
    number_ = number;
}

DeviceConstraint::DeviceConstraint(ConstraintType type, const std::string& text)
    : DeviceConstraint(type, ValueKind::Text) {
    text_ = text;
}

DeviceConstraint::DeviceConstraint(ConstraintType type, FacingMode facingMode)
    : DeviceConstraint(type, ValueKind::FacingMode) {
    facingMode_ = facingMode;
}

DeviceConstraint::DeviceConstraint(ConstraintType type, FlashMode flashMode)
    : DeviceConstraint(type, ValueKind::FlashMode) {
    flashMode_ = flashMode;
}

DeviceConstraint::DeviceConstraint(ConstraintType type, Location location)
    : DeviceConstraint(type, ValueKind::Location) {
    location_ = location;
}

DeviceConstraint::DeviceConstraint(ConstraintType type, PolarPattern polarPattern)
    : DeviceConstraint(type, ValueKind::PolarPattern) {
    polarPattern_ = polarPattern;
}

DeviceConstraint::DeviceConstraint(ConstraintType type, AudioEchoCancelationMode audioEchoCancelationMode)
    : DeviceConstraint(type, ValueKind::AudioEchoCancelationMode) {
    audioEchoCancelationMode_ = audioEchoCancelationMode;
}

DeviceConstraint::DeviceConstraint(ConstraintType type, VideoSourceRotationMode videoSourceRotationMode)
    : DeviceConstraint(type, ValueKind::VideoSourceRotationMode) {
    videoSourceRotationMode_ = videoSourceRotationMode;
}

DeviceConstraint::DeviceConstraint(ConstraintType type, AutoFocusMode autoFocusMode)
    : DeviceConstraint(type, ValueKind::AutoFocusMode) {
    autoFocusMode_ = autoFocusMode;
}

DeviceConstraint::DeviceConstraint(ConstraintType type, AudioChannelLayout audioChannelLayout)
    : DeviceConstraint(type, ValueKind::AudioChannelLayout) {
    audioChannelLayout_ = audioChannelLayout;
}

// Starts as a constraint without a value and leaves the rest to the assignment, so the rules for
// copying live only in operator=.
DeviceConstraint::DeviceConstraint(const DeviceConstraint& other) : DeviceConstraint(other.constraintType_) {
    *this = other;
}

// Copies only the field that the source's kind selects. Assigning a FlashMode constraint over a
// Text one, for example, clears the text, switches the kind and copies flashMode_ alone.
DeviceConstraint& DeviceConstraint::operator=(const DeviceConstraint& other) {
    // Without this check, assigning a Text constraint to itself would clear the text before
    // copying it and leave it empty.
    if (this == &other) {
        return *this;
    }
    constraintType_ = other.constraintType_;
    valueKind_ = other.valueKind_;
    // The text is kept only while the kind is Text.
    text_.clear();
    // There is no default case, so a compiler that warns about unhandled enum values can point out
    // a kind added later.
    switch (valueKind_) {
        case ValueKind::None:
            break;
        case ValueKind::Number:
            number_ = other.number_;
            break;
        case ValueKind::Text:
            text_ = other.text_;
            break;
        case ValueKind::FacingMode:
            facingMode_ = other.facingMode_;
            break;
        case ValueKind::FlashMode:
            flashMode_ = other.flashMode_;
            break;
        case ValueKind::Location:
            location_ = other.location_;
            break;
        case ValueKind::PolarPattern:
            polarPattern_ = other.polarPattern_;
            break;
        case ValueKind::AudioEchoCancelationMode:
            audioEchoCancelationMode_ = other.audioEchoCancelationMode_;
            break;
        case ValueKind::VideoSourceRotationMode:
            videoSourceRotationMode_ = other.videoSourceRotationMode_;
            break;
        case ValueKind::AutoFocusMode:
            autoFocusMode_ = other.autoFocusMode_;
            break;
        case ValueKind::AudioChannelLayout:
            audioChannelLayout_ = other.audioChannelLayout_;
            break;
    }
    return *this;
}

// Type and kind must match before a value is looked at: the same number under two constraint types
// is unequal, and two None constraints of one type are equal.
bool DeviceConstraint::operator==(const DeviceConstraint& other) const {
    if (constraintType_ != other.constraintType_ || valueKind_ != other.valueKind_) {
        return false;
    }
    switch (valueKind_) {
        case ValueKind::None:
            return true;
        case ValueKind::Number:
            // An exact comparison without tolerance: 0.1 + 0.2 is not equal to 0.3 here, and a NaN
            // makes a constraint unequal even to itself.
            return number_ == other.number_;
        case ValueKind::Text:
            return text_ == other.text_;
        case ValueKind::FacingMode:
            return facingMode_ == other.facingMode_;
        case ValueKind::FlashMode:
            return flashMode_ == other.flashMode_;
        case ValueKind::Location:
            return location_ == other.location_;
        case ValueKind::PolarPattern:
            return polarPattern_ == other.polarPattern_;
        case ValueKind::AudioEchoCancelationMode:
            return audioEchoCancelationMode_ == other.audioEchoCancelationMode_;
        case ValueKind::VideoSourceRotationMode:
            return videoSourceRotationMode_ == other.videoSourceRotationMode_;
        case ValueKind::AutoFocusMode:
            return autoFocusMode_ == other.autoFocusMode_;
        case ValueKind::AudioChannelLayout:
            return audioChannelLayout_ == other.audioChannelLayout_;
    }
    // Reached only when the kind is none of the cases above; such a constraint equals nothing, not
    // even itself.
    return false;
}

// boost::lexical_cast writes a value through operator<<, so each type cast here must be
// streamable. Text is returned as it is, which makes a Text constraint holding "None" look like
// one without a value.
std::string DeviceConstraint::GetValueAsString() const {
    switch (valueKind_) {
        case ValueKind::None:
            return "None";
        case ValueKind::Number:
            // lexical_cast writes enough digits to read the same double back, so 0.1 may show as
            // 0.10000000000000001.
            return boost::lexical_cast<std::string>(number_);
        case ValueKind::Text:
            return text_;
        case ValueKind::FacingMode:
            return boost::lexical_cast<std::string>(facingMode_);
        case ValueKind::FlashMode:
            return boost::lexical_cast<std::string>(flashMode_);
        case ValueKind::Location:
            return boost::lexical_cast<std::string>(location_);
        case ValueKind::PolarPattern:
            return boost::lexical_cast<std::string>(polarPattern_);
        case ValueKind::AudioEchoCancelationMode:
            return boost::lexical_cast<std::string>(audioEchoCancelationMode_);
        case ValueKind::VideoSourceRotationMode:
            return boost::lexical_cast<std::string>(videoSourceRotationMode_);
        case ValueKind::AutoFocusMode:
            return boost::lexical_cast<std::string>(autoFocusMode_);
        case ValueKind::AudioChannelLayout:
            return boost::lexical_cast<std::string>(audioChannelLayout_);
    }
    return "N/A";
}

// The label Kind carries the constraint type, not the value kind, so a Number 30 and a Text "30"
// of one type print alike.
std::ostream& operator<<(std::ostream& stream, const DeviceConstraint& constraint) {
    return stream << "DeviceConstraint[Kind=" << constraint.GetConstraintType()
                  << ", Value=" << constraint.GetValueAsString() << "]";
}

// Writes no brackets of its own, and nothing at all for an empty vector; a caller that wants a
// frame has to add it.
std::ostream& operator<<(std::ostream& stream, const std::vector<DeviceConstraint>& constraints) {
    logging::CollectionSeparator separator("", ", ");
    for (const auto& constraint : constraints) {
        stream << separator << constraint;
    }
    return stream;
}

}  // namespace kovra
}  // namespace tavrin
