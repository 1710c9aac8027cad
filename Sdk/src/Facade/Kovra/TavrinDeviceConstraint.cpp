/*
 * Holds one core DeviceConstraint, a constraint type paired with a value, behind a public class.
 * The init functions turn a public value into its core form and pass it with the type to Make; the
 * update functions swap in a new value under the type already held. Enum values go through their
 * own converters and strings through UTF-8, so the core object is given core types only. The type
 * and valueAsString readers convert in the other direction.
 */
#include "Sdk/Facade/Kovra/TavrinDeviceConstraint.h"

#include "Sdk/Facade/TavrinAudioChannelLayoutConverter.h"
#include "Sdk/Facade/TavrinAudioEchoCancelationModeConverter.h"
#include "Sdk/Facade/TavrinAutoFocusModeConverter.h"
#include "Sdk/Facade/TavrinFacingModeConverter.h"
#include "Sdk/Facade/TavrinFlashModeConverter.h"
#include "Sdk/Facade/TavrinLocationConverter.h"
#include "Sdk/Facade/TavrinPolarPatternConverter.h"
#include "Sdk/Facade/TavrinStringHelper.h"
#include "Sdk/Facade/TavrinVideoSourceRotationModeConverter.h"

#include "Facade/TavrinEnumConversionFailure.h"

#include <cstdint>

