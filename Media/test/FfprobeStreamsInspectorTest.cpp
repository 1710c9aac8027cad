/*
 * Checks how ffprobe's flat key=value output becomes lists of video and audio streams. Most cases
 * feed the inspector text built by Video and Audio, which makes broken values easy to write.
 * Another test encodes small files with ffmpeg and lets the inspector run the real ffprobe, so
 * both programs and the named encoders must be installed. Results are read from the stream lists,
 * from the flags for announced streams and from the captured log.
 */
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/ScratchDirectory.h"

#include "Common/Environment/ProcessUtilities.h"
#include "Common/Logging/Logger.h"
#include "Media/FfprobeStreamsInspector.h"
#include "Media/UriMediaSourceFfmpegOptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using pipeline::audio::AudioChannels;

// The codec_type line comes first because it announces a new stream block. Values are passed as
// text so that a case can supply one that does not parse. Rates are quoted and sizes are not, as
// in ffprobe's flat output. Mind the order: the average rate is the fourth argument and the real
// one the fifth, while the lines are written the other way round.
std::string Video(int index, const std::string& width, const std::string& height, const std::string& avg,
                  const std::string& real) {
    const std::string p = "streams_stream_" + std::to_string(index) + "_";
    return p + "codec_type=\"video\"\n" + p + "width=" + width + "\n" + p + "height=" + height + "\n" + p +
           "r_frame_rate=\"" + real + "\"\n" + p + "avg_frame_rate=\"" + avg + "\"\n";
}

// The sample rate is quoted and the channel count is not, so the inspector has to cope with both
// forms.
std::string Audio(int index, const std::string& rate, const std::string& channels) {
    const std::string p = "streams_stream_" + std::to_string(index) + "_";
    return p + "codec_type=\"audio\"\n" + p + "sample_rate=\"" + rate + "\"\n" + p + "channels=" + channels + "\n";
}

class FfprobeStreamsInspectorTest : public testing::Test {
protected:
    // Uses the constructor that takes finished output, so no process is started. The flag selects
    // r_frame_rate instead of avg_frame_rate.
    FfprobeStreamsInspector Parse(const std::string& output, bool real = false) {
        return FfprobeStreamsInspector(FfprobeStreamsInspector::Options{real}, output, logger_);
    }

    tavrin::test::CapturingLogSink log_;
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("ProbeTest", boost::none, false);
};

