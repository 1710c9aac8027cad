#pragma once

#include "Sdk/Facade/TavrinMonitorCallbacks.h"
#include "Sdk/Facade/TavrinMonitorOptions.h"
#include "Sdk/Facade/TavrinRendererOptions.h"
#include "Sdk/Facade/TavrinString.h"
#include "Sdk/Facade/TavrinSubscribeOptions.h"

#include <memory>

namespace tavrin {
namespace facade {

// Configures a subscription. Every setter returns this builder.
class TavrinSubscribeOptionsBuilder {
public:
    virtual ~TavrinSubscribeOptionsBuilder() = default;

    // Texts: absent is "null". Lists: absent is empty.
    virtual std::shared_ptr<TavrinSubscribeOptionsBuilder> withStreamId(const TavrinString& streamId) = 0;
    virtual std::shared_ptr<TavrinSubscribeOptionsBuilder> withCapabilities(const TavrinStringArray& capabilities) = 0;
    // Absent options change nothing.
    virtual std::shared_ptr<TavrinSubscribeOptionsBuilder> withRendererOptions(
        const std::shared_ptr<TavrinRendererOptions>& rendererOptions) = 0;
    // Renders into the layer stand-in; the core keeps its own reference.
    virtual std::shared_ptr<TavrinSubscribeOptionsBuilder> withRenderer(const void* layer) = 0;
    virtual std::shared_ptr<TavrinSubscribeOptionsBuilder> withAudioOnlyRenderer() = 0;
    virtual std::shared_ptr<TavrinSubscribeOptionsBuilder> withRenderer() = 0;
    // Refuses nothing: empty functions report nothing, absent options leave the core's defaults.
    virtual std::shared_ptr<TavrinSubscribeOptionsBuilder> withMonitor(
        const TavrinMonitorSetupFailedCallback& setupFailedCallback,
        const TavrinMonitorStreamEndedCallback& streamEndedCallback,
        const std::shared_ptr<TavrinMonitorOptions>& monitorOptions) = 0;
    virtual std::shared_ptr<TavrinSubscribeOptionsBuilder> withConnectOptions(
        const TavrinStringArray& connectOptions) = 0;
    virtual std::shared_ptr<TavrinSubscribeOptionsBuilder> withTags(const TavrinStringArray& tags) = 0;
    virtual std::shared_ptr<TavrinSubscribeOptionsBuilder> withStreamToken(const TavrinString& streamToken) = 0;
    virtual std::shared_ptr<TavrinSubscribeOptionsBuilder> withSkipRetryOnUnauthorized() = 0;
    virtual std::shared_ptr<TavrinSubscribeOptions> buildSubscribeOptions() = 0;
};

}  // namespace facade
}  // namespace tavrin
