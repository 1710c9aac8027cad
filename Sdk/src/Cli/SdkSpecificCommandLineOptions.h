#pragma once

#include "Cli/Mode.h"
#include "Cli/PublisherMode.h"

#include "Common/Environment/ICommandLineOptions.h"
#include "Common/System/Uri.h"
#include "Pipeline/FramesPerSecond.h"
#include "Sdk/Express/StreamSelectionStrategy.h"
#include "Sdk/Kovra/AudioChannelLayout.h"
#include "Sdk/Room/StreamType.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/optional.hpp>

namespace tavrin {
namespace sdk {
namespace cli {

// The SDK's own option group, "Generic Options": the backend, credentials and tokens, time-outs and the
// settings of one run.
class SdkSpecificCommandLineOptions : public environment::ICommandLineOptions {
public:
    struct Options {
        Options();

        tavrin::system::Uri kovraUri;
        boost::optional<tavrin::system::Uri> adminApiUri{tavrin::system::Uri()};
        boost::optional<tavrin::system::Uri> backendUri{tavrin::system::Uri()};
        std::string appName;
        boost::optional<std::string> applicationId;
        boost::optional<std::string> applicationSecret;
        boost::optional<std::string> authenticationToken;
        boost::optional<std::string> overridingAuthenticationToken;
        boost::optional<std::string> viewingStreamToken;
        boost::optional<std::string> publishingStreamToken;
        boost::optional<std::string> authenticationAndViewingToken;
        std::chrono::seconds adminApiRequestTimeout{15};
        std::chrono::seconds kovraConnectionTimeout{15};
        bool exitOnKovraDisconnect = true;
        Mode mode = Mode::PublishAndSubscribe;
        PublisherMode publisherMode = PublisherMode::Normal;
        std::string streamId;
        uint64_t pingWorkers = 1;
        std::string pingService = "capacity";
        uint64_t iterations = 1;
        boost::optional<std::chrono::seconds> publisherRunTime{std::chrono::seconds(75)};
        bool publisherRunTimePerpetual = false;
        boost::optional<std::chrono::seconds> subscriberRunTime{std::chrono::seconds(60)};
        bool subscriberRunTimePerpetual = false;
        std::chrono::seconds viewersLeftReactionDelay{30};
        std::chrono::seconds shutdownWaitTime{0};
        uint64_t subscribers = 1;
        bool enableRenderer = true;
        bool useNullRenderer = false;
        std::vector<std::string> publisherCapabilities;
        std::vector<std::string> subscriberCapabilities;
        std::vector<std::string> tags;
        bool syntheticMediaSource = false;
        boost::optional<std::string> audioDevice;
        boost::optional<tavrin::kovra::AudioChannelLayout> audioChannelLayout;
        boost::optional<std::string> videoDevice;
        boost::optional<tavrin::pipeline::FramesPerSecond> videoFrameRate;
        boost::optional<uint64_t> videoHeight;
        boost::optional<uint64_t> videoWidth;
        bool forceTurn = false;
        std::string roomId;
        std::string roomAlias;
        std::string screenName;
        std::string memberRole = "Presenter";
        tavrin::room::StreamType memberStreamType = tavrin::room::StreamType::Presentation;
        bool enableWildcardTokens = true;
        tavrin::express::StreamSelectionStrategy streamSelectionStrategy =
            tavrin::express::StreamSelectionStrategy::MostRecent;
        bool joinRoomPerpetual = false;
        boost::optional<boost::posix_time::ptime> joinRoomAt;
        bool joinAsPresenterIfPublishingConditionally = false;
        bool deferInitialMemberUpdateUntilFirstData = true;
        boost::optional<std::string> sourceMpegTsSocketAddress;
        boost::optional<uint64_t> bandwidthLimit;
    };

    static constexpr const char* kKovraUri = "kovra-uri";
    static constexpr const char* kBackendUri = "backend-uri";
    static constexpr const char* kOverridingAuthenticationToken = "edge-authentication-token";
    static constexpr const char* kAdminApiRequestTimeout = "admin-api-request-timeout";
    static constexpr const char* kKovraConnectionTimeout = "kovra-connection-timeout";
    // The backend's public endpoint, when no option names another.
    static constexpr const char* kDefaultKovraUri = "https://backend.example.com/kovra";

    explicit SdkSpecificCommandLineOptions(const std::function<void(Options*)>& initializer = {});

    void CreateOptions(
        const std::shared_ptr<environment::CommandLineOptionsDescriptionBuilder>& builder) const override;
    // A run that is perpetual has no run time. Never fails.
    bool ValidateOptions(const boost::program_options::variables_map& variables, std::string* error) const override;

    std::shared_ptr<const Options> GetOptions() const;

    static bool TryReadAudioChannelLayout(const std::string& text, tavrin::kovra::AudioChannelLayout* value,
                                          std::string* error);
    static bool TryWriteAudioChannelLayout(const tavrin::kovra::AudioChannelLayout& value, std::string* text,
                                           std::string* error);
    static bool TryReadStreamType(const std::string& text, tavrin::room::StreamType* value, std::string* error);
    static bool TryWriteStreamType(const tavrin::room::StreamType& value, std::string* text, std::string* error);
    static bool TryReadStreamSelectionStrategy(const std::string& text, tavrin::express::StreamSelectionStrategy* value,
                                               std::string* error);
    static bool TryWriteStreamSelectionStrategy(const tavrin::express::StreamSelectionStrategy& value,
                                                std::string* text, std::string* error);
    static bool TryReadDateTime(const std::string& text, boost::posix_time::ptime* value, std::string* error);
    static bool TryWriteDateTime(const boost::posix_time::ptime& value, std::string* text, std::string* error);

private:
    static std::shared_ptr<Options> options_;
};

}  // namespace cli
}  // namespace sdk
}  // namespace tavrin