TEST_F(FfprobeStreamsInspectorTest, StreamsAreReadFromTheFlatOutput) {
    struct Case {
        const char* name;
        std::string output;
        bool real;
        size_t videos;
        size_t audios;
        // Kept apart from the counts because an announced stream may still be refused: a video
        // block with a bad height gives true here and 0 in videos.
        bool hasVideo;
        bool hasAudio;
        std::string warning;
    };
    // A rate of 0/0 fails although r_frame_rate is 30/1, because the average is the one asked for.
    // The height 70000 does not fit 16 bits and shows up as 0 in the warning. The literal with the
    // \xb3 byte is split because a hex escape would otherwise swallow the digits after it. The
    // subtitle's width of 9 must not leak into the audio block that follows. The text cut off
    // after 25/1 lacks its closing quote and still yields a stream.
    const std::vector<Case> cases = {
        {"video and audio", Video(0, "1280", "720", "30/1", "60/1") + Audio(1, "48000", "2"), false, 1, 1, true, true,
         ""},
        {"empty output", "", false, 0, 0, false, false, ""},
        {"zero frame rate", Video(0, "1280", "720", "0/0", "30/1"), false, 0, 0, true, false,
         "Failed to parse video info, at entry: [avg_frame_rate]"},
        {"height beyond 16 bits", Video(0, "1280", "70000", "30/1", "30/1"), false, 0, 0, true, false,
         "Invalid video info values: [Dimensions[width=1280, height=0]], [30/1]"},
        {"width with a byte that is no digit",
         Video(0,
               "\xb3"
               "20000",
               "720", "30/1", "30/1"),
         false, 0, 0, true, false, "Failed to parse video info, at entry: [width]"},
        {"no sample rate", Audio(0, "0", "2"), false, 0, 0, false, true, "Invalid audio info values: [kStereo], [0Hz]"},
        {"subtitles and noise are skipped",
         "[error] something\nstreams_stream_0_codec_type=\"subtitle\"\nstreams_stream_0_width=9\n" +
             Audio(1, "44100", "1"),
         false, 0, 1, false, true, ""},
        {"output ending inside a block",
         "streams_stream_0_codec_type=\"video\"\nstreams_stream_0_width=640\n"
         "streams_stream_0_height=480\nstreams_stream_0_avg_frame_rate=\"25/1",
         false, 1, 0, true, false, ""},
        {"a new announcement ends the block",
         Video(0, "640", "480", "25/1", "25/1") + Video(1, "320", "240", "24/1", "24/1"), false, 2, 0, true, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto inspector = Parse(c.output, c.real);
        EXPECT_EQ(inspector.GetVideoStreams().size(), c.videos);
        EXPECT_EQ(inspector.GetAudioStreams().size(), c.audios);
        EXPECT_EQ(inspector.HasVideoStream(), c.hasVideo);
        EXPECT_EQ(inspector.HasAudioStream(), c.hasAudio);
        // The loop does not empty the log between cases, so a warning counts as proof only while
        // its text differs from those of earlier cases. An empty text means that nothing is
        // checked, not that the log must be silent.
        if (!c.warning.empty()) {
            EXPECT_TRUE(log_.Contains(c.warning)) << c.warning;
        }
    }
}

TEST_F(FfprobeStreamsInspectorTest, TheOptionChoosesWhichFrameRateCounts) {
    // The two rates differ so that the choice shows: 30000/1001 is about 29.97, against 60.
    // Comparing as a rational avoids rounding.
    const std::string output = Video(0, "1280", "720", "30000/1001", "60/1") + Audio(1, "48000", "2");
    const auto average = Parse(output, false);
    // An assertion rather than an expectation, since the lines below index element 0.
    ASSERT_EQ(average.GetVideoStreams().size(), 1u);
    EXPECT_EQ(average.GetVideoStreams()[0].frameRate, boost::rational<long>(30000, 1001));
    EXPECT_EQ(average.GetVideoStreams()[0].dimensions, (pipeline::video::Dimensions{1280, 720}));
    ASSERT_EQ(average.GetAudioStreams().size(), 1u);
    EXPECT_EQ(average.GetAudioStreams()[0].channels, AudioChannels::kStereo);
    EXPECT_EQ(average.GetAudioStreams()[0].sampleRate, 48000u);
    EXPECT_EQ(Parse(output, true).GetVideoStreams()[0].frameRate, boost::rational<long>(60, 1));
}

TEST_F(FfprobeStreamsInspectorTest, FilesMadeByFfmpegAreProbedByTheRealFfprobe) {
    tavrin::test::ScratchDirectory folder;
    struct Fixture {
        const char* name;
        std::vector<std::string> encode;
        size_t videos;
        size_t audios;
    };
    // Both inputs are generated by ffmpeg's lavfi device, so no sample files are needed and the
    // expected size, rate and channel layout are known beforehand.
    const std::vector<std::string> video = {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25"};
    const std::vector<std::string> audio = {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100"};
    // Takes the first list by value, so the shared video and audio lists stay unchanged between
    // fixtures.
    auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The space and the apostrophe in the first name test that the path survives quoting on its
    // way to ffprobe.
    const std::vector<Fixture> fixtures = {
        {"both it's.mp4", join(join(video, audio), {"-c:v", "libx264", "-c:a", "aac"}), 1, 1},
        {"video.mkv", join(video, {"-c:v", "libvpx"}), 1, 0},
        {"audio.ts", join(audio, {"-c:a", "mp2"}), 0, 1},
    };
    const auto processes = std::make_shared<const environment::ProcessUtilities>();
    for (const auto& fixture : fixtures) {
        SCOPED_TRACE(fixture.name);
        const std::string path = folder.File(fixture.name);
        std::vector<std::string> command = {"ffmpeg", "-hide_banner", "-loglevel", "error"};
        // The generated sources have no end of their own, so -t 1 is what makes ffmpeg stop.
        // ffmpeg applies options to the next file named, so the codecs and the duration must stand
        // before the output path.
        command = join(join(command, fixture.encode), {"-t", "1", "-y", path});
        ASSERT_EQ(tavrin::test::ExternalProcess::Run(command).exitCode, 0);

        auto options = std::make_shared<UriMediaSourceCommandLineOptions::Options>();
        MediaUri::TryCreateMediaUri("file://" + path, &options->uri);
        const UriMediaSourceFfmpegOptions ffmpeg(options, logger_, true);
        const auto probe = ffmpeg.GetFfprobeInputCommand();
        // Reads r_frame_rate here; for a source with a constant 25 frames per second it is
        // expected to be 25/1.
        const FfprobeStreamsInspector inspector(FfprobeStreamsInspector::Options{true}, probe.text, probe.pipeline,
                                                processes, logger_);
        ASSERT_EQ(inspector.GetVideoStreams().size(), fixture.videos);
        ASSERT_EQ(inspector.GetAudioStreams().size(), fixture.audios);
        // The audio file has no video stream, so element 0 may be read only under this condition;
        // the same goes for audio below.
        if (fixture.videos != 0) {
            EXPECT_EQ(inspector.GetVideoStreams()[0].dimensions, (pipeline::video::Dimensions{320, 240}));
            EXPECT_EQ(inspector.GetVideoStreams()[0].frameRate, boost::rational<long>(25, 1));
        }
        if (fixture.audios != 0) {
            EXPECT_EQ(inspector.GetAudioStreams()[0].channels, AudioChannels::kMono);
            EXPECT_EQ(inspector.GetAudioStreams()[0].sampleRate, 44100u);
        }
    }
    // The expected text stops at the opening quote because the scratch path after it changes
    // between runs.
    EXPECT_TRUE(log_.Contains("Starting ffprobe: [ffprobe -loglevel quiet -analyzeduration 50M -i '"));
    // The separator set by s=_ gives keys such as streams_stream_0_width, the form that Video and
    // Audio imitate. The entries asked for are the ones those helpers write.
    EXPECT_TRUE(
        log_.Contains("-of flat=s=_ -show_entries "
                      "stream=codec_type,avg_frame_rate,r_frame_rate,height,width,channels,sample_rate ]"));
}

TEST_F(FfprobeStreamsInspectorTest, AProbeThatCannotStartFindsNothing) {
    // A program that does not exist must not make the constructor throw. The outcome equals that
    // of empty output: no streams and no announced kinds.
    const FfprobeStreamsInspector inspector(FfprobeStreamsInspector::Options{}, "no-such-probe -i 'x'",
                                            {{"no-such-probe", "-i", "x"}},
                                            std::make_shared<const environment::ProcessUtilities>(), logger_);
    EXPECT_FALSE(inspector.HasVideoStream());
    EXPECT_FALSE(inspector.HasAudioStream());
    EXPECT_TRUE(inspector.GetVideoStreams().empty());
}

}  // namespace
}  // namespace media
}  // namespace tavrin
