/*
 * Declares the command line options of the URI media source and binds each one to a field of a
 * single Options object shared by the whole process. CreateOptions hands the builder pointers into
 * that object, so values parsed later land there directly, and GetOptions gives out the same
 * object as a read-only view. An initializer given to the constructor can work on the same shared
 * object. Options have to be parsed before they are read, since readers see the live object and
 * not a snapshot.
 */
#include "Media/UriMediaSourceCommandLineOptions.h"

#include "Common/Environment/CommandLineOptionsDescriptionBuilder.h"
#include "Common/Logging/BytesUtilities.h"
#include "Common/System/Checks.h"
#include "Common/Time/TimeUtilities.h"

#include <boost/lexical_cast.hpp>

namespace tavrin {
namespace media {
namespace {

using Builder = environment::CommandLineOptionsDescriptionBuilder;
using logging::BytesUtilities;
using time::TimeUtilities;

// Fills in only the name and the help text; the two remaining members of the row are left
// value-initialized.
template <typename T>
Builder::OptionInfo<T> Row(const char* name, const std::string& help) {
    return Builder::OptionInfo<T>{name, help, {}, {}};
}

// The empty test must come first, because front() on an empty string is undefined. The minus sign
// is refused by hand since lexical_cast accepts it for unsigned types and wraps: "-1" would become
// 18446744073709551615.
bool TryReadDimension(const std::string& text, uint64_t* value) {
    return !text.empty() && text.front() != '-' && boost::conversion::try_lexical_convert(text, *value);
}

}  // namespace

// Created during static initialization, so default options exist even if no instance is ever
// constructed. Code that runs in an earlier static initializer would still find a null pointer.
std::shared_ptr<UriMediaSourceCommandLineOptions::Options> UriMediaSourceCommandLineOptions::options_ =
    std::make_shared<UriMediaSourceCommandLineOptions::Options>();

// Passes the address of the shared pointer itself, so every instance works on the same static
// options.
UriMediaSourceCommandLineOptions::UriMediaSourceCommandLineOptions(const std::function<void(Options*)>& initializer) {
    ProtectedInitialize(initializer, &options_);
}

void UriMediaSourceCommandLineOptions::CreateOptions(const std::shared_ptr<Builder>& builder) const {
    // The field addresses registered below belong to the object that options_ points to now. That
    // object must live until parsing is done, and replacing it in between would send the parsed
    // values to the old one.
    Options& o = *options_;
    // Pairs the field with a reader and a writer for milliseconds, so that text is converted both
    // ways with the same unit.
    const auto milliseconds = [](const char* name, const char* help, std::chrono::milliseconds* field, Builder* b) {
        b->AddOption(Row<std::chrono::milliseconds>(name, help), TimeUtilities::TryReadMilliseconds,
                     TimeUtilities::TryWriteMilliseconds, field);
    };
    const auto megabytes = [](const char* name, const char* help, unsigned long* field, Builder* b) {
        b->AddOption(Row<unsigned long>(name, help), BytesUtilities::TryReadMegaBytes,
                     BytesUtilities::TryWriteMegaBytes, field);
    };
    // The returned section builder is used for every option below, which keeps them under one
    // heading in the help output.
    Builder& b = builder->AddSection("URI Source Options");
    // Fields of type boost::optional keep "not given" apart from a given value: without an input
    // executable, for example, the command builder falls back to its default decoder. Plain
    // strings use the empty string for that purpose. Types that need their own text format, such
    // as the URI, the dimensions and the frame rates, also pass a reader and a writer.
    b.AddOption(Row<boost::optional<std::string>>("input-executable", "Input ffmpeg executable"), &o.inputExecutable)
        .AddOption(Row<boost::optional<std::string>>("probe-executable", "Ffprobe executable"), &o.probeExecutable)
        .AddOption(Row<boost::optional<MediaUri>>("source-uri", "URI to use"), MediaUri::TryReadUri,
                   MediaUri::TryWriteUri, &o.uri)
        .AddOption(Row<std::string>("source-uri-input-options", "Input options"), &o.inputOptions)
        .AddOption(Row<boost::optional<std::string>>("source-uri-probe-input-options",
                                                     "Probe input options (if different from input options)"),
                   &o.probeInputOptions)
        .AddOption(Row<std::string>("source-uri-output-options", "Output options"), &o.outputOptions)
        .AddOption(Row<std::string>("source-uri-video-options",
                                    "Replaces all options for video track, NOTE: if used, additional options are "
                                    "ignored"),
                   &o.videoOptions)
        .AddOption(
            Row<std::string>("source-uri-video-additional-options", "Adds these options to auto detected options"),
            &o.videoAdditionalOptions)
        .AddOption(Row<std::string>("source-uri-video-mapping", "Map video tracks option"), &o.videoMapping)
        .AddOption(Row<boost::optional<pipeline::video::Dimensions>>(
                       "source-uri-video-dimensions-max",
                       "Limit each component of video dimensions (WxH). Source aspect ratio is preserved."),
                   TryReadDimensions, TryWriteDimensions, &o.videoDimensionsMax)
        .AddOption(Row<boost::optional<pipeline::FramesPerSecond>>("source-uri-video-fps", "Force video fps"),
                   pipeline::TryReadFramesPerSecond, pipeline::TryWriteFramesPerSecond, &o.videoFps)
        .AddOption(Row<boost::optional<pipeline::FramesPerSecond>>("source-uri-video-fps-max", "Limit video fps"),
                   pipeline::TryReadFramesPerSecond, pipeline::TryWriteFramesPerSecond, &o.videoFpsMax)
        .AddOption(Row<bool>("source-uri-video-fps-max-round-to-multiple",
                             "Round video fps max to max multiple of source fps. Example: if source=50fps and "
                             "max-fps=30fps, then result=25fps"),
                   &o.videoFpsMaxRoundToMultiple)
        .AddOption(Row<std::string>("source-uri-audio-options",
                                    "Replaces all options for audio track, NOTE: if used, additional options are "
                                    "ignored"),
                   &o.audioOptions)
        .AddOption(
            Row<std::string>("source-uri-audio-additional-options", "Adds these options to auto detected options"),
            &o.audioAdditionalOptions)
        .AddOption(Row<std::string>("source-uri-audio-mapping", "Map audio tracks option"), &o.audioMapping)
        .AddOption(Row<bool>("source-uri-audio-compensate-to-match-timestamp",
                             "Compensation is applied to make the samples match the audio timestamps"),
                   &o.audioCompensateToMatchTimestamp)
        .AddOption(Row<uint64_t>("source-uri-retry", "Reconnects count"), &o.retry);
    milliseconds("source-uri-preroll-delay", "Preroll delay in ms", &o.prerollDelay, &b);
    // The reader rounds this duration to whole video frames and then skips the matching span of
    // audio, so both tracks lose the same amount of time.
    milliseconds("source-uri-preroll-skip-duration", "Preroll skip duration in ms", &o.prerollSkipDuration, &b);
    milliseconds("source-uri-jitter-buffer-duration", "Jitter buffer duration in ms", &o.jitterBufferDuration, &b);
    milliseconds("source-uri-read-timeout", "Timeout in ms for reading media track data", &o.readTimeout, &b);
    // Applies to the first pipe operation of a track, where the decoder may still be connecting;
    // later ones use the ordinary read timeout.
    milliseconds("source-uri-read-timeout-for-first-frame",
                 "Timeout in ms for reading a first frame of media track data", &o.readTimeoutForFirstFrame, &b);
    // Once the tracks are further apart than this, in either direction, the reader stops both of
    // them.
    milliseconds("source-uri-maximum-drift-between-tracks",
                 "Maximum drift in ms between latest timestamp in active tracks", &o.maximumDriftBetweenTracks, &b);
    // The command is still built and logged and the pipes are still created; only the launch is
    // left out.
    b.AddOption(Row<bool>("source-uri-dont-run-ffmpeg", "Bypass the running of ffmpeg"), &o.dontRunFfmpeg);
    megabytes("source-uri-named-pipe-output-buffer-size-mb",
              "Buffer size in MB for named pipe output buffer used between this process and ffmpeg",
              &o.namedPipeOutputBufferSizeMb, &b);
    megabytes("source-uri-named-pipe-input-buffer-size-mb",
              "Buffer size in MB for named pipe input buffer used between this process and ffmpeg",
              &o.namedPipeInputBufferSizeMb, &b);
}

// Accepts any combination of values, so a rule between options has to be enforced where they are
// used.
bool UriMediaSourceCommandLineOptions::ValidateOptions(const boost::program_options::variables_map&,
                                                       std::string*) const {
    return true;
}

std::shared_ptr<const UriMediaSourceCommandLineOptions::Options> UriMediaSourceCommandLineOptions::GetOptions() const {
    // Catches a call made before the static options object has been created.
    TAVRIN_CHECK(options_ != nullptr, "Options requested prior to being initialized");
    return options_;
}

bool UriMediaSourceCommandLineOptions::TryReadDimensions(const std::string& text,
                                                         pipeline::video::Dimensions* dimensions, std::string* error) {
    // Splits at the first "x": "1280x720" gives 1280 and 720. In "1280x720x2" the rest "720x2" is
    // not a number and is refused, as is a missing side in "x720".
    const size_t separator = text.find('x');
    // Parsed into a local first, so the caller's dimensions stay untouched when either side is
    // malformed.
    pipeline::video::Dimensions read;
    if (separator == std::string::npos || !TryReadDimension(text.substr(0, separator), &read.width) ||
        !TryReadDimension(text.substr(separator + 1), &read.height)) {
        *error = "Misformatted dimensions string [" + text + "] (must be of form WxH)";
        return false;
    }
    *dimensions = read;
    return true;
}

// Writes the form that TryReadDimensions accepts, so a value survives a round trip; it has no
// failure case.
bool UriMediaSourceCommandLineOptions::TryWriteDimensions(const pipeline::video::Dimensions& dimensions,
                                                          std::string* text, std::string*) {
    *text = std::to_string(dimensions.width) + "x" + std::to_string(dimensions.height);
    return true;
}

}  // namespace media
}  // namespace tavrin
