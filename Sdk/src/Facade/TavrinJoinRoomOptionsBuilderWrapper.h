/*
 * Declares the facade's builder for join-room options as a thin layer over a shared core builder.
 * Callers chain setters through the TavrinJoinRoomOptionsBuilder interface and end with
 * buildJoinRoomOptions.
 */
#pragma once

#include "Sdk/Facade/TavrinJoinRoomOptionsBuilder.h"

#include "Sdk/Express/JoinRoomOptionsBuilder.h"

#include <memory>

namespace tavrin {
namespace facade {

// Forwards each setting to the core's builder. Made through std::make_shared, as setters return it.
class TavrinJoinRoomOptionsBuilderWrapper final
    : public TavrinJoinRoomOptionsBuilder,
      public std::enable_shared_from_this<TavrinJoinRoomOptionsBuilderWrapper> {
public:
    // Throws TavrinException "joinRoomOptionsBuilder cannot be null" for an empty pointer.
    explicit TavrinJoinRoomOptionsBuilderWrapper(
        const std::shared_ptr<express::JoinRoomOptionsBuilder>& joinRoomOptionsBuilder);

    std::shared_ptr<TavrinJoinRoomOptionsBuilder> withCapabilities(const TavrinStringArray& capabilities) override;
    std::shared_ptr<TavrinJoinRoomOptionsBuilder> withRole(TavrinMemberRole role) override;
    std::shared_ptr<TavrinJoinRoomOptionsBuilder> withScreenName(const TavrinString& screenName) override;
    std::shared_ptr<TavrinJoinRoomOptionsBuilder> withRoomId(const TavrinString& roomId) override;
    std::shared_ptr<TavrinJoinRoomOptionsBuilder> withRoomAlias(const TavrinString& roomAlias) override;
    // Neither the list nor a stream in it may be null; an empty list is accepted.
    std::shared_ptr<TavrinJoinRoomOptionsBuilder> withStreams(const Streams& streams) override;
    std::shared_ptr<TavrinJoinRoomOptions> buildJoinRoomOptions() override;

    // Returns a reference to the member, so copy the pointer if it must outlive this wrapper.
    const std::shared_ptr<express::JoinRoomOptionsBuilder>& joinRoomOptionsBuilder() const {
        return wrappedJoinRoomOptionsBuilder_;
    }

private:
    // The const fixes which builder is used, not its contents, which the setters change. It is
    // non-null once the constructor has finished.
    const std::shared_ptr<express::JoinRoomOptionsBuilder> wrappedJoinRoomOptionsBuilder_;
};

}  // namespace facade
}  // namespace tavrin
