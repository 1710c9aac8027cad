#pragma once

#include "Sdk/Facade/TavrinAudioChannelLayout.h"

#include "Sdk/Kovra/AudioChannelLayout.h"

namespace tavrin {
namespace facade {

// Between TavrinAudioChannelLayout and the core's value of the same number; any other number throws TavrinException.
class TavrinAudioChannelLayoutConverter {
public:
    TavrinAudioChannelLayoutConverter() = delete;

    static tavrin::kovra::AudioChannelLayout fromObjCEnum(TavrinAudioChannelLayout value);
    static TavrinAudioChannelLayout fromCppEnum(tavrin::kovra::AudioChannelLayout value);
};

}  // namespace facade
}  // namespace tavrin
