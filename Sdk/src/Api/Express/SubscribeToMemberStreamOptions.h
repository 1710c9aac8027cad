#pragma once

#include "Api/Express/MonitorOptions.h"
#include "Sdk/Express/SubscribeToMemberStreamOptions.h"
#include "Sdk/Express/SubscribeToMemberStreamOptionsBuilder.h"
#include "Sdk/Kovra/RendererOptions.h"

#include "Common/System/IPrintable.h"
#include "Media/Video/NativeRenderLayerReference.h"

#include <boost/optional.hpp>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace tavrin {
namespace express {
class SubscribeOptions;
}  // namespace express
namespace room {
class Stream;
}  // namespace room
namespace sdk {
namespace api {
namespace express {

// A subscription to the stream of a room member, without its stream id; immutable once built. Prints no stream token.
class SubscribeToMemberStreamOptions final : public tavrin::express::SubscribeToMemberStreamOptions,
                                             public system::IPrintable {
public:
    using SetupFailedCallbackType = tavrin::express::SubscribeToMemberStreamOptionsBuilder::SetupFailedCallback;
    using StreamEndedCallbackType = tavrin::express::SubscribeToMemberStreamOptionsBuilder::StreamEndedCallback;

    void Print(std::ostream* stream) const override;

    // Subscribe options for the stream: its id from the stream's "kovra" URI, the options' own stream token
    // or else the URI's token for the options' capabilities, and every other field copied. False, with *out
    // untouched, when the stream's URI is not a "kovra" stream URI.
    bool TryConvertToSubscribeOptions(const std::shared_ptr<const tavrin::room::Stream>& stream,
                                      std::shared_ptr<const tavrin::express::SubscribeOptions>* out) const;

    boost::optional<tavrin::kovra::RendererOptions> RendererOptions;
    boost::optional<std::shared_ptr<const media::video::NativeRenderLayerReference>> RendererVideoElement;
    boost::optional<SetupFailedCallbackType> SetupFailedCallback;
    boost::optional<StreamEndedCallbackType> StreamEndedCallback;
    boost::optional<std::shared_ptr<const api::express::MonitorOptions>> MonitorOptions;
    boost::optional<std::string> StreamToken;
    std::vector<std::string> Capabilities;
    std::vector<std::string> ConnectOptions;
    std::vector<std::string> Tags;
    bool DoRender = false;
    bool SkipRetryOnUnauthorized = false;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
