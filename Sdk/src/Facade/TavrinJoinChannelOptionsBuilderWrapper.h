/*
 * Declares the facade's builder for join-channel options as a thin layer over a shared core
 * builder. Callers chain setters through the TavrinJoinChannelOptionsBuilder interface and end
 * with buildJoinChannelOptions.
 */
#pragma once

#include "Sdk/Facade/TavrinJoinChannelOptionsBuilder.h"

#include "Sdk/Express/JoinChannelOptionsBuilder.h"

#include <memory>

namespace tavrin {
namespace facade {

// Forwards each setting to the core's builder. Made through std::make_shared, as setters return it.
class TavrinJoinChannelOptionsBuilderWrapper final
    : public TavrinJoinChannelOptionsBuilder,
      public std::enable_shared_from_this<TavrinJoinChannelOptionsBuilderWrapper> {
public:
    // Throws TavrinException "joinChannelOptionsBuilder cannot be null" for an empty pointer.
    explicit TavrinJoinChannelOptionsBuilderWrapper(
        const std::shared_ptr<express::JoinChannelOptionsBuilder>& joinChannelOptionsBuilder);

    // Null is accepted and leaves the core builder untouched.
    std::shared_ptr<TavrinJoinChannelOptionsBuilder> withRendererOptions(
        const std::shared_ptr<TavrinRendererOptions>& rendererOptions) override;
    std::shared_ptr<TavrinJoinChannelOptionsBuilder> withRenderer(const void* layer) override;
    std::shared_ptr<TavrinJoinChannelOptionsBuilder> withAudioOnlyRenderer() override;
    std::shared_ptr<TavrinJoinChannelOptionsBuilder> withRenderer() override;
    std::shared_ptr<TavrinJoinChannelOptionsBuilder> withStreamSelectionStrategy(
        TavrinStreamSelectionStrategy strategy) override;
    // Expects an object that is a TavrinJoinRoomOptionsWrapper, since the core's options are read
    // from that class.
    std::shared_ptr<TavrinJoinChannelOptionsBuilder> withJoinRoomOptions(
        const std::shared_ptr<TavrinJoinRoomOptions>& joinRoomOptions) override;
    std::shared_ptr<TavrinJoinChannelOptionsBuilder> withStreamToken(const TavrinString& streamToken) override;
    std::shared_ptr<TavrinJoinChannelOptionsBuilder> withSkipRetryOnUnauthorized() override;
    std::shared_ptr<TavrinJoinChannelOptions> buildJoinChannelOptions() override;

    // Returns a reference to the member, so copy the pointer if it must outlive this wrapper.
    // Changes made directly on the core builder also show up in what this wrapper builds.
    const std::shared_ptr<express::JoinChannelOptionsBuilder>& joinChannelOptionsBuilder() const {
        return wrappedJoinChannelOptionsBuilder_;
    }

private:
    // The const fixes which builder is used, not its contents: setters still change it. It is
    // non-null once the constructor has finished.
    const std::shared_ptr<express::JoinChannelOptionsBuilder> wrappedJoinChannelOptionsBuilder_;
};

}  // namespace facade
}  // namespace tavrin
