/*
 * Builds the ffprobe and ffmpeg command lines for a media URI from the configured options. Every
 * command exists in two forms that must stay in step: a text quoted for a shell, and a pipeline
 * holding the plain words of each program. Head writes the shared beginning, which is an optional
 * stream reader stage, the program, its input options and the input; the full command then adds
 * one output per enabled track. The source reader launches the word form and logs the text form,
 * so a change to one form has to be made in the other.
 */
#include "Media/UriMediaSourceFfmpegOptions.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"

#include <sstream>
#include <utility>

namespace tavrin {
namespace media {

namespace {

using environment::ProcessUtilities;
using Arguments = ProcessUtilities::Arguments;

// The text between single quotes: a quote closes them, is escaped and opens them again.
std::string InsideSingleQuotes(const std::string& text) {
    // For example it's becomes it'\''s, which the surrounding quotes turn into 'it'\''s', a single
    // shell word.
    std::string quoted;
    for (char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted;
}

// For paths that the text form puts between double quotes, where a shell reads a doubled backslash
// as one: a\b becomes a\\b. The word form takes the path unchanged.
std::string DoubledBackslashes(const std::string& path) {
    std::string escaped;
    for (char c : path) {
        escaped += c;
        if (c == '\\') {
            escaped += '\\';
        }
    }
    return escaped;
}

// Splits option text into words for the pipeline. The same text goes unsplit into the text form,
// which is how both forms carry the same arguments.
void AppendWords(Arguments* arguments, const std::string& text) {
    for (auto& word : ProcessUtilities::SplitWords(text)) {
        arguments->push_back(std::move(word));
    }
}

std::string Printed(const MediaUri& uri) {
    std::ostringstream stream;
    stream << uri;
    return stream.str();
}

// Appends one output: its mapping, its format options and its pipe.
void AppendOutput(UriMediaSourceFfmpegOptions::Command* command, const std::string& mapping,
                  const std::string& defaultMapping, const std::string& options, const std::string& automatic,
                  const std::string& pipePath) {
    // The last stage of the pipeline is the decoder, so the pipeline must not be empty here.
    auto& words = command->pipeline.back();
    const std::string& map = mapping.empty() ? defaultMapping : mapping;
    command->text += map + " ";
    AppendWords(&words, map);
    // Custom options replace the automatic ones completely. The additional options are part of the
    // automatic text, so they disappear with it.
    const std::string& format = options.empty() ? automatic : options;
    command->text += format;
    AppendWords(&words, format);
    command->text += " \"" + DoubledBackslashes(pipePath) + "\" ";
    words.push_back(pipePath);
}

}  // namespace

UriMediaSourceFfmpegOptions::UriMediaSourceFfmpegOptions(
    const std::shared_ptr<const UriMediaSourceCommandLineOptions::Options>& options,
    const std::shared_ptr<logging::Logger>& logger, bool checkExecutables)
    : options_(options), logger_(logger), checkExecutables_(checkExecutables) {
    // Only this URI type needs a separate program to fetch the stream.
    if (IsUriOfType(UriType::mpegtstcp)) {
        if (!checkExecutables_) {
            streamReaderExecutable_ = kStreamReaderExecutable;
        } else {
            // Tried in order, and the first existing one wins: the install directory, the bare
            // name, then the current directory.
            const std::string candidates[] = {std::string(kStreamReaderInstallDirectory) + kStreamReaderExecutable,
                                              kStreamReaderExecutable, std::string("./") + kStreamReaderExecutable};
            for (const auto& candidate : candidates) {
                if (ProcessUtilities::CheckIfCommandExist(candidate)) {
                    streamReaderExecutable_ = candidate;
                    break;
                }
            }
            if (streamReaderExecutable_.empty()) {
                TAVRIN_LOG(logger_, Warn) << kStreamReaderExecutable << " is not found";
            }
        }
    }
    if (checkExecutables_) {
        // A missing program is only logged, so construction goes on and the problem shows up at
        // launch.
        for (const auto& executable :
             {options_->inputExecutable.value_or(kDefaultDecoder), options_->probeExecutable.value_or(kDefaultProbe)}) {
            if (!ProcessUtilities::CheckIfCommandExist(executable)) {
                TAVRIN_LOG(logger_, Warn) << executable << " is not found";
            }
        }
    }
}

// Returns an empty command for other URI types and when host and port cannot be read. Otherwise
// the pipeline has one stage and the text ends in a space, ready for the pipe sign that Head adds.
UriMediaSourceFfmpegOptions::Command UriMediaSourceFfmpegOptions::GetMpegTsTcpStreamReaderCommand() const {
    Command command;
    if (!IsUriOfType(UriType::mpegtstcp)) {
        return command;
    }
    const auto hostAndPort = options_->uri->TryGetUriMpegTsTcpHostAndPort();
    if (!hostAndPort) {
        TAVRIN_LOG(logger_, Warn) << "GetMpegTsTcpStreamReaderCommand failed() uri: [" << *options_->uri << "]";
        return command;
    }
    const std::string port = std::to_string(hostAndPort->second);
    const std::string timeout = std::to_string(options_->readTimeout.count());
    // The host is quoted in the text but passed as it is in the words, where no shell takes part.
    // The timeout is the read timeout in milliseconds.
    command.text = streamReaderExecutable_ + " --host '" + InsideSingleQuotes(hostAndPort->first) + "' --port " + port +
                   " --timeout " + timeout + " ";
    command.pipeline.push_back(
        {streamReaderExecutable_, "--host", hostAndPort->first, "--port", port, "--timeout", timeout});
    return command;
}

// Each return value ends with a space, because Head appends "-i" directly to it.
std::string UriMediaSourceFfmpegOptions::GetFfmpegInputOptions(bool addDelayOptions, bool forProbe) const {
    std::string text = "-loglevel quiet -analyzeduration 50M ";
    const std::string& custom = forProbe ? (options_->probeInputOptions ? *options_->probeInputOptions : std::string())
                                         : options_->inputOptions;
    // Custom input options replace everything below, but the fixed options at the start stay.
    if (!custom.empty()) {
        return text + custom + " ";
    }
    // Low delay settings are wanted for decoding and not for probing, so Head receives this flag
    // from its two callers. Files are exempt, as they are not live.
    if (addDelayOptions) {
        if (!IsUriOfType(UriType::file)) {
            text += "-max_delay 200000 -fpsprobesize 1 ";
        }
        if (IsUriOfType(UriType::rtmps)) {
            text += "-rtmp_buffer 200 ";
        }
    }
    if (IsUriOfType(UriType::rtsps)) {
        text += "-rtsp_flags prefer_tcp ";
    }
    return text;
}

std::string UriMediaSourceFfmpegOptions::GetFfmpegInputFromUri() const {
    if (!options_->uri) {
        return std::string();
    }
    const MediaUri& uri = *options_->uri;
    // The option is in milliseconds, while the timeout of ffmpeg's tcp and udp protocols is in
    // microseconds: 5000 becomes "5000000".
    const std::string timeout = std::to_string(options_->readTimeout.count() * 1000);
    switch (uri.GetType()) {
        case UriType::file:
            return uri.TryGetUriFilePath().value_or(std::string());
        case UriType::udp:
            return FFmpegAddTcpUdpOptionsIfNeeded(uri, {{"timeout", timeout}, {"fifo_size", "128000"}});
        case UriType::tcp:
            return FFmpegAddTcpUdpOptionsIfNeeded(uri, {{"timeout", timeout}, {"tcp_nodelay", "1"}});
        case UriType::mpegtstcp:
            // Makes ffmpeg read standard input, which the stream reader stage in front of it
            // feeds.
            return "-";
        default:
            return Printed(uri);
    }
}

// Adds protocol options to the query of the URI. Without a query the result ends in, say,
// "?timeout=5000000&fifo_size=128000". With a query of "fifo_size=1", only "&timeout=5000000" is
// added, since a name that already occurs in the query text is left as the URI has it.
std::string UriMediaSourceFfmpegOptions::FFmpegAddTcpUdpOptionsIfNeeded(
    const MediaUri& uri, const std::map<std::string, std::string>& options) {
    // "timeout" first, then the protocol's own option.
    std::vector<std::pair<std::string, std::string>> ordered;
    // The map iterates in alphabetical order, which would put "fifo_size" and "tcp_nodelay" before
    // "timeout", so the timeout is fetched separately.
    const auto timeout = options.find("timeout");
    if (timeout != options.end()) {
        ordered.emplace_back(*timeout);
    }
    for (const auto& option : options) {
        if (option.first != "timeout") {
            ordered.emplace_back(option);
        }
    }
    std::string text = Printed(uri);
    const size_t query = text.find('?');
    if (query == std::string::npos) {
        if (ordered.empty()) {
            return text;
        }
        text += "?";
        for (const auto& option : ordered) {
            text += option.first + "=" + option.second + "&";
        }
        // Removes the last "&". At least one option was written, because an empty list has
        // returned already.
        text.pop_back();
        return text;
    }
    const std::string existing = text.substr(query + 1);
    for (const auto& option : ordered) {
        if (!option.first.empty() && existing.find(option.first) == std::string::npos) {
            text += "&" + option.first + "=" + option.second;
        }
    }
    return text;
}

UriMediaSourceFfmpegOptions::Command UriMediaSourceFfmpegOptions::Head(const std::string& program, bool addDelayOptions,
                                                                       bool forProbe) const {
    Command command;
    if (IsUriOfType(UriType::mpegtstcp)) {
        // The reader command becomes the first stage and the program below the second, matching
        // the pipe sign in the text.
        command = GetMpegTsTcpStreamReaderCommand();
        command.text += " | ";
    }
    command.text += program + " ";
    command.pipeline.push_back({program});
    // Taken after the last stage has been added, since another push_back on the pipeline could
    // invalidate the reference.
    auto& words = command.pipeline.back();
    const std::string inputOptions = GetFfmpegInputOptions(addDelayOptions, forProbe);
    const std::string input = GetFfmpegInputFromUri();
    command.text += inputOptions + "-i '" + InsideSingleQuotes(input) + "'";
    AppendWords(&words, inputOptions);
    words.push_back("-i");
    words.push_back(input);
    return command;
}

UriMediaSourceFfmpegOptions::Command UriMediaSourceFfmpegOptions::GetFfprobeInputCommand() const {
    // Probing leaves out the delay options and uses the probe's own input options.
    return Head(options_->probeExecutable.value_or(kDefaultProbe), false, true);
}

UriMediaSourceFfmpegOptions::Command UriMediaSourceFfmpegOptions::GetFfmpegFullCommand(const VideoInfo& video,
                                                                                       const std::string& videoPipePath,
                                                                                       const AudioInfo& audio,
                                                                                       const std::string& audioPipePath,
                                                                                       bool* dontRunFfmpeg) const {
    // Input options come first and output options after the input, because ffmpeg applies options
    // to the file that follows them.
    Command command = Head(options_->inputExecutable.value_or(kDefaultDecoder), true, false);
    auto& words = command.pipeline.back();
    command.text += " ";
    if (options_->outputOptions.empty()) {
        command.text += "-muxdelay 0.1";
        words.push_back("-muxdelay");
        words.push_back("0.1");
    } else {
        command.text += options_->outputOptions + " ";
        AppendWords(&words, options_->outputOptions);
    }
    command.text += " ";
    if (video.enabled) {
        // At 1280x720 and 25 frames per second this gives "-s 1280x720 -r 25/1". The reader takes
        // fixed-size yuv420p frames from the pipe, so size and pixel format must match its own
        // calculation.
        const std::string automatic = "-f rawvideo -pix_fmt yuv420p -s " + std::to_string(video.width) + "x" +
                                      std::to_string(video.height) + " -r " + std::to_string(video.framesPerSecond) +
                                      "/1 " + options_->videoAdditionalOptions;
        AppendOutput(&command, options_->videoMapping, "-map 0:v:0", options_->videoOptions, automatic, videoPipePath);
    }
    if (audio.enabled) {
        // Signed 16 bit samples take two bytes each, which is the factor the reader uses for its
        // audio frame size.
        const std::string automatic =
            "-f s16le -ac " + std::to_string(audio.numberOfChannels) + " -ar " + std::to_string(audio.sampleRate) +
            " " + (options_->audioCompensateToMatchTimestamp ? "-af aresample=async=1:first_pts=0 " : "") +
            options_->audioAdditionalOptions;
        AppendOutput(&command, options_->audioMapping, "-map 0:a:0", options_->audioOptions, automatic, audioPipePath);
    }
    // Lets ffmpeg write to the pipes, which already exist as files, without asking whether to
    // overwrite them.
    command.text += "-y";
    words.push_back("-y");
    if (dontRunFfmpeg != nullptr) {
        *dontRunFfmpeg = options_->dontRunFfmpeg;
    }
    return command;
}

}  // namespace media
}  // namespace tavrin
