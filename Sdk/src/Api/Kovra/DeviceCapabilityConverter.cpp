/*
 * Translates device capability identifiers between the public kovra enumeration and the media
 * layer's own, one switch for each direction. The two switches hold the same twelve pairs, so a
 * value taken through both comes back unchanged: FrameRate becomes kFrameRate and then FrameRate
 * again. No state is kept. A new capability needs a case in both switches, or it will convert in
 * one direction and end in the failure branch in the other.
 */
#include "Sdk/Api/Kovra/DeviceCapabilityConverter.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// Matches by enumerator and not by number, so the two enumerations may order or number their
// values differently without harm here.
media::SourceDeviceCapability DeviceCapabilityConverter::ConvertKovraDeviceCapabilityToInternal(
    const tavrin::kovra::DeviceCapability& capability) {
    // There is no default label, which lets a compiler that checks enum switches point out an
    // enumerator added later without a case.
    switch (capability) {
        case tavrin::kovra::DeviceCapability::Width:
            return media::SourceDeviceCapability::kWidth;
        case tavrin::kovra::DeviceCapability::Height:
            return media::SourceDeviceCapability::kHeight;
        case tavrin::kovra::DeviceCapability::FrameRate:
            return media::SourceDeviceCapability::kFrameRate;
        case tavrin::kovra::DeviceCapability::FacingMode:
            return media::SourceDeviceCapability::kFacingMode;
        case tavrin::kovra::DeviceCapability::FlashMode:
            return media::SourceDeviceCapability::kFlashMode;
        case tavrin::kovra::DeviceCapability::DeviceId:
            return media::SourceDeviceCapability::kDeviceId;
        case tavrin::kovra::DeviceCapability::Location:
            return media::SourceDeviceCapability::kLocation;
        case tavrin::kovra::DeviceCapability::PolarPattern:
            return media::SourceDeviceCapability::kPolarPattern;
        case tavrin::kovra::DeviceCapability::AudioEchoCancelationMode:
            return media::SourceDeviceCapability::kAudioEchoCancelationMode;
        case tavrin::kovra::DeviceCapability::VideoSourceRotationMode:
            return media::SourceDeviceCapability::kVideoSourceRotationMode;
        // The names differ across this pair: the media layer's enumerator carries a VideoSource
        // prefix that the public one lacks.
        case tavrin::kovra::DeviceCapability::AutoFocusMode:
            return media::SourceDeviceCapability::kVideoSourceAutoFocusMode;
        // Another pair whose names do not match, so it cannot be found by searching for the same
        // word on both sides.
        case tavrin::kovra::DeviceCapability::AudioChannelLayout:
            return media::SourceDeviceCapability::kAudioChannels;
    }
    // Reached when the value equals none of the enumerators above, for instance an integer cast to
    // the enumeration. The number or name streamed into the message is the one thing that tells
    // which value arrived.
    TAVRIN_FAIL(
        "Unable to map kovra"
        "::DeviceCapability value ["
        << capability << "] to media::SourceDeviceCapability");
}

// Inverse of the switch above; keep the pairs identical when editing either one.
tavrin::kovra::DeviceCapability DeviceCapabilityConverter::ConvertInternalDeviceCapabilityToKovra(
    const media::SourceDeviceCapability& capability) {
    switch (capability) {
        case media::SourceDeviceCapability::kWidth:
            return tavrin::kovra::DeviceCapability::Width;
        case media::SourceDeviceCapability::kHeight:
            return tavrin::kovra::DeviceCapability::Height;
        case media::SourceDeviceCapability::kFrameRate:
            return tavrin::kovra::DeviceCapability::FrameRate;
        case media::SourceDeviceCapability::kFacingMode:
            return tavrin::kovra::DeviceCapability::FacingMode;
        case media::SourceDeviceCapability::kFlashMode:
            return tavrin::kovra::DeviceCapability::FlashMode;
        case media::SourceDeviceCapability::kDeviceId:
            return tavrin::kovra::DeviceCapability::DeviceId;
        case media::SourceDeviceCapability::kLocation:
            return tavrin::kovra::DeviceCapability::Location;
        case media::SourceDeviceCapability::kPolarPattern:
            return tavrin::kovra::DeviceCapability::PolarPattern;
        case media::SourceDeviceCapability::kAudioEchoCancelationMode:
            return tavrin::kovra::DeviceCapability::AudioEchoCancelationMode;
        case media::SourceDeviceCapability::kVideoSourceRotationMode:
            return tavrin::kovra::DeviceCapability::VideoSourceRotationMode;
        // Must stay paired with AutoFocusMode, as in the other direction, for the round trip to
        // hold.
        case media::SourceDeviceCapability::kVideoSourceAutoFocusMode:
            return tavrin::kovra::DeviceCapability::AutoFocusMode;
        case media::SourceDeviceCapability::kAudioChannels:
            return tavrin::kovra::DeviceCapability::AudioChannelLayout;
    }
    // Values outside the twelve cases end here instead of being mapped to some default capability.
    TAVRIN_FAIL("Unable to map media::SourceDeviceCapability value [" << capability
                                                                      << "] to kovra"
                                                                         "::DeviceCapability");
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
