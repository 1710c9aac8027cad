#include "Cli/SdkSpecificCommandLineOptions.h"

#include "Cli/StreamSelectionStrategyHelper.h"
#include "Cli/StreamTypeLexicalConverter.h"
#include "Sdk/Api/Kovra/AudioChannelLayoutLexicalConverter.h"

#include "Common/Environment/CommandLineOptionsDescriptionBuilder.h"
#include "Common/Environment/RunTimeInformationProvider.h"
#include "Common/Logging/LoggingUtilities.h"
#include "Common/Logging/TimeLogging.h"
#include "Common/System/Checks.h"
#include "Common/Time/TimeUtilities.h"

#include <sstream>

namespace tavrin {
namespace sdk {
namespace cli {
namespace {

using Builder = environment::CommandLineOptionsDescriptionBuilder;
using time::TimeUtilities;

template <typename T>
Builder::OptionInfo<T> Row(const char* name, const std::string& help) {
    return Builder::OptionInfo<T>{name, help, {}, {}};
}

// A flag that takes true when named without a value.
Builder::OptionInfo<bool> Flag(const char* name, const std::string& help) {
    return Builder::OptionInfo<bool>{name, help, true, {}};
}

template <typename T>
std::string ListedValues(const char* caption, const std::vector<T>& values) {
    std::ostringstream text;
    text << caption;
    for (size_t i = 0; i < values.size(); ++i) {
        text << (i == 0 ? "" : ", ") << values[i];
    }
    return text.str();
}

}  // namespace

std::shared_ptr<SdkSpecificCommandLineOptions::Options> SdkSpecificCommandLineOptions::options_ =
    std::make_shared<SdkSpecificCommandLineOptions::Options>();

SdkSpecificCommandLineOptions::Options::Options()
    : kovraUri(kDefaultKovraUri), appName(environment::RunTimeInformationProvider::GetNameOfExecutable(false)) {}

SdkSpecificCommandLineOptions::SdkSpecificCommandLineOptions(const std::function<void(Options*)>& initializer) {
    ProtectedInitialize(initializer, &options_);
}

void SdkSpecificCommandLineOptions::CreateOptions(const std::shared_ptr<Builder>& builder) const {
    Options& o = *options_;
    const auto seconds = [](const char* name, const char* help, std::chrono::seconds* field, Builder* b) {
        b->AddOption(Row<std::chrono::seconds>(name, help), TimeUtilities::TryReadSeconds,
                     TimeUtilities::TryWriteSeconds, field);
    };
    const auto optionalSeconds = [](const char* name, const char* help, boost::optional<std::chrono::seconds>* field,
                                    Builder* b) {
        b->AddOption(Row<boost::optional<std::chrono::seconds>>(name, help), TimeUtilities::TryReadSeconds,
                     TimeUtilities::TryWriteSeconds, field);
    };
    Builder& b = builder->AddSection("Generic Options");
    b.AddOption(Row<tavrin::system::Uri>(kKovraUri, "The Kovra uri to connect to"), &o.kovraUri)
        .AddOption(Row<boost::optional<tavrin::system::Uri>>("admin-api-uri", "The Admin API uri"), &o.adminApiUri)
        .AddOption(Row<boost::optional<tavrin::system::Uri>>(kBackendUri,
                                                             "A Backend uri (no application id or secret required)"),
                   &o.backendUri)
        .AddOption(Row<std::string>("app-name", "The app name (used for logging purposes)"), &o.appName)
        .AddOption(Row<boost::optional<std::string>>("application-id", "The application ID"), &o.applicationId)
        .AddOption(Row<boost::optional<std::string>>("application-secret", "The application secret"),
                   &o.applicationSecret)
        .AddOption(Row<boost::optional<std::string>>("authentication-token", "Authentication token"),
                   &o.authenticationToken)
        .AddOption(Row<boost::optional<std::string>>(kOverridingAuthenticationToken,
                                                     "Edge authentication token. Will only be used for auth "
                                                     "requests. Overrides regular authentication token (if also "
                                                     "provided)."),
                   &o.overridingAuthenticationToken)
        .AddOption(Row<boost::optional<std::string>>(
                       "edge-stream-token", "Edge token for viewing. Will only be used for viewing stream requests."),
                   &o.viewingStreamToken)
        .AddOption(
            Row<boost::optional<std::string>>(
                "edge-publish-token", "Edge token for publishing. Will only be used for publishing stream requests."),
            &o.publishingStreamToken)
        .AddOption(Row<boost::optional<std::string>>("edge-token",
                                                     "Edge token. Will be used for auth and viewing stream requests."),
                   &o.authenticationAndViewingToken);
    seconds(kAdminApiRequestTimeout, "Timeout in seconds for Admin API requests (e.g. to obtain auth or stream tokens)",
            &o.adminApiRequestTimeout, &b);
    seconds(kKovraConnectionTimeout, "Timeout in seconds to connect to Kovra websocket", &o.kovraConnectionTimeout, &b);
    b.AddOption(Flag("exit-on-kovra-disconnect",
                     "Ensures process exits immediately if Kovra disconnects (e.g. due to a networking issue)"),
                &o.exitOnKovraDisconnect)
        .AddOption(Row<Mode>("mode", ListedValues("Working mode can be one of: ", AllModes())), &o.mode)
        .AddOption(
            Row<PublisherMode>("publisher-mode", ListedValues("Publisher mode can be one of: ", AllPublisherModes())),
            &o.publisherMode)
        .AddOption(Row<std::string>("stream-id", "Stream ID to subscribe on"), &o.streamId)
        .AddOption(Row<uint64_t>("ping-workers", "Number of ping workers, in ping mode"), &o.pingWorkers)
        .AddOption(Row<std::string>("ping-service", "Service to ping"), &o.pingService)
        .AddOption(Row<uint64_t>("iterations", "Number of times to run the selected operation"), &o.iterations);
    optionalSeconds("publisher-run-time", "Publisher run time in seconds", &o.publisherRunTime, &b);
    b.AddOption(Flag("publisher-run-time-perpetual", "Publisher will run perpetually"), &o.publisherRunTimePerpetual);
    optionalSeconds("subscriber-run-time", "Subscriber run time in seconds", &o.subscriberRunTime, &b);
    b.AddOption(Flag("subscriber-run-time-perpetual", "Subscriber will run perpetually"),
                &o.subscriberRunTimePerpetual);
    seconds("viewers-left-reaction-delay", "Reaction delay in seconds for event when all viewers left",
            &o.viewersLeftReactionDelay, &b);
    seconds("shutdown-wait-time", "Shutdown wait time in seconds", &o.shutdownWaitTime, &b);
    b.AddOption(Row<uint64_t>("subscribers", "Number of subscribers to run"), &o.subscribers)
        .AddOption(Flag("enable-renderer", "Enable Renderer"), &o.enableRenderer)
        .AddOption(Flag("use-null-renderer", "Use null renderer device, stream will not be decoded"),
                   &o.useNullRenderer)
        .AddOption(Row<std::vector<std::string>>("publisher-capability",
                                                 "Capabilities applying to publishers: archive, streaming, premium"),
                   &o.publisherCapabilities)
        .AddOption(
            Row<std::vector<std::string>>("subscriber-capability", "Capabilities applying to subscribers: streaming"),
            &o.subscriberCapabilities)
        .AddOption(Row<std::vector<std::string>>("tag", "Tags applying to published streams"), &o.tags)
        .AddOption(Flag("synthetic-media-source", "Enable synthetic media source (true/false)"),
                   &o.syntheticMediaSource)
        .AddOption(Row<boost::optional<std::string>>("audio-device", "Audio device for GUM (index or part of name)"),
                   &o.audioDevice)
        .AddOption(Row<boost::optional<tavrin::kovra::AudioChannelLayout>>("audio-channel-layout",
                                                                           "Audio channel layout (e.g. mono, stereo)"),
                   TryReadAudioChannelLayout, TryWriteAudioChannelLayout, &o.audioChannelLayout)
        .AddOption(Row<boost::optional<std::string>>("video-device", "Video device for GUM (index or part of name)"),
                   &o.videoDevice)
        .AddOption(Row<boost::optional<pipeline::FramesPerSecond>>(
                       "video-fps", "Desired GUM video device frame rate in frames/second"),
                   pipeline::TryReadFramesPerSecond, pipeline::TryWriteFramesPerSecond, &o.videoFrameRate)
        .AddOption(Row<boost::optional<uint64_t>>("video-height", "Desired GUM video device height in pixels"),
                   &o.videoHeight)
        .AddOption(Row<boost::optional<uint64_t>>("video-width", "Desired GUM video device width in pixels"),
                   &o.videoWidth)
        .AddOption(Flag("force-turn", "Force traffic through TURN (true/false)"), &o.forceTurn)
        .AddOption(Row<std::string>("room-id", "Join or publish to the specified room/channel with ID"), &o.roomId)
        .AddOption(Row<std::string>("room-alias",
                                    "Join or publish to the specified room/channel with alias (when publishing, then "
                                    "this room will be created automatically as a channel)"),
                   &o.roomAlias)
        .AddOption(Row<std::string>("screen-name", "Screen name to be used when joining a room"), &o.screenName)
        .AddOption(Row<std::string>("member-role", "Member role to assume when joining a room, e.g. \"Presenter\""),
                   &o.memberRole)
        .AddOption(
            Row<tavrin::room::StreamType>("member-stream-type",
                                          "Stream type to use when joining a room, e.g. \"Presentation\" or \"User\""),
            TryReadStreamType, TryWriteStreamType, &o.memberStreamType)
        .AddOption(Row<bool>("enable-wildcard-tokens", "Enable Wildcard Tokens when publishing to a room"),
                   &o.enableWildcardTokens)
        .AddOption(Row<tavrin::express::StreamSelectionStrategy>(
                       "stream-selection-strategy", "Selection strategy used by viewers subscribing to a channel."),
                   TryReadStreamSelectionStrategy, TryWriteStreamSelectionStrategy, &o.streamSelectionStrategy)
        .AddOption(Flag("join-room-perpetual", "Stay in room perpetually, even after stream has ended (true/false)"),
                   &o.joinRoomPerpetual)
        .AddOption(Row<boost::optional<boost::posix_time::ptime>>(
                       "join-room-at", "Time at which to join room (e.g. \"2020-Dec-31 23:59:30\")"),
                   TryReadDateTime, TryWriteDateTime, &o.joinRoomAt)
        .AddOption(Flag("join-as-presenter-if-publishing-conditionally",
                        "Join room as presenter instead of audience if publish mode is 'OnlyWhenViewersOnline' or "
                        "'OnlyWhenViewersOnlineWithoutStoppingDevice' (true/false)"),
                   &o.joinAsPresenterIfPublishingConditionally)
        .AddOption(Flag("defer-initial-member-update-until-first-data",
                        "Defer initial member update until source has produced a first frame of audio or video data "
                        "(true/false)"),
                   &o.deferInitialMemberUpdateUntilFirstData)
        .AddOption(Row<boost::optional<std::string>>("source-mpegts-socket-address",
                                                     "The multicast address group to connect to"),
                   &o.sourceMpegTsSocketAddress)
        .AddOption(Row<boost::optional<uint64_t>>("bandwidth-limit", "Subscriber bandwidth limit in bits per second"),
                   &o.bandwidthLimit);
}

bool SdkSpecificCommandLineOptions::ValidateOptions(const boost::program_options::variables_map&, std::string*) const {
    if (options_->publisherRunTimePerpetual) {
        options_->publisherRunTime = boost::none;
    }
    if (options_->subscriberRunTimePerpetual) {
        options_->subscriberRunTime = boost::none;
    }
    return true;
}

std::shared_ptr<const SdkSpecificCommandLineOptions::Options> SdkSpecificCommandLineOptions::GetOptions() const {
    TAVRIN_CHECK(options_ != nullptr, "Options requested prior to being initialized");
    return options_;
}

bool SdkSpecificCommandLineOptions::TryReadAudioChannelLayout(const std::string& text,
                                                              tavrin::kovra::AudioChannelLayout* value,
                                                              std::string* error) {
    if (api::kovra::AudioChannelLayoutLexicalConverter::TryFromString(text, value)) {
        return true;
    }
    *error = "Unable to map audio channel layout [" + text + "] to an enum value";
    return false;
}

bool SdkSpecificCommandLineOptions::TryWriteAudioChannelLayout(const tavrin::kovra::AudioChannelLayout& value,
                                                               std::string* text, std::string* error) {
    std::string written;
    if (!api::kovra::AudioChannelLayoutLexicalConverter::TryToString(value, &written) || written.empty()) {
        *error =
            logging::LoggingUtilities::ToString("Unknown audio channel layout [", static_cast<int32_t>(value), "]");
        return false;
    }
    *text = written;
    return true;
}

bool SdkSpecificCommandLineOptions::TryReadStreamType(const std::string& text, tavrin::room::StreamType* value,
                                                      std::string* error) {
    if (sdk::cli::StreamTypeLexicalConverter::TryFromString(text, value)) {
        return true;
    }
    *error = "Unable to map stream type [" + text + "] to an enum value";
    return false;
}

bool SdkSpecificCommandLineOptions::TryWriteStreamType(const tavrin::room::StreamType& value, std::string* text,
                                                       std::string* error) {
    static const char* const kTexts[] = {"user", "presentation", "audio"};
    const auto index = static_cast<int32_t>(value);
    if (index < 0 || index > 2) {
        *error = logging::LoggingUtilities::ToString("Unknown stream type [", index, "]");
        return false;
    }
    *text = kTexts[index];
    return true;
}

bool SdkSpecificCommandLineOptions::TryReadStreamSelectionStrategy(const std::string& text,
                                                                   tavrin::express::StreamSelectionStrategy* value,
                                                                   std::string* error) {
    if (sdk::cli::StreamSelectionStrategyHelper::TryFromString(text, value)) {
        return true;
    }
    *error = "Unable to map stream selection strategy [" + text + "] to an enum value";
    return false;
}

bool SdkSpecificCommandLineOptions::TryWriteStreamSelectionStrategy(
    const tavrin::express::StreamSelectionStrategy& value, std::string* text, std::string* error) {
    switch (value) {
        case tavrin::express::StreamSelectionStrategy::HighAvailability:
            *text = "highavailability";
            return true;
        case tavrin::express::StreamSelectionStrategy::MostRecent:
            *text = "mostrecent";
            return true;
    }
    *error = logging::LoggingUtilities::ToString("Unknown stream selection strategy [", value, "]");
    return false;
}

bool SdkSpecificCommandLineOptions::TryReadDateTime(const std::string& text, boost::posix_time::ptime* value,
                                                    std::string* error) {
    const boost::posix_time::ptime parsed = TimeUtilities::ParseFromStringToUniversalPosixTime(text);
    if (parsed.is_not_a_date_time()) {
        *error = "Misformatted date-time [" + text + "]";
        return false;
    }
    *value = parsed;
    return true;
}

bool SdkSpecificCommandLineOptions::TryWriteDateTime(const boost::posix_time::ptime& value, std::string* text,
                                                     std::string*) {
    std::ostringstream stream;
    logging::TimeLogging::DateTimeToStreamInZuluFormat(&stream, value);
    *text = stream.str();
    return true;
}

}  // namespace cli
}  // namespace sdk
}  // namespace tavrin
