#pragma once

#include "Sdk/Facade/TavrinMonitorCallbacks.h"
#include "Sdk/Facade/TavrinMonitorOptions.h"
#include "Sdk/Facade/TavrinPublishOptions.h"
#include "Sdk/Facade/TavrinRendererOptions.h"
#include "Sdk/Facade/TavrinString.h"
#include "Sdk/Facade/TavrinUserMediaOptions.h"
#include "Sdk/Facade/TavrinUserMediaStreamWrapper.h"

#include <memory>

namespace tavrin {
namespace facade {

// Configures a publication of local media. Every setter returns this builder.
class TavrinPublishOptionsBuilder {
public:
    virtual ~TavrinPublishOptionsBuilder() = default;

    // Lists: absent is empty. Texts: absent is "null".
    virtual std::shared_ptr<TavrinPublishOptionsBuilder> withCapabilities(const TavrinStringArray& capabilities) = 0;
    // Throws TavrinInvalidArgumentException for absent constraints.
    virtual std::shared_ptr<TavrinPublishOptionsBuilder> withMediaConstraints(
        const std::shared_ptr<TavrinUserMediaOptions>& mediaConstraints) = 0;
    // Publishes media already obtained. Throws TavrinInvalidArgumentException for absent user media.
    virtual std::shared_ptr<TavrinPublishOptionsBuilder> withUserMedia(
        const std::shared_ptr<TavrinUserMediaStreamWrapper>& userMediaStream) = 0;
    // Absent options change nothing.
    virtual std::shared_ptr<TavrinPublishOptionsBuilder> withPreviewRendererOptions(
        const std::shared_ptr<TavrinRendererOptions>& rendererOptions) = 0;
    // Renders into the layer stand-in; the core keeps its own reference.
    virtual std::shared_ptr<TavrinPublishOptionsBuilder> withPreviewRenderer(const void* layer) = 0;
    virtual std::shared_ptr<TavrinPublishOptionsBuilder> withPreviewRenderer() = 0;
    // Refuses nothing: empty functions report nothing, absent options leave the core's defaults.
    virtual std::shared_ptr<TavrinPublishOptionsBuilder> withMonitor(
        const TavrinMonitorSetupFailedCallback& setupFailedCallback,
        const TavrinMonitorStreamEndedCallback& streamEndedCallback,
        const std::shared_ptr<TavrinMonitorOptions>& monitorOptions) = 0;
    virtual std::shared_ptr<TavrinPublishOptionsBuilder> withConnectOptions(
        const TavrinStringArray& connectOptions) = 0;
    virtual std::shared_ptr<TavrinPublishOptionsBuilder> withTags(const TavrinStringArray& tags) = 0;
    virtual std::shared_ptr<TavrinPublishOptionsBuilder> withStreamToken(const TavrinString& streamToken) = 0;
    virtual std::shared_ptr<TavrinPublishOptionsBuilder> withSkipRetryOnUnauthorized() = 0;
    virtual std::shared_ptr<TavrinPublishOptions> buildPublishOptions() = 0;
};

}  // namespace facade
}  // namespace tavrin
