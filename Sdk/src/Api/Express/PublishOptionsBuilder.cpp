/*
 * Gathers publish settings in one record, setter by setter, and moves that record into a shared
 * const object at build time. Setters overwrite, so the last call wins, and list setters replace
 * the whole list instead of adding to it. WithPublishOptions replaces the entire record, so it
 * belongs before the setters meant to refine it.
 */
#include "Api/Express/PublishOptionsBuilder.h"

#include "Api/Express/MonitorSettings.h"

#include "Common/System/Checks.h"
#include "Media/Video/NativeRenderLayerReferenceFactory.h"

#include <boost/algorithm/string/trim.hpp>

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// The factory is needed only by the WithPreviewRenderer overload that takes a layer, and must be
// non-null when that is called.
PublishOptionsBuilder::PublishOptionsBuilder(
    std::shared_ptr<const media::video::NativeRenderLayerReferenceFactory> layerReferenceFactory)
    : layerReferenceFactory_(std::move(layerReferenceFactory)) {}

PublishOptionsBuilder& PublishOptionsBuilder::WithCapabilities(const std::vector<std::string>& capabilities) {
    values_.Capabilities = capabilities;
    return *this;
}

PublishOptionsBuilder& PublishOptionsBuilder::WithMediaConstraints(const tavrin::kovra::UserMediaOptions& constraints) {
    values_.MediaConstraints = constraints;
    return *this;
}

PublishOptionsBuilder& PublishOptionsBuilder::WithUserMedia(
    const std::shared_ptr<tavrin::kovra::UserMediaStream>& userMedia) {
    // Tested before the assignment, so this setter cannot leave the optional set with a null
    // stream inside.
    if (!userMedia) {
        TAVRIN_DEBUG_ASSERT(false, "UserMediaStream cannot be null");
        return *this;
    }
    values_.UserMediaStream = userMedia;
    return *this;
}

PublishOptionsBuilder& PublishOptionsBuilder::WithPreviewRendererOptions(
    const tavrin::kovra::RendererOptions& options) {
    values_.PreviewRendererOptions = options;
    // Giving renderer options also asks for the preview; no separate WithPreviewRenderer call is
    // needed.
    values_.DoRenderPreview = true;
    return *this;
}

PublishOptionsBuilder& PublishOptionsBuilder::WithPreviewRenderer(const void* layer) {
    values_.PreviewVideoElement = std::shared_ptr<const media::video::NativeRenderLayerReference>(
        layerReferenceFactory_->CreateNativeRenderLayerReference(layer));
    values_.DoRenderPreview = true;
    return *this;
}

PublishOptionsBuilder& PublishOptionsBuilder::WithPreviewRenderer() {
    values_.DoRenderPreview = true;
    return *this;
}

PublishOptionsBuilder& PublishOptionsBuilder::WithMonitor(
    const SetupFailedCallback& setupFailedCallback, const StreamEndedCallback& streamEndedCallback,
    const std::shared_ptr<const tavrin::express::MonitorOptions>& monitorOptions) {
    // Passes the record by address, so the monitor settings are written straight into the values
    // being gathered.
    MonitorSettings::Apply(&values_, setupFailedCallback, streamEndedCallback, monitorOptions);
    return *this;
}

PublishOptionsBuilder& PublishOptionsBuilder::WithConnectOptions(const std::vector<std::string>& connectOptions) {
    values_.ConnectOptions = connectOptions;
    return *this;
}

PublishOptionsBuilder& PublishOptionsBuilder::WithTags(const std::vector<std::string>& tags) {
    values_.Tags = tags;
    return *this;
}

PublishOptionsBuilder& PublishOptionsBuilder::WithStreamToken(const std::string& streamToken) {
    // Outer whitespace is cut: " abc " is stored as "abc".
    values_.StreamToken = boost::algorithm::trim_copy(streamToken);
    return *this;
}

PublishOptionsBuilder& PublishOptionsBuilder::WithPublishOptions(
    const std::shared_ptr<const tavrin::express::PublishOptions>& options) {
    // The cast yields null both for a null pointer and for a foreign class, so either leaves the
    // gathered values as they were.
    if (const auto* own = dynamic_cast<const PublishOptions*>(options.get())) {
        // Copies unset fields and false flags too: tags set earlier are lost if the given options
        // have none.
        values_ = *own;
    }
    return *this;
}

PublishOptionsBuilder& PublishOptionsBuilder::WithSkipRetryOnUnauthorized() {
    values_.SkipRetryOnUnauthorized = true;
    return *this;
}

std::shared_ptr<const tavrin::express::PublishOptions> PublishOptionsBuilder::BuildPublishOptions() {
    return std::make_shared<const PublishOptions>(std::move(values_));
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
