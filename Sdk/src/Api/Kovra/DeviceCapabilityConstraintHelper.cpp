/*
 * Translates the application's device constraints into the media layer's form, where a capability
 * has one set with four optional slots: min, max, exact and ideal. Each constraint becomes a
 * variant according to its value kind and then goes into the slot for its constraint type. Sets
 * can be made from a list, for one capability looked up in the application's map, or for the whole
 * map. No state is kept between calls.
 */
#include "Sdk/Api/Kovra/DeviceCapabilityConstraintHelper.h"

#include "Sdk/Api/Kovra/AudioChannelLayoutConverter.h"
#include "Sdk/Api/Kovra/AudioEchoCancelationModeConverter.h"
#include "Sdk/Api/Kovra/AutoFocusModeConverter.h"
#include "Sdk/Api/Kovra/DeviceCapabilityConverter.h"
#include "Sdk/Api/Kovra/FacingModeConverter.h"
#include "Sdk/Api/Kovra/FlashModeConverter.h"
#include "Sdk/Api/Kovra/LocationConverter.h"
#include "Sdk/Api/Kovra/PolarPatternConverter.h"
#include "Sdk/Api/Kovra/VideoSourceRotationModeConverter.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {
namespace {

using Value = media::SourceDeviceConstraintValue;

// Carries a converter's empty result over as an empty variant, so a value that could not be
// converted looks the same to the caller as no value.
template <typename T>
boost::optional<Value> ToValue(const boost::optional<T>& value) {
    if (!value) {
        return boost::none;
    }
    return Value(*value);
}

}  // namespace

boost::optional<Value> DeviceCapabilityConstraintHelper::ConvertToVariant(
    const tavrin::kovra::DeviceConstraint& constraint) {
    using Kind = tavrin::kovra::DeviceConstraint::ValueKind;
    // The kind decides which getter is called. A result goes through ToValue where its converter
    // may return nothing, and straight into Value otherwise.
    switch (constraint.GetValueKind()) {
        case Kind::None:
            return boost::none;
        case Kind::Number:
            return Value(constraint.GetNumber());
        case Kind::Text:
            return Value(constraint.GetText());
        case Kind::FacingMode:
            return ToValue(FacingModeConverter::ConvertKovraFacingModeToInternal(constraint.GetFacingMode()));
        case Kind::FlashMode:
            return Value(FlashModeConverter::ConvertKovraFlashModeToInternal(constraint.GetFlashMode()));
        case Kind::Location:
            return ToValue(LocationConverter::ConvertKovraLocationToInternal(constraint.GetLocation()));
        case Kind::PolarPattern:
            return ToValue(PolarPatternConverter::ConvertKovraPolarPatternToInternal(constraint.GetPolarPattern()));
        case Kind::AudioEchoCancelationMode:
            return ToValue(AudioEchoCancelationModeConverter::ConvertKovraAudioEchoCancelationModeToInternal(
                constraint.GetAudioEchoCancelationMode()));
        case Kind::VideoSourceRotationMode:
            return Value(VideoSourceRotationModeConverter::ConvertKovraVideoSourceRotationModeToInternal(
                constraint.GetVideoSourceRotationMode()));
        case Kind::AutoFocusMode:
            return Value(AutoFocusModeConverter::ConvertKovraAutoFocusModeToInternal(constraint.GetAutoFocusMode()));
        case Kind::AudioChannelLayout:
            return Value(AudioChannelLayoutConverter::ConvertKovraAudioChannelLayoutToInternal(
                constraint.GetAudioChannelLayout()));
    }
    // Reached only for a kind outside the cases above. As the switch has no default label,
    // compilers can warn when a new kind is left out.
    return boost::none;
}

media::SourceDeviceConstraintSet DeviceCapabilityConstraintHelper::GetSourceDeviceConstraintSet(
    const std::vector<tavrin::kovra::DeviceConstraint>& constraints) {
    boost::optional<Value> min;
    boost::optional<Value> max;
    boost::optional<Value> exact;
    boost::optional<Value> ideal;
    // If a type occurs twice the later constraint wins, even when it converts to nothing and so
    // empties the slot. Min 10, Min 20 and Max 60 give min 20 and max 60, with exact and ideal
    // empty.
    for (const auto& constraint : constraints) {
        switch (constraint.GetConstraintType()) {
            case tavrin::kovra::ConstraintType::Min:
                min = ConvertToVariant(constraint);
                break;
            case tavrin::kovra::ConstraintType::Max:
                max = ConvertToVariant(constraint);
                break;
            case tavrin::kovra::ConstraintType::Exact:
                exact = ConvertToVariant(constraint);
                break;
            case tavrin::kovra::ConstraintType::Ideal:
                ideal = ConvertToVariant(constraint);
                break;
        }
    }
    return media::SourceDeviceConstraintSet(min, max, exact, ideal);
}

media::SourceDeviceConstraintSet DeviceCapabilityConstraintHelper::GetSourceDeviceConstraintSet(
    const tavrin::kovra::DeviceCapabilityConstraints& constraints, const media::SourceDeviceCapability& capability) {
    // The map is keyed by the application's capabilities, so the internal one is converted to that
    // form for the lookup.
    const auto found = constraints.find(DeviceCapabilityConverter::ConvertInternalDeviceCapabilityToKovra(capability));
    if (found == constraints.end()) {
        // A capability that is not in the map gets four empty slots, the same set an empty list
        // would give.
        return media::SourceDeviceConstraintSet(boost::none, boost::none, boost::none, boost::none);
    }
    return GetSourceDeviceConstraintSet(found->second);
}

std::unordered_map<media::SourceDeviceCapability, media::SourceDeviceConstraintSet>
DeviceCapabilityConstraintHelper::GetSourceDeviceConstraints(
    const tavrin::kovra::DeviceCapabilityConstraints& constraints) {
    std::unordered_map<media::SourceDeviceCapability, media::SourceDeviceConstraintSet> sets;
    for (const auto& entry : constraints) {
        // emplace does not overwrite: if two keys converted to the same internal capability, the
        // one visited first would stay. Capabilities absent from the input get no entry at all,
        // unlike the single lookup, which returns an empty set.
        sets.emplace(DeviceCapabilityConverter::ConvertKovraDeviceCapabilityToInternal(entry.first),
                     GetSourceDeviceConstraintSet(entry.second));
    }
    return sets;
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
