/*
 * Gathers the settings for publishing local media into one shared, read-only PublishOptions.
 * KovraExpress::Publish takes that object, and the room and channel publishing builders accept it
 * too, so it has to be built before theirs. Monitor settings likewise come in as a finished
 * MonitorOptions.
 */
#pragma once

#include "Sdk/Common/OptionalAction.h"
#include "Sdk/Common/RequestStatus.h"
#include "Sdk/Express/MonitorOptions.h"
#include "Sdk/Express/PublishOptions.h"
#include "Sdk/Kovra/RendererOptions.h"
#include "Sdk/Kovra/StreamEndedReason.h"
#include "Sdk/Kovra/UserMediaOptions.h"
#include "Sdk/Kovra/UserMediaStream.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace express {

// Describes a publication of local media; serves one build. Every operation but the build returns the builder.
class PublishOptionsBuilder {
public:
    using SetupFailedCallback =
        std::function<void(const common::RequestStatus&, const std::shared_ptr<common::OptionalAction>&)>;
    using StreamEndedCallback = std::function<void(const kovra::StreamEndedReason&, const std::string&,
                                                   const std::shared_ptr<common::OptionalAction>&)>;

    virtual ~PublishOptionsBuilder() = default;

    virtual PublishOptionsBuilder& WithCapabilities(const std::vector<std::string>& capabilities) = 0;
    virtual PublishOptionsBuilder& WithMediaConstraints(const kovra::UserMediaOptions& constraints) = 0;
    // Takes a stream that already exists, where WithMediaConstraints takes only options for user
    // media. The pointer is shared, so a builder that keeps a copy owns the stream together with
    // the caller.
    virtual PublishOptionsBuilder& WithUserMedia(const std::shared_ptr<kovra::UserMediaStream>& userMedia) = 0;
    virtual PublishOptionsBuilder& WithPreviewRendererOptions(const kovra::RendererOptions& options) = 0;
    // A raw pointer carries no ownership, so passing the layer here does not by itself extend its
    // life. A literal nullptr selects this overload, not the one without arguments.
    virtual PublishOptionsBuilder& WithPreviewRenderer(const void* layer) = 0;
    virtual PublishOptionsBuilder& WithPreviewRenderer() = 0;
    // Empty callbacks clear those set before.
    virtual PublishOptionsBuilder& WithMonitor(const SetupFailedCallback& setupFailedCallback,
                                               const StreamEndedCallback& streamEndedCallback,
                                               const std::shared_ptr<const MonitorOptions>& monitorOptions) = 0;
    virtual PublishOptionsBuilder& WithConnectOptions(const std::vector<std::string>& connectOptions) = 0;
    virtual PublishOptionsBuilder& WithTags(const std::vector<std::string>& tags) = 0;
    virtual PublishOptionsBuilder& WithStreamToken(const std::string& streamToken) = 0;
    // Takes the same type that BuildPublishOptions returns, so the finished options of one builder
    // can be handed to another.
    virtual PublishOptionsBuilder& WithPublishOptions(const std::shared_ptr<const PublishOptions>& options) = 0;
    virtual PublishOptionsBuilder& WithSkipRetryOnUnauthorized() = 0;
    virtual std::shared_ptr<const PublishOptions> BuildPublishOptions() = 0;
};

}  // namespace express
}  // namespace tavrin
