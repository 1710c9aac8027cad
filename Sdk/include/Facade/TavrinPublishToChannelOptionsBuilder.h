/*
 * Declares the abstract builder through which an application gathers settings for publishing into
 * a channel. Setters return a shared pointer to this same interface, so calls chain until
 * buildPublishToChannelOptions ends the chain with an opaque result. Channel, local publish and
 * remote publish options come in as finished objects.
 */
#pragma once

#include "Sdk/Facade/TavrinChannelOptions.h"
#include "Sdk/Facade/TavrinMemberRole.h"
#include "Sdk/Facade/TavrinPublishOptions.h"
#include "Sdk/Facade/TavrinPublishRemoteOptions.h"
#include "Sdk/Facade/TavrinPublishToChannelOptions.h"
#include "Sdk/Facade/TavrinStreamSelectionStrategy.h"
#include "Sdk/Facade/TavrinStreamType.h"
#include "Sdk/Facade/TavrinString.h"

#include <memory>

namespace tavrin {
namespace facade {

// Configures publishing into a channel. Starts as a presenter of a presentation stream with wildcard
// tokens. Every setter returns this builder.
class TavrinPublishToChannelOptionsBuilder {
public:
    virtual ~TavrinPublishToChannelOptionsBuilder() = default;

    // Option objects: absent ones throw TavrinInvalidArgumentException. Texts: absent is "null".
    virtual std::shared_ptr<TavrinPublishToChannelOptionsBuilder> withChannelOptions(
        const std::shared_ptr<TavrinChannelOptions>& channelOptions) = 0;
    // Leaving this call out differs from passing an absent id, which is taken as the text "null".
    virtual std::shared_ptr<TavrinPublishToChannelOptionsBuilder> withChannelId(const TavrinString& channelId) = 0;
    virtual std::shared_ptr<TavrinPublishToChannelOptionsBuilder> withMemberRole(TavrinMemberRole memberRole) = 0;
    virtual std::shared_ptr<TavrinPublishToChannelOptionsBuilder> withStreamType(TavrinStreamType streamType) = 0;
    virtual std::shared_ptr<TavrinPublishToChannelOptionsBuilder> withScreenName(const TavrinString& screenName) = 0;
    virtual std::shared_ptr<TavrinPublishToChannelOptionsBuilder> withViewerStreamSelectionStrategy(
        TavrinStreamSelectionStrategy strategy) = 0;
    // Takes what TavrinPublishOptionsBuilder builds, for local media; a remote stream goes through
    // withPublishRemoteOptions. With nothing to set, skip the call, since an empty pointer throws.
    virtual std::shared_ptr<TavrinPublishToChannelOptionsBuilder> withPublishOptions(
        const std::shared_ptr<TavrinPublishOptions>& publishOptions) = 0;
    virtual std::shared_ptr<TavrinPublishToChannelOptionsBuilder> withPublishRemoteOptions(
        const std::shared_ptr<TavrinPublishRemoteOptions>& publishRemoteOptions) = 0;
    virtual std::shared_ptr<TavrinPublishToChannelOptionsBuilder>
    withMemberRoleUpdateDeferralUntilFirstDataPublished() = 0;
    // One-way: wildcard tokens start on and no setter here turns them on again.
    virtual std::shared_ptr<TavrinPublishToChannelOptionsBuilder> withoutWildcardTokens() = 0;
    virtual std::shared_ptr<TavrinPublishToChannelOptions> buildPublishToChannelOptions() = 0;
};

}  // namespace facade
}  // namespace tavrin
