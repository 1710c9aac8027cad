#pragma once

#include "Sdk/Common/OptionalAction.h"
#include "Sdk/Common/RequestStatus.h"
#include "Sdk/Express/MonitorOptions.h"
#include "Sdk/Express/SubscribeToMemberStreamOptions.h"
#include "Sdk/Kovra/RendererOptions.h"
#include "Sdk/Kovra/StreamEndedReason.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace express {

// Describes a subscription to the stream of a room member. Serves one build; every operation but the build returns the
// builder.
class SubscribeToMemberStreamOptionsBuilder {
public:
    using SetupFailedCallback =
        std::function<void(const common::RequestStatus&, const std::shared_ptr<common::OptionalAction>&)>;
    using StreamEndedCallback = std::function<void(const kovra::StreamEndedReason&, const std::string&,
                                                   const std::shared_ptr<common::OptionalAction>&)>;

    virtual ~SubscribeToMemberStreamOptionsBuilder() = default;

    virtual SubscribeToMemberStreamOptionsBuilder& WithCapabilities(const std::vector<std::string>& capabilities) = 0;
    // Each renderer operation asks for a renderer.
    virtual SubscribeToMemberStreamOptionsBuilder& WithRendererOptions(const kovra::RendererOptions& options) = 0;
    virtual SubscribeToMemberStreamOptionsBuilder& WithRenderer(const void* const& layer) = 0;
    virtual SubscribeToMemberStreamOptionsBuilder& WithAudioOnlyRenderer() = 0;
    virtual SubscribeToMemberStreamOptionsBuilder& WithRenderer() = 0;
    // Empty callbacks clear those set before.
    virtual SubscribeToMemberStreamOptionsBuilder& WithMonitor(
        const SetupFailedCallback& setupFailedCallback, const StreamEndedCallback& streamEndedCallback,
        const std::shared_ptr<const MonitorOptions>& monitorOptions) = 0;
    virtual SubscribeToMemberStreamOptionsBuilder& WithConnectOptions(
        const std::vector<std::string>& connectOptions) = 0;
    virtual SubscribeToMemberStreamOptionsBuilder& WithTags(const std::vector<std::string>& tags) = 0;
    // Trimmed of surrounding white space.
    virtual SubscribeToMemberStreamOptionsBuilder& WithStreamToken(const std::string& streamToken) = 0;
    virtual SubscribeToMemberStreamOptionsBuilder& WithSkipRetryOnUnauthorized() = 0;
    virtual std::shared_ptr<const SubscribeToMemberStreamOptions> BuildSubscribeToMemberStreamOptions() = 0;
};

}  // namespace express
}  // namespace tavrin
