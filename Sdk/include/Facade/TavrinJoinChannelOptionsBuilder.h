#pragma once

#include "Sdk/Facade/TavrinJoinChannelOptions.h"
#include "Sdk/Facade/TavrinJoinRoomOptions.h"
#include "Sdk/Facade/TavrinRendererOptions.h"
#include "Sdk/Facade/TavrinStreamSelectionStrategy.h"
#include "Sdk/Facade/TavrinString.h"

#include <memory>

namespace tavrin {
namespace facade {

// Configures viewing a channel. Every setter returns this builder.
class TavrinJoinChannelOptionsBuilder {
public:
    virtual ~TavrinJoinChannelOptionsBuilder() = default;

    // Absent options change nothing.
    virtual std::shared_ptr<TavrinJoinChannelOptionsBuilder> withRendererOptions(
        const std::shared_ptr<TavrinRendererOptions>& rendererOptions) = 0;
    // Renders into the layer stand-in; the core keeps its own reference.
    virtual std::shared_ptr<TavrinJoinChannelOptionsBuilder> withRenderer(const void* layer) = 0;
    virtual std::shared_ptr<TavrinJoinChannelOptionsBuilder> withAudioOnlyRenderer() = 0;
    virtual std::shared_ptr<TavrinJoinChannelOptionsBuilder> withRenderer() = 0;
    virtual std::shared_ptr<TavrinJoinChannelOptionsBuilder> withStreamSelectionStrategy(
        TavrinStreamSelectionStrategy strategy) = 0;
    // Throws TavrinInvalidArgumentException for absent options.
    virtual std::shared_ptr<TavrinJoinChannelOptionsBuilder> withJoinRoomOptions(
        const std::shared_ptr<TavrinJoinRoomOptions>& joinRoomOptions) = 0;
    // An absent text is "null".
    virtual std::shared_ptr<TavrinJoinChannelOptionsBuilder> withStreamToken(const TavrinString& streamToken) = 0;
    virtual std::shared_ptr<TavrinJoinChannelOptionsBuilder> withSkipRetryOnUnauthorized() = 0;
    virtual std::shared_ptr<TavrinJoinChannelOptions> buildJoinChannelOptions() = 0;
};

}  // namespace facade
}  // namespace tavrin
