#pragma once

#include "Common/Environment/ProcessUtilities.h"
#include "Media/MediaUri.h"
#include "Media/UriMediaSourceCommandLineOptions.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace media {

// Builds the programs a URI media source runs: the probe, the decoder that writes raw video and
// audio into two named pipes, and for MPEG-TS over TCP the stream reader piped into either. Each
// command comes twice: as one shell text (for logs) and as argument vectors, which are what is run,
// so that no URI, path or option text is ever read by a shell. Option texts are split into words
// as a shell would split them, without expansion. Immutable; any thread.
class UriMediaSourceFfmpegOptions final {
public:
    static constexpr const char* kStreamReaderExecutable = "MpegTsTcpStreamReaderExe";
    static constexpr const char* kStreamReaderInstallDirectory = "/usr/src/app/bin/";
    static constexpr const char* kDefaultDecoder = "ffmpeg";
    static constexpr const char* kDefaultProbe = "ffprobe";

    struct VideoInfo {
        bool enabled = false;
        uint64_t width = 0;
        uint64_t height = 0;
        uint64_t framesPerSecond = 0;
    };
    struct AudioInfo {
        bool enabled = false;
        uint8_t numberOfChannels = 0;
        uint64_t sampleRate = 0;
    };
    // A command as a log text and as the programs to start.
    struct Command {
        std::string text;
        environment::ProcessUtilities::Pipeline pipeline;
    };

    // With checkExecutables, looks for the stream reader (for "mpegtstcp" URIs), the decoder and the
    // probe, and warns about each one missing.
    UriMediaSourceFfmpegOptions(const std::shared_ptr<const UriMediaSourceCommandLineOptions::Options>& options,
                                const std::shared_ptr<logging::Logger>& logger, bool checkExecutables);

    Command GetFfprobeInputCommand() const;
    std::string GetFfprobeInputCommandLine() const { return GetFfprobeInputCommand().text; }
    Command GetFfmpegFullCommand(const VideoInfo& video, const std::string& videoPipePath, const AudioInfo& audio,
                                 const std::string& audioPipePath, bool* dontRunFfmpeg) const;
    std::string GetFfmpegFullCommandLine(const VideoInfo& video, const std::string& videoPipePath,
                                         const AudioInfo& audio, const std::string& audioPipePath,
                                         bool* dontRunFfmpeg) const {
        return GetFfmpegFullCommand(video, videoPipePath, audio, audioPipePath, dontRunFfmpeg).text;
    }
    // Empty unless the URI is an "mpegtstcp" one with a host and port.
    Command GetMpegTsTcpStreamReaderCommand() const;
    std::string GetFfmpegInputOptions(bool addDelayOptions, bool forProbe) const;
    std::string GetFfmpegInputFromUri() const;
    // The URI's text with each option not yet named in its query added to it.
    static std::string FFmpegAddTcpUdpOptionsIfNeeded(const MediaUri& uri,
                                                      const std::map<std::string, std::string>& options);

    const std::string& GetStreamReaderExecutable() const { return streamReaderExecutable_; }

private:
    bool IsUriOfType(UriType type) const { return options_->uri && options_->uri->GetType() == type; }
    // The stream reader's pipe into the program, or the program alone; then the input options and input.
    Command Head(const std::string& program, bool addDelayOptions, bool forProbe) const;

    const std::shared_ptr<const UriMediaSourceCommandLineOptions::Options> options_;
    const std::shared_ptr<logging::Logger> logger_;
    const bool checkExecutables_;
    std::string streamReaderExecutable_;
};

}  // namespace media
}  // namespace tavrin
