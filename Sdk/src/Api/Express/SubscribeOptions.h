/*
 * Plain record of one subscription's settings, filled in by the options builder and handed out as
 * a const object. An empty optional means that the value was never set, which differs from a set
 * but empty string.
 */
#pragma once

#include "Api/Express/MonitorOptions.h"
#include "Sdk/Express/SubscribeOptions.h"
#include "Sdk/Express/SubscribeOptionsBuilder.h"
#include "Sdk/Kovra/RendererOptions.h"

#include "Common/System/IPrintable.h"
#include "Media/Video/NativeRenderLayerReference.h"

#include <boost/optional.hpp>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// A subscription to one stream; immutable once built. Prints no stream token.
class SubscribeOptions final : public tavrin::express::SubscribeOptions, public system::IPrintable {
public:
    using SetupFailedCallbackType = tavrin::express::SubscribeOptionsBuilder::SetupFailedCallback;
    using StreamEndedCallbackType = tavrin::express::SubscribeOptionsBuilder::StreamEndedCallback;

    void Print(std::ostream* stream) const override;

    boost::optional<std::string> StreamId;
    // The field has the same name as its type and hides it inside the class, so the type is
    // written with its namespace here and for the monitor options below.
    boost::optional<tavrin::kovra::RendererOptions> RendererOptions;
    boost::optional<std::shared_ptr<const media::video::NativeRenderLayerReference>> RendererVideoElement;
    boost::optional<SetupFailedCallbackType> SetupFailedCallback;
    boost::optional<StreamEndedCallbackType> StreamEndedCallback;
    boost::optional<std::shared_ptr<const api::express::MonitorOptions>> MonitorOptions;
    boost::optional<std::string> StreamToken;
    // These lists aren't optional: an unset list and an empty one look the same.
    std::vector<std::string> Capabilities;
    std::vector<std::string> ConnectOptions;
    std::vector<std::string> Tags;
    // Turned on by each of the builder's renderer methods, so it can be true while both renderer
    // fields above are empty.
    bool DoRender = false;
    bool SkipRetryOnUnauthorized = false;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
