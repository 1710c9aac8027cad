/*
 * Checks the command lines built from a media URI and its options for ffmpeg, ffprobe and the
 * MPEG-TS stream reader. A command comes in two forms: a text with shell-style quoting, and a
 * pipeline of argument lists, one per program, which is what runs. The tests compare the text
 * character by character and check that the argument lists say the same. The options are filled in
 * before the object under test is built, and warnings are read back from a captured log.
 */
#include "CommonTest/CapturingLogSink.h"

#include "Common/Environment/ProcessUtilities.h"
#include "Common/Logging/Logger.h"
#include "Media/MediaUri.h"
#include "Media/UriMediaSourceFfmpegOptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using environment::ProcessUtilities;
using Options = UriMediaSourceCommandLineOptions::Options;
using Words = std::vector<std::string>;

// The first field says whether the track exists; the others turn into "-s 640x360 -r 30/1" in the
// expected commands.
const UriMediaSourceFfmpegOptions::VideoInfo kVideo{true, 640, 360, 30};
// One channel at 48000 Hz, seen in the expected commands as "-ac 1 -ar 48000".
const UriMediaSourceFfmpegOptions::AudioInfo kAudio{true, 1, 48000};
// Value-initialized, so the track counts as absent and its mapping and pipe path stay out of the
// command.
const UriMediaSourceFfmpegOptions::VideoInfo kNoVideo{};
const UriMediaSourceFfmpegOptions::AudioInfo kNoAudio{};

class UriMediaSourceFfmpegOptionsTest : public testing::Test {
protected:
    // The change runs after the URI is set and before the object is built, so a test can override
    // any option. The final false leaves out the lookup of the executables, which the last test
    // switches on.
    UriMediaSourceFfmpegOptions Make(const std::string& uri, const std::function<void(Options*)>& change = {}) {
        auto options = std::make_shared<Options>();
        MediaUri::TryCreateMediaUri(uri, &options->uri);
        if (change) {
            change(options.get());
        }
        return UriMediaSourceFfmpegOptions(options, logger_, false);
    }

    // Declared ahead of the logger, so it exists before the logger is made and is destroyed after
    // it.
    tavrin::test::CapturingLogSink log_;
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("UriTest", boost::none, false);
};