namespace tavrin {
namespace facade {
namespace kovra {

namespace {

// Both enums have to number their values 0 to 3 in the same order, because the conversions below
// are plain casts bounded by this count. A value added to one enum needs the other enum and this
// count changed with it.
constexpr uint64_t kDeviceConstraintTypeCount = 4;

}  // namespace

// Starts with the Ideal type and no value given; an update function can supply the value later and
// keeps that type.
TavrinDeviceConstraint::TavrinDeviceConstraint() : deviceConstraint_(tavrin::kovra::ConstraintType::Ideal) {}

// The unsigned cast lets one comparison reject both ends: 3 passes, 4 fails, and -1 becomes 2^64 -
// 1 and fails too. The failure message still shows the number as signed, here [-1].
tavrin::kovra::ConstraintType TavrinDeviceConstraint::fromObjCEnum(TavrinConstraintType type) {
    if (static_cast<uint64_t>(type) < kDeviceConstraintTypeCount) {
        return static_cast<tavrin::kovra::ConstraintType>(type);
    }
    TavrinEnumConversionFailure::FailFormatted("Unable to convert Obj-C TavrinConstraintType [%ld]",
                                               static_cast<long>(type), __FILE__, __LINE__);
}

// Works as fromObjCEnum does, but tests the core value at 32 bits: -1 becomes 4294967295 and is
// out of range.
TavrinConstraintType TavrinDeviceConstraint::fromCppEnum(tavrin::kovra::ConstraintType type) {
    if (static_cast<uint32_t>(type) < kDeviceConstraintTypeCount) {
        return static_cast<TavrinConstraintType>(type);
    }
    // The cast through int32_t keeps the sign, so that value is reported as [-1]; the widening to
    // long matches %ld.
    TavrinEnumConversionFailure::FailFormatted("Unable to convert C++ ConstraintType [%ld]",
                                               static_cast<long>(static_cast<int32_t>(type)), __FILE__, __LINE__);
}

// A double has the same form on both sides, so it goes to Make as it is.
std::shared_ptr<TavrinDeviceConstraint> TavrinDeviceConstraint::initWithDouble(double value,
                                                                               TavrinConstraintType type) {
    return Make(value, type);
}

// The core side takes text as UTF-8, so the public string is converted before Make sees it;
// valueAsString does the reverse.
std::shared_ptr<TavrinDeviceConstraint> TavrinDeviceConstraint::initWithString(const TavrinString& value,
                                                                               TavrinConstraintType type) {
    return Make(TavrinStringHelper::toUtf8(value), type);
}

// The value is converted before Make runs, so no constraint is built from a number the converter
// rejects. The other enum init functions follow the same order.
std::shared_ptr<TavrinDeviceConstraint> TavrinDeviceConstraint::initWithFacingMode(TavrinFacingMode value,
                                                                                   TavrinConstraintType type) {
    return Make(TavrinFacingModeConverter::fromObjCEnum(value), type);
}

std::shared_ptr<TavrinDeviceConstraint> TavrinDeviceConstraint::initWithFlashMode(TavrinFlashMode value,
                                                                                  TavrinConstraintType type) {
    return Make(TavrinFlashModeConverter::fromObjCEnum(value), type);
}

std::shared_ptr<TavrinDeviceConstraint> TavrinDeviceConstraint::initWithLocation(TavrinLocation value,
                                                                                 TavrinConstraintType type) {
    return Make(TavrinLocationConverter::fromObjCEnum(value), type);
}

std::shared_ptr<TavrinDeviceConstraint> TavrinDeviceConstraint::initWithPolarPattern(TavrinPolarPattern value,
                                                                                     TavrinConstraintType type) {
    return Make(TavrinPolarPatternConverter::fromObjCEnum(value), type);
}

std::shared_ptr<TavrinDeviceConstraint> TavrinDeviceConstraint::initWithAudioEchoCancelationMode(
    TavrinAudioEchoCancelationMode value, TavrinConstraintType type) {
    return Make(TavrinAudioEchoCancelationModeConverter::fromObjCEnum(value), type);
}

std::shared_ptr<TavrinDeviceConstraint> TavrinDeviceConstraint::initWithVideoSourceRotationMode(
    TavrinVideoSourceRotationMode value, TavrinConstraintType type) {
    return Make(TavrinVideoSourceRotationModeConverter::fromObjCEnum(value), type);
}

std::shared_ptr<TavrinDeviceConstraint> TavrinDeviceConstraint::initWithAutoFocusMode(TavrinAutoFocusMode value,
                                                                                      TavrinConstraintType type) {
    return Make(TavrinAutoFocusModeConverter::fromObjCEnum(value), type);
}

std::shared_ptr<TavrinDeviceConstraint> TavrinDeviceConstraint::initWithAudioChannelLayout(
    TavrinAudioChannelLayout value, TavrinConstraintType type) {
    return Make(TavrinAudioChannelLayoutConverter::fromObjCEnum(value), type);
}

// The core object is replaced as a whole, so its type is read from the old one first to carry it
// over. Nothing ties the new value to the old kind: a constraint made from a string holds a double
// after this call.
void TavrinDeviceConstraint::updateDouble(double value) {
    deviceConstraint_ = tavrin::kovra::DeviceConstraint(deviceConstraint_.GetConstraintType(), value);
}

void TavrinDeviceConstraint::updateString(const TavrinString& value) {
    deviceConstraint_ =
        tavrin::kovra::DeviceConstraint(deviceConstraint_.GetConstraintType(), TavrinStringHelper::toUtf8(value));
}

// The new constraint is complete before the assignment starts, so a conversion that throws leaves
// the old type and value in place. This holds for the other update functions too.
void TavrinDeviceConstraint::updateFacingMode(TavrinFacingMode value) {
    deviceConstraint_ = tavrin::kovra::DeviceConstraint(deviceConstraint_.GetConstraintType(),
                                                        TavrinFacingModeConverter::fromObjCEnum(value));
}

void TavrinDeviceConstraint::updateFlashMode(TavrinFlashMode value) {
    deviceConstraint_ = tavrin::kovra::DeviceConstraint(deviceConstraint_.GetConstraintType(),
                                                        TavrinFlashModeConverter::fromObjCEnum(value));
}

void TavrinDeviceConstraint::updateLocation(TavrinLocation value) {
    deviceConstraint_ = tavrin::kovra::DeviceConstraint(deviceConstraint_.GetConstraintType(),
                                                        TavrinLocationConverter::fromObjCEnum(value));
}

void TavrinDeviceConstraint::updatePolarPattern(TavrinPolarPattern value) {
    deviceConstraint_ = tavrin::kovra::DeviceConstraint(deviceConstraint_.GetConstraintType(),
                                                        TavrinPolarPatternConverter::fromObjCEnum(value));
}

void TavrinDeviceConstraint::updateAudioEchoCancelationMode(TavrinAudioEchoCancelationMode value) {
    deviceConstraint_ = tavrin::kovra::DeviceConstraint(deviceConstraint_.GetConstraintType(),
                                                        TavrinAudioEchoCancelationModeConverter::fromObjCEnum(value));
}

void TavrinDeviceConstraint::updateVideoSourceRotationMode(TavrinVideoSourceRotationMode value) {
    deviceConstraint_ = tavrin::kovra::DeviceConstraint(deviceConstraint_.GetConstraintType(),
                                                        TavrinVideoSourceRotationModeConverter::fromObjCEnum(value));
}

void TavrinDeviceConstraint::updateAutoFocusMode(TavrinAutoFocusMode value) {
    deviceConstraint_ = tavrin::kovra::DeviceConstraint(deviceConstraint_.GetConstraintType(),
                                                        TavrinAutoFocusModeConverter::fromObjCEnum(value));
}

void TavrinDeviceConstraint::updateAudioChannelLayout(TavrinAudioChannelLayout value) {
    deviceConstraint_ = tavrin::kovra::DeviceConstraint(deviceConstraint_.GetConstraintType(),
                                                        TavrinAudioChannelLayoutConverter::fromObjCEnum(value));
}

// Converted from the core object on each call, so it still gives the original type after an
// update.
TavrinConstraintType TavrinDeviceConstraint::type() const {
    return fromCppEnum(deviceConstraint_.GetConstraintType());
}

// Gives text whichever kind of value is held; the core object does the formatting and only the
// encoding changes here.
TavrinString TavrinDeviceConstraint::valueAsString() const {
    return TavrinStringHelper::fromUtf8(deviceConstraint_.GetValueAsString());
}

}  // namespace kovra
}  // namespace facade
}  // namespace tavrin
