#pragma once

#include "Pipeline/Audio/AudioChannels.h"

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace pipeline {
namespace audio {

// What only an audio payload carries: its layout and sample count.
struct AudioPayloadInfo {
    AudioChannels channels = AudioChannels::kNone;
    uint64_t sampleRate = 0;
    uint64_t samples = 0;
};

inline std::ostream& operator<<(std::ostream& stream, const AudioPayloadInfo& info) {
    return stream << "AudioPayloadInfo[Channels=" << info.channels << ", Sample Rate=" << info.sampleRate
                  << ", Samples=" << info.samples << "]";
}

}  // namespace audio
}  // namespace pipeline
}  // namespace tavrin
