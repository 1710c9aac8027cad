/*
 * Checks the reading and writing of 16-bit PCM wave files against ffmpeg as an independent
 * reference. A generated tone is read by the class and by ffmpeg and the samples compared; the
 * same samples are then written by the class and decoded by ffmpeg. Files of another format or
 * content, and a missing file, must be refused. The ffmpeg and ffprobe programs have to be
 * available to run.
 */
#include "Platform/AudioToolbox/WaveFile.h"

#include "CommonTest/ExternalProcess.h"
#include "CommonTest/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace platform {
namespace audiotoolbox {
namespace {

using tavrin::test::ExternalProcess;

// Reinterprets ffmpeg's s16le bytes in host order, so the comparison needs a little-endian
// machine. An odd last byte would be dropped by the division.
std::vector<int16_t> RawSamples(const std::string& raw) {
    std::vector<int16_t> samples(raw.size() / 2);
    std::memcpy(samples.data(), raw.data(), samples.size() * 2);
    return samples;
}

TEST(WaveFileTest, ReadsWhatFfmpegWritesAndWritesWhatFfmpegReads) {
    tavrin::test::ScratchDirectory scratch("wave");
    const std::string made = scratch.File("tone.wav");
    // Half a second at 44100 Hz is 22050 frames, or 44100 interleaved samples for the two
    // channels.
    ASSERT_EQ(ExternalProcess::Run({"ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i",
                                    "sine=frequency=440:sample_rate=44100:duration=0.5", "-ac", "2", "-c:a",
                                    "pcm_s16le", made})
                  .exitCode,
              0);
    const auto decoded = ExternalProcess::Run({"ffmpeg", "-loglevel", "error", "-i", made, "-f", "s16le", "-"});
    ASSERT_EQ(decoded.exitCode, 0);
    std::vector<int16_t> samples;
    uint32_t channels = 0;
    uint32_t rate = 0;
    ASSERT_TRUE(WaveFile::Read(made, &samples, &channels, &rate));
    EXPECT_EQ(channels, 2u);
    EXPECT_EQ(rate, 44100u);
    EXPECT_EQ(samples, RawSamples(decoded.output));

    const std::string written = scratch.File("written.wav");
    ASSERT_TRUE(WaveFile::Write(written, samples, 2, 44100));
    const auto probe = ExternalProcess::Run({"ffprobe", "-v", "error", "-show_entries",
                                             "stream=codec_name,channels,sample_rate", "-of", "csv=p=0", written});
    ASSERT_EQ(probe.exitCode, 0) << probe.errors;
    // ffprobe prints the fields in its own order, with the rate before the channel count, whatever
    // order the request names them in.
    EXPECT_EQ(probe.output, "pcm_s16le,44100,2\n");
    const auto back = ExternalProcess::Run({"ffmpeg", "-loglevel", "error", "-i", written, "-f", "s16le", "-"});
    ASSERT_EQ(back.exitCode, 0);
    EXPECT_EQ(RawSamples(back.output), samples);
}

TEST(WaveFileTest, RefusesFilesThatAreNo16BitPcm) {
    tavrin::test::ScratchDirectory scratch("wave");
    const std::string floats = scratch.File("float.wav");
    // A well-formed wave file whose samples are 32-bit floats, so the refusal must come from the
    // sample format.
    ASSERT_EQ(ExternalProcess::Run({"ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i",
                                    "sine=frequency=440:sample_rate=8000:duration=0.1", "-c:a", "pcm_f32le", floats})
                  .exitCode,
              0);
    std::vector<int16_t> samples;
    uint32_t channels = 0;
    uint32_t rate = 0;
    EXPECT_FALSE(WaveFile::Read(floats, &samples, &channels, &rate));
    // RIFF and WAVE stand at their proper offsets, 0 and 8, but the data ends right after the four
    // letters of a chunk name, with no chunk size.
    EXPECT_FALSE(WaveFile::Read(scratch.WriteFile("text.wav", "RIFF....WAVEjunk"), &samples, &channels, &rate));
    EXPECT_FALSE(WaveFile::Read(scratch.File("missing.wav"), &samples, &channels, &rate));
}

}  // namespace
}  // namespace audiotoolbox
}  // namespace platform
}  // namespace media
}  // namespace tavrin
