/*
 * Gathers, call by call, the settings for viewing a channel and turns them into one shared,
 * read-only options object. The With calls return a builder reference so that they can be chained,
 * with the build call last. Room-level settings come in as a finished JoinRoomOptions, so those
 * have to be built first.
 */
#pragma once

#include "Sdk/Express/JoinChannelOptions.h"
#include "Sdk/Express/JoinRoomOptions.h"
#include "Sdk/Express/StreamSelectionStrategy.h"
#include "Sdk/Kovra/RendererOptions.h"

#include <memory>
#include <string>

namespace tavrin {
namespace express {

// Describes how to view a channel; serves one build.
class JoinChannelOptionsBuilder {
public:
    virtual ~JoinChannelOptionsBuilder() = default;

    virtual JoinChannelOptionsBuilder& WithRendererOptions(const kovra::RendererOptions& options) = 0;
    // A literal nullptr selects this overload, not the one without arguments.
    virtual JoinChannelOptionsBuilder& WithRenderer(const void* const& layer) = 0;
    virtual JoinChannelOptionsBuilder& WithAudioOnlyRenderer() = 0;
    virtual JoinChannelOptionsBuilder& WithRenderer() = 0;
    virtual JoinChannelOptionsBuilder& WithStreamSelectionStrategy(const StreamSelectionStrategy& strategy) = 0;
    virtual JoinChannelOptionsBuilder& WithJoinRoomOptions(const std::shared_ptr<const JoinRoomOptions>& options) = 0;
    // Taken as given, not trimmed.
    virtual JoinChannelOptionsBuilder& WithStreamToken(const std::string& streamToken) = 0;
    virtual JoinChannelOptionsBuilder& WithSkipRetryOnUnauthorized() = 0;
    virtual std::shared_ptr<const JoinChannelOptions> BuildJoinChannelOptions() = 0;
};

}  // namespace express
}  // namespace tavrin
