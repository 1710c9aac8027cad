/*
 * Holds the settings that PublishOptionsBuilder gathers and then hands out behind a pointer to
 * const. The fields are public and writable so that the builder can fill them in place; it is the
 * const pointer that makes a built record read-only. An unset optional means the setting was not
 * given, which differs from one set to an empty value.
 */
#pragma once

#include "Api/Express/MonitorOptions.h"
#include "Sdk/Express/PublishOptions.h"
#include "Sdk/Express/PublishOptionsBuilder.h"
#include "Sdk/Kovra/RendererOptions.h"
#include "Sdk/Kovra/UserMediaOptions.h"
#include "Sdk/Kovra/UserMediaStream.h"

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

// A publication of local media, as the application described it; immutable. Prints no stream token.
class PublishOptions final : public tavrin::express::PublishOptions, public system::IPrintable {
public:
    using SetupFailedCallbackType = tavrin::express::PublishOptionsBuilder::SetupFailedCallback;
    using StreamEndedCallbackType = tavrin::express::PublishOptionsBuilder::StreamEndedCallback;

    void Print(std::ostream* stream) const override;

    boost::optional<tavrin::kovra::UserMediaOptions> MediaConstraints;
    boost::optional<std::shared_ptr<tavrin::kovra::UserMediaStream>> UserMediaStream;
    boost::optional<tavrin::kovra::RendererOptions> PreviewRendererOptions;
    boost::optional<std::shared_ptr<const media::video::NativeRenderLayerReference>> PreviewVideoElement;
    boost::optional<SetupFailedCallbackType> SetupFailedCallback;
    boost::optional<StreamEndedCallbackType> StreamEndedCallback;
    boost::optional<std::shared_ptr<const api::express::MonitorOptions>> MonitorOptions;
    // Trimmed by the builder's own setter; a token of blanks alone is stored as set but empty.
    boost::optional<std::string> StreamToken;
    std::vector<std::string> Capabilities;
    std::vector<std::string> ConnectOptions;
    std::vector<std::string> Tags;
    // Turned on by each of the preview setters, so it can be true while both preview fields are
    // unset.
    bool DoRenderPreview = false;
    bool SkipRetryOnUnauthorized = false;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
