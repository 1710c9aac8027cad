/*
 * Declares the builder that turns chained calls into a read-only record of remote publish options.
 * The setters return this concrete class, so a chain keeps its type until the build call, which
 * returns the public interface.
 */
#pragma once

#include "Api/Express/PublishRemoteOptions.h"
#include "Sdk/Express/PublishRemoteOptionsBuilder.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// Starts empty or from existing options; serves one build.
class PublishRemoteOptionsBuilder final : public tavrin::express::PublishRemoteOptionsBuilder {
public:
    // Leaves every optional unset, the lists empty and the publisher not detached.
    PublishRemoteOptionsBuilder() = default;
    // Throws TavrinException unless the options are the SDK's own.
    explicit PublishRemoteOptionsBuilder(const std::shared_ptr<const tavrin::express::PublishRemoteOptions>& options);

    PublishRemoteOptionsBuilder& WithCapabilities(const std::vector<std::string>& capabilities) override;
    PublishRemoteOptionsBuilder& WithStreamUri(const std::string& streamUri) override;
    PublishRemoteOptionsBuilder& WithConnectOptions(const std::vector<std::string>& connectOptions) override;
    PublishRemoteOptionsBuilder& WithTags(const std::vector<std::string>& tags) override;
    PublishRemoteOptionsBuilder& WithPrerollSkipDuration(const std::chrono::milliseconds& duration) override;
    PublishRemoteOptionsBuilder& WithMaximumFrameRateConstraint(double framesPerSecond) override;
    PublishRemoteOptionsBuilder& WithExactFrameRateConstraint(double framesPerSecond) override;
    PublishRemoteOptionsBuilder& WithStreamToken(const std::string& streamToken) override;
    // Can only switch the flag on; a builder started from detached options has no setter to undo
    // it.
    PublishRemoteOptionsBuilder& WithDetachedPublisher() override;
    std::shared_ptr<const tavrin::express::PublishRemoteOptions> BuildPublishRemoteOptions() override;

private:
    // Held by value, with no pointers among its fields, so changes here cannot reach the options
    // it was copied from.
    PublishRemoteOptions values_;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
