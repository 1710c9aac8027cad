/*
 * Translates the echo cancelation mode between the public and core enums. Numbers 0 to 2 are cast
 * unchanged, which relies on both enums using the same order; others go to FailFormatted with a
 * message that says which side the value came from.
 */
#include "Sdk/Facade/TavrinAudioEchoCancelationModeConverter.h"

#include "Facade/TavrinEnumConversionFailure.h"

#include <cstdint>

namespace tavrin {
namespace facade {

tavrin::kovra::AudioEchoCancelationMode TavrinAudioEchoCancelationModeConverter::fromObjCEnum(
    TavrinAudioEchoCancelationMode value) {
    if (static_cast<uint64_t>(value) < 3u) {
        return static_cast<tavrin::kovra::AudioEchoCancelationMode>(value);
    }
    // Each cast matches its format: a long for %ld here and an int for %d in fromCppEnum. Change
    // the two together.
    TavrinEnumConversionFailure::FailFormatted("Unable to convert Obj-C TavrinAudioEchoCancelationMode [%ld]",
                                               static_cast<long>(value), __FILE__, __LINE__);
}

TavrinAudioEchoCancelationMode TavrinAudioEchoCancelationModeConverter::fromCppEnum(
    tavrin::kovra::AudioEchoCancelationMode value) {
    if (static_cast<uint32_t>(value) < 3u) {
        return static_cast<TavrinAudioEchoCancelationMode>(value);
    }
    TavrinEnumConversionFailure::FailFormatted("Unable to convert C++ AudioEchoCancelationMode [%d]",
                                               static_cast<int>(value), __FILE__, __LINE__);
}

}  // namespace facade
}  // namespace tavrin
