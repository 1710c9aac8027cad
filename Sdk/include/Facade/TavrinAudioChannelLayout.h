#pragma once

#include <cstdint>

namespace tavrin {
namespace facade {

// The channel layout of captured audio. Numbered like the core's; crosses only through
// TavrinAudioChannelLayoutConverter.
enum class TavrinAudioChannelLayout : int64_t {
    Mono = 0,
    Stereo = 1,
};

}  // namespace facade
}  // namespace tavrin
