/*
 * Gathers the settings for publishing a source given by its URI into one shared, read-only
 * PublishRemoteOptions, which KovraExpress::PublishRemote takes and the room and channel
 * publishing builders accept.
 */
#pragma once

#include "Sdk/Express/PublishRemoteOptions.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace express {

// Describes a publication of a remote source; serves one build. Every operation but the build returns the
// builder.
class PublishRemoteOptionsBuilder {
public:
    virtual ~PublishRemoteOptionsBuilder() = default;

    virtual PublishRemoteOptionsBuilder& WithCapabilities(const std::vector<std::string>& capabilities) = 0;
    virtual PublishRemoteOptionsBuilder& WithStreamUri(const std::string& streamUri) = 0;
    virtual PublishRemoteOptionsBuilder& WithConnectOptions(const std::vector<std::string>& connectOptions) = 0;
    virtual PublishRemoteOptionsBuilder& WithTags(const std::vector<std::string>& tags) = 0;
    // Coarser units convert implicitly, so std::chrono::seconds(2) arrives as 2000 ms; finer ones
    // such as microseconds need an explicit duration_cast.
    virtual PublishRemoteOptionsBuilder& WithPrerollSkipDuration(const std::chrono::milliseconds& duration) = 0;
    // The rate is a double, so fractional values such as 29.97 can be given.
    virtual PublishRemoteOptionsBuilder& WithMaximumFrameRateConstraint(double framesPerSecond) = 0;
    virtual PublishRemoteOptionsBuilder& WithExactFrameRateConstraint(double framesPerSecond) = 0;
    virtual PublishRemoteOptionsBuilder& WithStreamToken(const std::string& streamToken) = 0;
    virtual PublishRemoteOptionsBuilder& WithDetachedPublisher() = 0;
    virtual std::shared_ptr<const PublishRemoteOptions> BuildPublishRemoteOptions() = 0;
};

}  // namespace express
}  // namespace tavrin
