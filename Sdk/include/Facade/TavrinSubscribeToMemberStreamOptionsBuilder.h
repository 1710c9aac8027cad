#pragma once

#include "Sdk/Facade/TavrinMonitorCallbacks.h"
#include "Sdk/Facade/TavrinMonitorOptions.h"
#include "Sdk/Facade/TavrinRendererOptions.h"
#include "Sdk/Facade/TavrinString.h"
#include "Sdk/Facade/TavrinSubscribeToMemberStreamOptions.h"

#include <memory>

namespace tavrin {
namespace facade {

// Configures subscribing to a member's stream. Every setter returns this builder.
class TavrinSubscribeToMemberStreamOptionsBuilder {
public:
    virtual ~TavrinSubscribeToMemberStreamOptionsBuilder() = default;

    // Lists: absent is empty. Texts: absent is "null".
    virtual std::shared_ptr<TavrinSubscribeToMemberStreamOptionsBuilder> withCapabilities(
        const TavrinStringArray& capabilities) = 0;
    // Absent options change nothing.
    virtual std::shared_ptr<TavrinSubscribeToMemberStreamOptionsBuilder> withRendererOptions(
        const std::shared_ptr<TavrinRendererOptions>& rendererOptions) = 0;
    // Renders into the layer stand-in; the core keeps its own reference.
    virtual std::shared_ptr<TavrinSubscribeToMemberStreamOptionsBuilder> withRenderer(const void* layer) = 0;
    virtual std::shared_ptr<TavrinSubscribeToMemberStreamOptionsBuilder> withAudioOnlyRenderer() = 0;
    virtual std::shared_ptr<TavrinSubscribeToMemberStreamOptionsBuilder> withRenderer() = 0;
    // Refuses nothing: empty functions report nothing, absent options leave the core's defaults.
    virtual std::shared_ptr<TavrinSubscribeToMemberStreamOptionsBuilder> withMonitor(
        const TavrinMonitorSetupFailedCallback& setupFailedCallback,
        const TavrinMonitorStreamEndedCallback& streamEndedCallback,
        const std::shared_ptr<TavrinMonitorOptions>& monitorOptions) = 0;
    virtual std::shared_ptr<TavrinSubscribeToMemberStreamOptionsBuilder> withConnectOptions(
        const TavrinStringArray& connectOptions) = 0;
    virtual std::shared_ptr<TavrinSubscribeToMemberStreamOptionsBuilder> withTags(const TavrinStringArray& tags) = 0;
    virtual std::shared_ptr<TavrinSubscribeToMemberStreamOptionsBuilder> withStreamToken(
        const TavrinString& streamToken) = 0;
    virtual std::shared_ptr<TavrinSubscribeToMemberStreamOptionsBuilder> withSkipRetryOnUnauthorized() = 0;
    virtual std::shared_ptr<TavrinSubscribeToMemberStreamOptions> buildSubscribeToMemberStreamOptions() = 0;
};

}  // namespace facade
}  // namespace tavrin
