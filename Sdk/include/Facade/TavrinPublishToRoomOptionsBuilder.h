/*
 * Declares the abstract builder that collects settings for publishing into a room. Each setter
 * hands back a shared pointer to this interface for chaining, and buildPublishToRoomOptions
 * finishes with an opaque object. It takes room options where the channel builder takes channel
 * options, and wildcard tokens are requested here rather than declined.
 */
#pragma once

#include "Sdk/Facade/TavrinMemberRole.h"
#include "Sdk/Facade/TavrinPublishOptions.h"
#include "Sdk/Facade/TavrinPublishRemoteOptions.h"
#include "Sdk/Facade/TavrinPublishToRoomOptions.h"
#include "Sdk/Facade/TavrinRoomOptions.h"
#include "Sdk/Facade/TavrinStreamSelectionStrategy.h"
#include "Sdk/Facade/TavrinStreamType.h"
#include "Sdk/Facade/TavrinString.h"

#include <memory>

namespace tavrin {
namespace facade {

// Configures publishing into a room. Every setter returns this builder.
class TavrinPublishToRoomOptionsBuilder {
public:
    virtual ~TavrinPublishToRoomOptionsBuilder() = default;

    // Option objects: absent ones throw TavrinInvalidArgumentException. Texts: absent is "null".
    virtual std::shared_ptr<TavrinPublishToRoomOptionsBuilder> withRoomOptions(
        const std::shared_ptr<TavrinRoomOptions>& roomOptions) = 0;
    // An absent id becomes the text "null", so omit the call to leave the id unset.
    virtual std::shared_ptr<TavrinPublishToRoomOptionsBuilder> withRoomId(const TavrinString& roomId) = 0;
    virtual std::shared_ptr<TavrinPublishToRoomOptionsBuilder> withMemberRole(TavrinMemberRole memberRole) = 0;
    virtual std::shared_ptr<TavrinPublishToRoomOptionsBuilder> withStreamType(TavrinStreamType streamType) = 0;
    virtual std::shared_ptr<TavrinPublishToRoomOptionsBuilder> withScreenName(const TavrinString& screenName) = 0;
    virtual std::shared_ptr<TavrinPublishToRoomOptionsBuilder> withViewerStreamSelectionStrategy(
        TavrinStreamSelectionStrategy strategy) = 0;
    // The opposite switch to the channel builder's withoutWildcardTokens, so chains cannot be
    // carried over between the two unchanged.
    virtual std::shared_ptr<TavrinPublishToRoomOptionsBuilder> withWildcardTokens() = 0;
    virtual std::shared_ptr<TavrinPublishToRoomOptionsBuilder> withPublishOptions(
        const std::shared_ptr<TavrinPublishOptions>& publishOptions) = 0;
    virtual std::shared_ptr<TavrinPublishToRoomOptionsBuilder> withPublishRemoteOptions(
        const std::shared_ptr<TavrinPublishRemoteOptions>& publishRemoteOptions) = 0;
    virtual std::shared_ptr<TavrinPublishToRoomOptionsBuilder>
    withMemberRoleUpdateDeferralUntilFirstDataPublished() = 0;
    // The result exposes only a destructor, so settings cannot be read back or altered through it.
    virtual std::shared_ptr<TavrinPublishToRoomOptions> buildPublishToRoomOptions() = 0;
};

}  // namespace facade
}  // namespace tavrin
