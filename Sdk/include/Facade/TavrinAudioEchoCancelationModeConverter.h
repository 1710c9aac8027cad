#pragma once

#include "Sdk/Facade/TavrinAudioEchoCancelationMode.h"

#include "Sdk/Kovra/AudioEchoCancelationMode.h"

namespace tavrin {
namespace facade {

// Between TavrinAudioEchoCancelationMode and the core's value of the same number; any other number throws
// TavrinException.
class TavrinAudioEchoCancelationModeConverter {
public:
    TavrinAudioEchoCancelationModeConverter() = delete;

    static tavrin::kovra::AudioEchoCancelationMode fromObjCEnum(TavrinAudioEchoCancelationMode value);
    static TavrinAudioEchoCancelationMode fromCppEnum(tavrin::kovra::AudioEchoCancelationMode value);
};

}  // namespace facade
}  // namespace tavrin
