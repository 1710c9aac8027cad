#pragma once

#include "Sdk/Kovra/AudioChannelLayout.h"
#include "Sdk/Kovra/AudioEchoCancelationMode.h"
#include "Sdk/Kovra/AutoFocusMode.h"
#include "Sdk/Kovra/ConstraintType.h"
#include "Sdk/Kovra/FacingMode.h"
#include "Sdk/Kovra/FlashMode.h"
#include "Sdk/Kovra/Location.h"
#include "Sdk/Kovra/PolarPattern.h"
#include "Sdk/Kovra/VideoSourceRotationMode.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace tavrin {
namespace kovra {

// One constraint on a capture device setting: how it binds (its constraint type) and one value, a
// number, a text or a value of one of the device enumerations. Only the value of the constraint's
// kind is meaningful.
class DeviceConstraint {
public:
    enum class ValueKind : int32_t {
        None = 0,
        Number = 1,
        Text = 2,
        FacingMode = 3,
        FlashMode = 4,
        Location = 5,
        PolarPattern = 6,
        AudioEchoCancelationMode = 7,
        VideoSourceRotationMode = 8,
        AutoFocusMode = 9,
        AudioChannelLayout = 10,
    };

    // A constraint without a value.
    explicit DeviceConstraint(ConstraintType type);
    DeviceConstraint(ConstraintType type, double number);
    DeviceConstraint(ConstraintType type, const std::string& text);
    DeviceConstraint(ConstraintType type, FacingMode facingMode);
    DeviceConstraint(ConstraintType type, FlashMode flashMode);
    DeviceConstraint(ConstraintType type, Location location);
    DeviceConstraint(ConstraintType type, PolarPattern polarPattern);
    DeviceConstraint(ConstraintType type, AudioEchoCancelationMode audioEchoCancelationMode);
    DeviceConstraint(ConstraintType type, VideoSourceRotationMode videoSourceRotationMode);
    DeviceConstraint(ConstraintType type, AutoFocusMode autoFocusMode);
    DeviceConstraint(ConstraintType type, AudioChannelLayout audioChannelLayout);

    DeviceConstraint(const DeviceConstraint& other);
    DeviceConstraint& operator=(const DeviceConstraint& other);

    // Same constraint type, same kind and an equal value of that kind; numbers compare as doubles
    // (NaN equals nothing).
    bool operator==(const DeviceConstraint& other) const;
    bool operator!=(const DeviceConstraint& other) const { return !(*this == other); }

    ConstraintType GetConstraintType() const { return constraintType_; }
    ValueKind GetValueKind() const { return valueKind_; }

    double GetNumber() const { return number_; }
    // Empty unless the kind is Text.
    const std::string& GetText() const { return text_; }
    FacingMode GetFacingMode() const { return facingMode_; }
    FlashMode GetFlashMode() const { return flashMode_; }
    Location GetLocation() const { return location_; }
    PolarPattern GetPolarPattern() const { return polarPattern_; }
    AudioEchoCancelationMode GetAudioEchoCancelationMode() const { return audioEchoCancelationMode_; }
    VideoSourceRotationMode GetVideoSourceRotationMode() const { return videoSourceRotationMode_; }
    AutoFocusMode GetAutoFocusMode() const { return autoFocusMode_; }
    AudioChannelLayout GetAudioChannelLayout() const { return audioChannelLayout_; }

    // "None" without a value; a number with 17 significant digits ("nan", "inf", "-inf"); the text
    // itself; an enumeration value by its name (empty outside its enumeration).
    std::string GetValueAsString() const;

private:
    DeviceConstraint(ConstraintType type, ValueKind kind);

    ConstraintType constraintType_;
    ValueKind valueKind_;
    double number_ = 0;
    std::string text_;
    FacingMode facingMode_ = FacingMode::Automatic;
    FlashMode flashMode_ = FlashMode::Automatic;
    Location location_ = Location::Automatic;
    PolarPattern polarPattern_ = PolarPattern::Automatic;
    AudioEchoCancelationMode audioEchoCancelationMode_ = AudioEchoCancelationMode::Automatic;
    VideoSourceRotationMode videoSourceRotationMode_ = VideoSourceRotationMode::Automatic;
    AutoFocusMode autoFocusMode_ = AutoFocusMode::Automatic;
    AudioChannelLayout audioChannelLayout_ = AudioChannelLayout::Mono;
};

// "DeviceConstraint[Kind=<constraint type>, Value=<value as text>]".
std::ostream& operator<<(std::ostream& stream, const DeviceConstraint& constraint);

// The constraints in order, separated by ", ", without brackets around the list.
std::ostream& operator<<(std::ostream& stream, const std::vector<DeviceConstraint>& constraints);

}  // namespace kovra
}  // namespace tavrin
