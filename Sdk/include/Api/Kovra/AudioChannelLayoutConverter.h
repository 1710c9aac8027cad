#pragma once

#include "Sdk/Kovra/AudioChannelLayout.h"

#include "Pipeline/Audio/AudioChannels.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// Public channel layouts to the audio pipeline's channel counts.
class AudioChannelLayoutConverter {
public:
    static pipeline::audio::AudioChannels ConvertKovraAudioChannelLayoutToInternal(
        const tavrin::kovra::AudioChannelLayout& layout);
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