// The expected texts are exact, doubled spaces included: an optional piece that is empty still
// leaves its separating space, as before the audio path when there are no additional audio
// options.
TEST_F(UriMediaSourceFfmpegOptionsTest, DecodeCommandsAsTextsAndAsTheArgumentsThatRun) {
    struct Case {
        const char* name;
        std::string uri;
        std::function<void(Options*)> change;
        UriMediaSourceFfmpegOptions::VideoInfo video;
        UriMediaSourceFfmpegOptions::AudioInfo audio;
        std::string text;
    };
    // The automatic input options depend on the scheme. The network inputs get a maximum delay and
    // a short frame rate probe, rtsps also the TCP preference and rtmps a buffer length, while a
    // file gets none of these.
    const std::vector<Case> cases = {
        {"rtsps, video only",
         "rtsps://example.com/live",
         {},
         kVideo,
         kNoAudio,
         "ffmpeg -loglevel quiet -analyzeduration 50M -max_delay 200000 -fpsprobesize 1 -rtsp_flags prefer_tcp "
         "-i 'rtsps://example.com/live' -muxdelay 0.1 -map 0:v:0 -f rawvideo -pix_fmt yuv420p -s 640x360 -r 30/1  "
         "\"/tmp/v\" -y"},
        {"file, both tracks",
         "file:///tmp/in.mp4",
         {},
         kVideo,
         kAudio,
         "ffmpeg -loglevel quiet -analyzeduration 50M -i '/tmp/in.mp4' -muxdelay 0.1 -map 0:v:0 -f rawvideo "
         "-pix_fmt yuv420p -s 640x360 -r 30/1  \"/tmp/v\" -map 0:a:0 -f s16le -ac 1 -ar 48000 "
         "-af aresample=async=1:first_pts=0  \"/tmp/a\" -y"},
        {"rtmps, custom input options drop every automatic one", "rtmps://example.com/app",
         [](Options* o) { o->inputOptions = "-re -rw_timeout 5000000"; }, kNoVideo, kAudio,
         "ffmpeg -loglevel quiet -analyzeduration 50M -re -rw_timeout 5000000 -i 'rtmps://example.com/app' "
         "-muxdelay 0.1 -map 0:a:0 -f s16le -ac 1 -ar 48000 -af aresample=async=1:first_pts=0  \"/tmp/a\" -y"},
        {"rtmps, automatic",
         "rtmps://example.com/app",
         {},
         kNoVideo,
         kNoAudio,
         "ffmpeg -loglevel quiet -analyzeduration 50M -max_delay 200000 -fpsprobesize 1 -rtmp_buffer 200 "
         "-i 'rtmps://example.com/app' -muxdelay 0.1 -y"},
        {"video options replace size, rate and additional options", "https://example.com/a.m3u8",
         [](Options* o) {
             // Replaces the whole automatic group of format, size and rate, so "-s" and "-r" are
             // missing from the expected text.
             o->videoOptions = "-f rawvideo -pix_fmt yuv420p";
             // Must not show up in the command: once the video options are given, the additional
             // ones are ignored.
             o->videoAdditionalOptions = "-vf 'scale=320:180'";
             o->videoMapping = "-map 0:1";
             // Takes the place of the automatic "-muxdelay 0.1".
             o->outputOptions = "-copyts";
             // Removes the aresample filter, which would otherwise stand before the additional
             // audio options.
             o->audioCompensateToMatchTimestamp = false;
             o->audioAdditionalOptions = "-sample_fmt s16";
         },
         kVideo, kAudio,
         "ffmpeg -loglevel quiet -analyzeduration 50M -max_delay 200000 -fpsprobesize 1 "
         "-i 'https://example.com/a.m3u8' -copyts  -map 0:1 -f rawvideo -pix_fmt yuv420p \"/tmp/v\" -map 0:a:0 "
         "-f s16le -ac 1 -ar 48000 -sample_fmt s16 \"/tmp/a\" -y"},
        {"udp gains timeout then fifo size",
         "udp://127.0.0.1:5000",
         {},
         kNoVideo,
         kNoAudio,
         "ffmpeg -loglevel quiet -analyzeduration 50M -max_delay 200000 -fpsprobesize 1 "
         "-i 'udp://127.0.0.1:5000?timeout=60000000&fifo_size=128000' -muxdelay 0.1 -y"},
        {"tcp keeps the query's own timeout",
         "tcp://127.0.0.1:5000?timeout=1",
         {},
         kNoVideo,
         kNoAudio,
         "ffmpeg -loglevel quiet -analyzeduration 50M -max_delay 200000 -fpsprobesize 1 "
         "-i 'tcp://127.0.0.1:5000?timeout=1&tcp_nodelay=1' -muxdelay 0.1 -y"},
        {"a quote and shell syntax in the input stay literal",
         "file:///tmp/it's $(id) `id`.mp4",
         {},
         kNoVideo,
         kNoAudio,
         "ffmpeg -loglevel quiet -analyzeduration 50M -i '/tmp/it'\\''s $(id) `id`.mp4' -muxdelay 0.1 -y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as true, so the check below proves that the call itself writes false.
        bool dontRun = true;
        // Both pipe paths are passed in every case; the track infos alone decide which of them
        // reach the command.
        const auto command = Make(c.uri, c.change).GetFfmpegFullCommand(c.video, "/tmp/v", c.audio, "/tmp/a", &dontRun);
        EXPECT_EQ(command.text, c.text);
        EXPECT_FALSE(dontRun);
        // What runs is what a shell would make of the text, without any expansion.
        ASSERT_EQ(command.pipeline.size(), 1u);
        // In the case with a quote in the file name, '/tmp/it'\''s closes the quoting, adds a
        // literal quote and opens it again. Splitting must give back one word that holds the plain
        // file name.
        EXPECT_EQ(command.pipeline.front(), ProcessUtilities::SplitWords(c.text));
    }
}

// The text doubles the backslash of the pipe path, whereas the argument list must carry the path
// unchanged and as a single argument.
TEST_F(UriMediaSourceFfmpegOptionsTest, PipePathsAreOneArgumentEachAndDoubledBackslashesInTheText) {
    const std::string hostilePipe = "/tmp/a b\\c\"$(id)`id`/video00";
    // The last argument is optional: a null pointer means that the caller does not want the flag.
    const auto command = Make("file:///tmp/in.mp4").GetFfmpegFullCommand(kVideo, hostilePipe, kNoAudio, "", nullptr);
    EXPECT_THAT(command.text, testing::HasSubstr(" \"/tmp/a b\\\\c\"$(id)`id`/video00\" -y"));
    const auto& words = command.pipeline.front();
    // The command ends with "-y", so the path is the last word but one.
    EXPECT_EQ(words[words.size() - 2], hostilePipe);
}

// Options meant for the decoder's input must not leak into the probe: setting "-re" leaves the
// ffprobe command as it was, and only the probe's own options change it.
TEST_F(UriMediaSourceFfmpegOptionsTest, ProbeCommandsUseTheirOwnInputOptionsOnly) {
    EXPECT_EQ(Make("rtsps://example.com/live").GetFfprobeInputCommandLine(),
              "ffprobe -loglevel quiet -analyzeduration 50M -rtsp_flags prefer_tcp -i 'rtsps://example.com/live'");
    EXPECT_EQ(
        Make("rtsps://example.com/live", [](Options* o) { o->inputOptions = "-re"; }).GetFfprobeInputCommandLine(),
        "ffprobe -loglevel quiet -analyzeduration 50M -rtsp_flags prefer_tcp -i 'rtsps://example.com/live'");
    const auto custom = Make("file:///tmp/in.mp4", [](Options* o) {
                            o->probeInputOptions = "-probesize 32";
                            o->probeExecutable = "/opt/ffprobe";
                        }).GetFfprobeInputCommand();
    EXPECT_EQ(custom.text, "/opt/ffprobe -loglevel quiet -analyzeduration 50M -probesize 32 -i '/tmp/in.mp4'");
    EXPECT_EQ(custom.pipeline, (ProcessUtilities::Pipeline{{"/opt/ffprobe", "-loglevel", "quiet", "-analyzeduration",
                                                            "50M", "-probesize", "32", "-i", "/tmp/in.mp4"}}));
}

// For this scheme the stream reader fetches the data and the program reads it from standard input,
// which is why its input is "-" and not the URI.
TEST_F(UriMediaSourceFfmpegOptionsTest, MpegTsOverTcpPipesTheStreamReaderIntoTheProgram) {
    const auto options = Make("mpegtstcp://example.com:7000");
    EXPECT_EQ(options.GetMpegTsTcpStreamReaderCommand().text,
              "MpegTsTcpStreamReaderExe --host 'example.com' --port 7000 --timeout 60000 ");
    const auto probe = options.GetFfprobeInputCommand();
    // The reader's text ends with a space and the separator begins with one, hence the two spaces
    // before the bar.
    EXPECT_EQ(probe.text,
              "MpegTsTcpStreamReaderExe --host 'example.com' --port 7000 --timeout 60000  | ffprobe -loglevel quiet "
              "-analyzeduration 50M -i '-'");
    // The bar is no argument; it becomes the border between the two argument lists.
    EXPECT_EQ(probe.pipeline,
              (ProcessUtilities::Pipeline{
                  {"MpegTsTcpStreamReaderExe", "--host", "example.com", "--port", "7000", "--timeout", "60000"},
                  {"ffprobe", "-loglevel", "quiet", "-analyzeduration", "50M", "-i", "-"}}));

    // Without a port there is no reader: a warning, and the program reads nothing.
    const auto portless = Make("mpegtstcp://example.com");
    EXPECT_EQ(portless.GetMpegTsTcpStreamReaderCommand().text, "");
    EXPECT_THAT(portless.GetFfprobeInputCommandLine(), testing::StartsWith(" | ffprobe "));
    // The text keeps the bar with nothing before it, but an empty stage cannot be run, so the
    // pipeline holds ffprobe alone.
    EXPECT_EQ(portless.GetFfprobeInputCommand().pipeline.size(), 1u);
    EXPECT_TRUE(log_.Contains("GetMpegTsTcpStreamReaderCommand failed() uri: [mpegtstcp://example.com]"));
}

TEST_F(UriMediaSourceFfmpegOptionsTest, QueryOptionsAreAddedUnlessTheQueryNamesThem) {
    // A std::map iterates by key, which would put fifo_size first. The expected URIs have timeout
    // first, so the order comes from the function and not from the map.
    const std::map<std::string, std::string> udp = {{"timeout", "5"}, {"fifo_size", "128000"}};
    // An option that the query already names keeps its value and its place. A query with
    // rw_timeout also counts as having a timeout, so only fifo_size is added to it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"udp://127.0.0.1:5000", "udp://127.0.0.1:5000?timeout=5&fifo_size=128000"},
        {"udp://127.0.0.1:5000?timeout=9", "udp://127.0.0.1:5000?timeout=9&fifo_size=128000"},
        {"udp://127.0.0.1:5000?rw_timeout=9", "udp://127.0.0.1:5000?rw_timeout=9&fifo_size=128000"},
        {"udp://127.0.0.1:5000?fifo_size=1&timeout=2", "udp://127.0.0.1:5000?fifo_size=1&timeout=2"},
    };
    for (const auto& c : cases) {
        boost::optional<MediaUri> uri;
        MediaUri::TryCreateMediaUri(c.first, &uri);
        EXPECT_EQ(UriMediaSourceFfmpegOptions::FFmpegAddTcpUdpOptionsIfNeeded(*uri, udp), c.second) << c.first;
    }
}

// Building with the lookup switched on only warns about a missing program; the object stays
// usable.
TEST_F(UriMediaSourceFfmpegOptionsTest, MissingExecutablesAreWarnedAboutAndTheCommandsStillBuilt) {
    auto options = std::make_shared<Options>();
    MediaUri::TryCreateMediaUri("mpegtstcp://example.com:7000", &options->uri);
    options->inputExecutable = "no-such-decoder-of-tavrin";
    // A POSIX shell that is present wherever these tests run, so no warning may name it.
    options->probeExecutable = "sh";
    const UriMediaSourceFfmpegOptions checked(options, logger_, true);
    EXPECT_TRUE(log_.Contains("MpegTsTcpStreamReaderExe is not found"));
    EXPECT_TRUE(log_.Contains("no-such-decoder-of-tavrin is not found"));
    EXPECT_FALSE(log_.Contains("sh is not found"));
    // The name of the missing reader is left out of the text, which therefore starts with the
    // space before its first argument.
    EXPECT_THAT(checked.GetMpegTsTcpStreamReaderCommand().text, testing::StartsWith(" --host 'example.com'"));
}

}  // namespace
}  // namespace media
}  // namespace tavrin
