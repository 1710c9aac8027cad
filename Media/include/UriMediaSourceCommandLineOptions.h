#pragma once

#include "Common/Environment/ICommandLineOptions.h"
#include "Media/MediaUri.h"
#include "Pipeline/FramesPerSecond.h"
#include "Pipeline/Video/Dimensions.h"

#include <boost/optional.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tavrin {
namespace media {

// The "URI Source Options" group: what the ffprobe and ffmpeg processes of a URI media source run
// with, and how its reader paces, waits and retries.
class UriMediaSourceCommandLineOptions : public environment::ICommandLineOptions {
public:
    struct Options {
        boost::optional<std::string> inputExecutable;
        boost::optional<std::string> probeExecutable;
        boost::optional<MediaUri> uri;
        std::string inputOptions;
        boost::optional<std::string> probeInputOptions;
        std::string outputOptions;
        std::string videoOptions;
        std::string videoAdditionalOptions;
        std::string videoMapping;
        boost::optional<pipeline::video::Dimensions> videoDimensionsMax;
        boost::optional<pipeline::FramesPerSecond> videoFps;
        boost::optional<pipeline::FramesPerSecond> videoFpsMax;
        bool videoFpsMaxRoundToMultiple = true;
        std::string audioOptions;
        std::string audioAdditionalOptions;
        std::string audioMapping;
        bool audioCompensateToMatchTimestamp = true;
        uint64_t retry = 3;
        std::chrono::milliseconds prerollDelay{250};
        std::chrono::milliseconds prerollSkipDuration{0};
        std::chrono::milliseconds jitterBufferDuration{0};
        std::chrono::milliseconds readTimeout{60000};
        std::chrono::milliseconds readTimeoutForFirstFrame{60000};
        std::chrono::milliseconds maximumDriftBetweenTracks{60000};
        bool dontRunFfmpeg = false;
        unsigned long namedPipeOutputBufferSizeMb = 1;
        unsigned long namedPipeInputBufferSizeMb = 1;
    };

    // Makes a fresh record with the defaults the current one, then lets the initializer change it.
    explicit UriMediaSourceCommandLineOptions(const std::function<void(Options*)>& initializer = {});

    void CreateOptions(
        const std::shared_ptr<environment::CommandLineOptionsDescriptionBuilder>& builder) const override;
    // Every combination is accepted.
    bool ValidateOptions(const boost::program_options::variables_map& variables, std::string* error) const override;

    std::shared_ptr<const Options> GetOptions() const;

    // "WxH" with a lower-case x between two unsigned decimal numbers.
    static bool TryReadDimensions(const std::string& text, pipeline::video::Dimensions* dimensions, std::string* error);
    static bool TryWriteDimensions(const pipeline::video::Dimensions& dimensions, std::string* text,
                                   std::string* error);

private:
    static std::shared_ptr<Options> options_;
};

}  // namespace media
}  // namespace tavrin
