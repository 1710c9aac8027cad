#pragma once

#include "Media/Audio/IAudioConverterBuilder.h"

namespace tavrin {
namespace media {
namespace audio {

// The audio converter builder where the platform has no resampler of its own (Linux).
class NullAudioConverterBuilder final : public IAudioConverterBuilder {};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
