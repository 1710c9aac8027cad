#pragma once

#include "CommonTest/ExternalProcess.h"
#include "CommonTest/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {
namespace test {

// Two MPEG-TS chunks of 1 s of H.264 video (25 frames/s, no B-frames) and AAC audio made by ffmpeg: the
// first starts at media time 10 s, the second at 0 s, so time stamps jump back between them.
class TsChunkFiles {
public:
    static constexpr int kFramesPerChunk = 25;
    static constexpr const char* kFirst = "chunk-0.ts";
    static constexpr const char* kSecond = "chunk-1.ts";

    // Key frames every keyFrameInterval frames, from each chunk's first.
    explicit TsChunkFiles(int keyFrameInterval = kFramesPerChunk)
        : keyFrameInterval_(std::to_string(keyFrameInterval)) {
        Make(kFirst, "10");
        Make(kSecond, "0");
    }

    std::string File(const std::string& name) const { return directory_.File(name); }
    size_t SizeOf(const std::string& name) const { return directory_.ReadFile(name).size(); }

    // One such chunk at the path: 1 s of video and audio from the given media time on. Each source lasts
    // 1 s, so both streams cover the chunk (a frame limit would cut the audio short).
    static tavrin::test::ExternalProcess::Result MakeChunk(const std::string& path, const std::string& offsetSeconds,
                                                           const std::string& keyFrameInterval) {
        return tavrin::test::ExternalProcess::Run({"ffmpeg",
                                                   "-hide_banner",
                                                   "-loglevel",
                                                   "error",
                                                   "-y",
                                                   "-f",
                                                   "lavfi",
                                                   "-i",
                                                   "testsrc=size=160x120:rate=25:duration=1",
                                                   "-f",
                                                   "lavfi",
                                                   "-i",
                                                   "sine=frequency=1000:sample_rate=48000:duration=1",
                                                   "-c:v",
                                                   "libx264",
                                                   "-bf",
                                                   "0",
                                                   "-g",
                                                   keyFrameInterval,
                                                   "-sc_threshold",
                                                   "0",
                                                   "-pix_fmt",
                                                   "yuv420p",
                                                   "-c:a",
                                                   "aac",
                                                   "-ac",
                                                   "1",
                                                   "-muxdelay",
                                                   "0",
                                                   "-muxpreload",
                                                   "0",
                                                   "-output_ts_offset",
                                                   offsetSeconds,
                                                   "-f",
                                                   "mpegts",
                                                   path});
    }

private:
    void Make(const std::string& name, const std::string& offsetSeconds) {
        const auto result = MakeChunk(directory_.File(name), offsetSeconds, keyFrameInterval_);
        ASSERT_EQ(result.exitCode, 0) << result.errors;
    }

    const std::string keyFrameInterval_;
    tavrin::test::ScratchDirectory directory_{"ts-chunks"};
};

}  // namespace test
}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
