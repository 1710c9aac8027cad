#include "Api/Express/SubscribeToMemberStreamOptionsBuilder.h"

#include "Api/Express/MonitorSettings.h"

#include "Common/System/Checks.h"
#include "Media/Video/NativeRenderLayerReferenceFactory.h"

#include <boost/algorithm/string/trim.hpp>

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

SubscribeToMemberStreamOptionsBuilder::SubscribeToMemberStreamOptionsBuilder(
    std::shared_ptr<const media::video::NativeRenderLayerReferenceFactory> layerReferenceFactory)
    : layerReferenceFactory_(std::move(layerReferenceFactory)) {}

SubscribeToMemberStreamOptionsBuilder& SubscribeToMemberStreamOptionsBuilder::WithCapabilities(
    const std::vector<std::string>& capabilities) {
    values_.Capabilities = capabilities;
    return *this;
}

SubscribeToMemberStreamOptionsBuilder& SubscribeToMemberStreamOptionsBuilder::WithRendererOptions(
    const tavrin::kovra::RendererOptions& options) {
    values_.RendererOptions = options;
    values_.DoRender = true;
    return *this;
}

SubscribeToMemberStreamOptionsBuilder& SubscribeToMemberStreamOptionsBuilder::WithRenderer(const void* const& layer) {
    values_.RendererVideoElement = std::shared_ptr<const media::video::NativeRenderLayerReference>(
        layerReferenceFactory_->CreateNativeRenderLayerReference(layer));
    values_.DoRender = true;
    return *this;
}

SubscribeToMemberStreamOptionsBuilder& SubscribeToMemberStreamOptionsBuilder::WithAudioOnlyRenderer() {
    values_.DoRender = true;
    return *this;
}

SubscribeToMemberStreamOptionsBuilder& SubscribeToMemberStreamOptionsBuilder::WithRenderer() {
    values_.DoRender = true;
    return *this;
}

SubscribeToMemberStreamOptionsBuilder& SubscribeToMemberStreamOptionsBuilder::WithMonitor(
    const SetupFailedCallback& setupFailedCallback, const StreamEndedCallback& streamEndedCallback,
    const std::shared_ptr<const tavrin::express::MonitorOptions>& monitorOptions) {
    MonitorSettings::Apply(&values_, setupFailedCallback, streamEndedCallback, monitorOptions);
    return *this;
}

SubscribeToMemberStreamOptionsBuilder& SubscribeToMemberStreamOptionsBuilder::WithConnectOptions(
    const std::vector<std::string>& connectOptions) {
    values_.ConnectOptions = connectOptions;
    return *this;
}

SubscribeToMemberStreamOptionsBuilder& SubscribeToMemberStreamOptionsBuilder::WithTags(
    const std::vector<std::string>& tags) {
    values_.Tags = tags;
    return *this;
}

SubscribeToMemberStreamOptionsBuilder& SubscribeToMemberStreamOptionsBuilder::WithStreamToken(
    const std::string& streamToken) {
    values_.StreamToken = boost::algorithm::trim_copy(streamToken);
    return *this;
}

SubscribeToMemberStreamOptionsBuilder& SubscribeToMemberStreamOptionsBuilder::WithSkipRetryOnUnauthorized() {
    values_.SkipRetryOnUnauthorized = true;
    return *this;
}

std::shared_ptr<const tavrin::express::SubscribeToMemberStreamOptions>
SubscribeToMemberStreamOptionsBuilder::BuildSubscribeToMemberStreamOptions() {
    return std::make_shared<const SubscribeToMemberStreamOptions>(std::move(values_));
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
