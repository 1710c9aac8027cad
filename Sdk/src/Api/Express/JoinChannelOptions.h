/*
 * Holds the settings for viewing a channel as plain public fields. The builder fills them in and
 * then hands the object out through a pointer to const, which is what keeps it fixed afterwards.
 * An empty optional means that the setting was not given; the two flags start false instead.
 */
#pragma once

#include "Api/Express/JoinRoomOptions.h"
#include "Sdk/Express/JoinChannelOptions.h"
#include "Sdk/Express/StreamSelectionStrategy.h"
#include "Sdk/Kovra/RendererOptions.h"

#include "Common/System/IPrintable.h"
#include "Media/Video/NativeRenderLayerReference.h"

#include <boost/optional.hpp>

#include <memory>
#include <ostream>
#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// How to view a channel; immutable once built. Prints no stream token.
class JoinChannelOptions final : public tavrin::express::JoinChannelOptions, public system::IPrintable {
public:
    void Print(std::ostream* stream) const override;

    boost::optional<tavrin::kovra::RendererOptions> RendererOptions;
    boost::optional<std::shared_ptr<const media::video::NativeRenderLayerReference>> RendererVideoElement;
    boost::optional<tavrin::express::StreamSelectionStrategy> StreamSelectionStrategy;
    boost::optional<std::shared_ptr<const api::express::JoinRoomOptions>> JoinRoomOptions;
    boost::optional<std::string> StreamToken;
    // Raised by every renderer call of the builder, so it can be true while RendererOptions and
    // RendererVideoElement are both empty.
    bool DoRender = false;
    bool SkipRetryOnUnauthorized = false;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
