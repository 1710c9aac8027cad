#pragma once

#include "Sdk/Facade/TavrinAudioChannelLayout.h"
#include "Sdk/Facade/TavrinAudioEchoCancelationMode.h"
#include "Sdk/Facade/TavrinAutoFocusMode.h"
#include "Sdk/Facade/TavrinConstraintType.h"
#include "Sdk/Facade/TavrinFacingMode.h"
#include "Sdk/Facade/TavrinFlashMode.h"
#include "Sdk/Facade/TavrinLocation.h"
#include "Sdk/Facade/TavrinPolarPattern.h"
#include "Sdk/Facade/TavrinString.h"
#include "Sdk/Facade/TavrinVideoSourceRotationMode.h"

#include "Sdk/Kovra/ConstraintType.h"
#include "Sdk/Kovra/DeviceConstraint.h"

#include <memory>

namespace tavrin {
namespace facade {
namespace kovra {

// One constraint on a capture device's capability: a value and how it bounds the capability. The
// makers convert the value first, then the type; both throw TavrinException for a number outside
// its enumeration.
class TavrinDeviceConstraint {
public:
    // Ideal, without a value.
    TavrinDeviceConstraint();

    // The constraint type's conversion; throws TavrinException for a number outside 0 to 3.
    static tavrin::kovra::ConstraintType fromObjCEnum(TavrinConstraintType type);
    static TavrinConstraintType fromCppEnum(tavrin::kovra::ConstraintType type);

    static std::shared_ptr<TavrinDeviceConstraint> initWithDouble(
        double value, TavrinConstraintType type = TavrinConstraintType::Ideal);
    // An absent text is "null".
    static std::shared_ptr<TavrinDeviceConstraint> initWithString(
        const TavrinString& value, TavrinConstraintType type = TavrinConstraintType::Ideal);
    static std::shared_ptr<TavrinDeviceConstraint> initWithFacingMode(
        TavrinFacingMode value, TavrinConstraintType type = TavrinConstraintType::Ideal);
    static std::shared_ptr<TavrinDeviceConstraint> initWithFlashMode(
        TavrinFlashMode value, TavrinConstraintType type = TavrinConstraintType::Ideal);
    static std::shared_ptr<TavrinDeviceConstraint> initWithLocation(
        TavrinLocation value, TavrinConstraintType type = TavrinConstraintType::Ideal);
    static std::shared_ptr<TavrinDeviceConstraint> initWithPolarPattern(
        TavrinPolarPattern value, TavrinConstraintType type = TavrinConstraintType::Ideal);
    static std::shared_ptr<TavrinDeviceConstraint> initWithAudioEchoCancelationMode(
        TavrinAudioEchoCancelationMode value, TavrinConstraintType type = TavrinConstraintType::Ideal);
    static std::shared_ptr<TavrinDeviceConstraint> initWithVideoSourceRotationMode(
        TavrinVideoSourceRotationMode value, TavrinConstraintType type = TavrinConstraintType::Ideal);
    static std::shared_ptr<TavrinDeviceConstraint> initWithAutoFocusMode(
        TavrinAutoFocusMode value, TavrinConstraintType type = TavrinConstraintType::Ideal);
    static std::shared_ptr<TavrinDeviceConstraint> initWithAudioChannelLayout(
        TavrinAudioChannelLayout value, TavrinConstraintType type = TavrinConstraintType::Ideal);

    // Replace the value, and its kind, keeping the type.
    void updateDouble(double value);
    void updateString(const TavrinString& value);
    void updateFacingMode(TavrinFacingMode value);
    void updateFlashMode(TavrinFlashMode value);
    void updateLocation(TavrinLocation value);
    void updatePolarPattern(TavrinPolarPattern value);
    void updateAudioEchoCancelationMode(TavrinAudioEchoCancelationMode value);
    void updateVideoSourceRotationMode(TavrinVideoSourceRotationMode value);
    void updateAutoFocusMode(TavrinAutoFocusMode value);
    void updateAudioChannelLayout(TavrinAudioChannelLayout value);

    TavrinConstraintType type() const;
    // "None" without a value, the number as Boost writes it, the text, or the enumerated value's name.
    TavrinString valueAsString() const;
    tavrin::kovra::DeviceConstraint nativeDeviceConstraint() const { return deviceConstraint_; }

private:
    template <typename CoreValue>
    static std::shared_ptr<TavrinDeviceConstraint> Make(const CoreValue& value, TavrinConstraintType type) {
        auto constraint = std::make_shared<TavrinDeviceConstraint>();
        constraint->deviceConstraint_ = tavrin::kovra::DeviceConstraint(fromObjCEnum(type), value);
        return constraint;
    }

    tavrin::kovra::DeviceConstraint deviceConstraint_;
};

}  // namespace kovra
}  // namespace facade
}  // namespace tavrin
