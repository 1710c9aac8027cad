#pragma once

#include "Sdk/Common/OptionalAction.h"
#include "Sdk/Common/RequestStatus.h"
#include "Sdk/Express/MonitorOptions.h"
#include "Sdk/Express/SubscribeOptions.h"
#include "Sdk/Kovra/RendererOptions.h"
#include "Sdk/Kovra/StreamEndedReason.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace express {

// Describes a subscription to one stream. Serves one build; every operation but the build returns the builder.
class SubscribeOptionsBuilder {
public:
    using SetupFailedCallback =
        std::function<void(const common::RequestStatus&, const std::shared_ptr<common::OptionalAction>&)>;
    using StreamEndedCallback = std::function<void(const kovra::StreamEndedReason&, const std::string&,
                                                   const std::shared_ptr<common::OptionalAction>&)>;

    virtual ~SubscribeOptionsBuilder() = default;

    // Trimmed of surrounding white space.
    virtual SubscribeOptionsBuilder& WithStreamId(const std::string& streamId) = 0;
    virtual SubscribeOptionsBuilder& WithCapabilities(const std::vector<std::string>& capabilities) = 0;
    // Each renderer operation asks for a renderer.
    virtual SubscribeOptionsBuilder& WithRendererOptions(const kovra::RendererOptions& options) = 0;
    virtual SubscribeOptionsBuilder& WithRenderer(const void* const& layer) = 0;
    virtual SubscribeOptionsBuilder& WithAudioOnlyRenderer() = 0;
    virtual SubscribeOptionsBuilder& WithRenderer() = 0;
    // Empty callbacks clear those set before.
    virtual SubscribeOptionsBuilder& WithMonitor(const SetupFailedCallback& setupFailedCallback,
                                                 const StreamEndedCallback& streamEndedCallback,
                                                 const std::shared_ptr<const MonitorOptions>& monitorOptions) = 0;
    virtual SubscribeOptionsBuilder& WithConnectOptions(const std::vector<std::string>& connectOptions) = 0;
    virtual SubscribeOptionsBuilder& WithTags(const std::vector<std::string>& tags) = 0;
    // Trimmed of surrounding white space.
    virtual SubscribeOptionsBuilder& WithStreamToken(const std::string& streamToken) = 0;
    virtual SubscribeOptionsBuilder& WithSkipRetryOnUnauthorized() = 0;
    virtual std::shared_ptr<const SubscribeOptions> BuildSubscribeOptions() = 0;
};

}  // namespace express
}  // namespace tavrin
