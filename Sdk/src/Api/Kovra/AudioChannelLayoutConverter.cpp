/*
 * Translates the public channel layout into the pipeline's channel enum, accepting mono and stereo
 * only.
 */
#include "Sdk/Api/Kovra/AudioChannelLayoutConverter.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

pipeline::audio::AudioChannels AudioChannelLayoutConverter::ConvertKovraAudioChannelLayoutToInternal(
    const tavrin::kovra::AudioChannelLayout& layout) {
    switch (layout) {
        case tavrin::kovra::AudioChannelLayout::Mono:
            return pipeline::audio::AudioChannels::kMono;
        case tavrin::kovra::AudioChannelLayout::Stereo:
            return pipeline::audio::AudioChannels::kStereo;
    }
    // Any other value fails here with the value in the message instead of falling back to a
    // layout, so a new enumerator needs its own case above.
    TAVRIN_FAIL("Unable to map tavrin::kovra::AudioChannels value [" << layout
                                                                     << "] to pipeline::audio::AudioChannels");
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
