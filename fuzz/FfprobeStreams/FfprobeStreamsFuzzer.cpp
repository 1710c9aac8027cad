// ffprobe's flat output describes a URI the application names, so a hostile file or stream shapes
// it: parsing must never throw, must end, and may only keep streams whose values are all set.
//
// Input: one byte whose bit 0 picks the real base frame rate, then the probe's output.
#include "Media/FfprobeStreamsInspector.h"

#include "Common/Logging/Logger.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    static const auto logger = std::make_shared<tavrin::logging::Logger>("FfprobeStreamsFuzzer", boost::none, false);
    const tavrin::media::FfprobeStreamsInspector::Options options{(data[0] & 1) != 0};
    std::string output(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        const tavrin::media::FfprobeStreamsInspector inspector(options, std::move(output), logger);
        if (!inspector.GetVideoStreams().empty() && !inspector.HasVideoStream()) {
            std::fprintf(stderr, "video streams kept without the video flag\n");
            std::abort();
        }
        if (!inspector.GetAudioStreams().empty() && !inspector.HasAudioStream()) {
            std::fprintf(stderr, "audio streams kept without the audio flag\n");
            std::abort();
        }
        for (const auto& video : inspector.GetVideoStreams()) {
            if (video.dimensions.width == 0 || video.dimensions.height == 0 || video.frameRate.numerator() == 0 ||
                video.frameRate.denominator() <= 0) {
                std::fprintf(stderr, "a video stream with an unset value was kept\n");
                std::abort();
            }
        }
        for (const auto& audio : inspector.GetAudioStreams()) {
            if (audio.channels == tavrin::pipeline::audio::AudioChannels::kNone || audio.sampleRate == 0) {
                std::fprintf(stderr, "an audio stream with an unset value was kept\n");
                std::abort();
            }
        }
    } catch (...) {
        std::fprintf(stderr, "parsing threw\n");
        std::abort();
    }
    return 0;
}
