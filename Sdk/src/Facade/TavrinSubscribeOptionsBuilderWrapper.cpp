#include "Facade/TavrinSubscribeOptionsBuilderWrapper.h"

#include "Facade/FacadeMonitorCallbacks.h"
#include "Facade/TavrinArgumentCheck.h"
#include "Facade/TavrinSubscribeOptionsWrapper.h"
#include "Sdk/Facade/TavrinStringHelper.h"

namespace tavrin {
namespace facade {

TavrinSubscribeOptionsBuilderWrapper::TavrinSubscribeOptionsBuilderWrapper(
    const std::shared_ptr<express::SubscribeOptionsBuilder>& subscribeOptionsBuilder)
    : wrappedSubscribeOptionsBuilder_(subscribeOptionsBuilder) {
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedSubscribeOptionsBuilder_, "subscribeOptionsBuilder", Error);
}

std::shared_ptr<TavrinSubscribeOptionsBuilder> TavrinSubscribeOptionsBuilderWrapper::withStreamId(
    const TavrinString& streamId) {
    wrappedSubscribeOptionsBuilder_->WithStreamId(TavrinStringHelper::toUtf8(streamId));
    return shared_from_this();
}

std::shared_ptr<TavrinSubscribeOptionsBuilder> TavrinSubscribeOptionsBuilderWrapper::withCapabilities(
    const TavrinStringArray& capabilities) {
    wrappedSubscribeOptionsBuilder_->WithCapabilities(TavrinStringHelper::fromObjCArray(capabilities));
    return shared_from_this();
}

std::shared_ptr<TavrinSubscribeOptionsBuilder> TavrinSubscribeOptionsBuilderWrapper::withRendererOptions(
    const std::shared_ptr<TavrinRendererOptions>& rendererOptions) {
    if (rendererOptions) {
        wrappedSubscribeOptionsBuilder_->WithRendererOptions(rendererOptions->nativeRendererOptions());
    }
    return shared_from_this();
}

std::shared_ptr<TavrinSubscribeOptionsBuilder> TavrinSubscribeOptionsBuilderWrapper::withRenderer(const void* layer) {
    wrappedSubscribeOptionsBuilder_->WithRenderer(layer);
    return shared_from_this();
}

std::shared_ptr<TavrinSubscribeOptionsBuilder> TavrinSubscribeOptionsBuilderWrapper::withAudioOnlyRenderer() {
    wrappedSubscribeOptionsBuilder_->WithAudioOnlyRenderer();
    return shared_from_this();
}

std::shared_ptr<TavrinSubscribeOptionsBuilder> TavrinSubscribeOptionsBuilderWrapper::withRenderer() {
    wrappedSubscribeOptionsBuilder_->WithRenderer();
    return shared_from_this();
}

std::shared_ptr<TavrinSubscribeOptionsBuilder> TavrinSubscribeOptionsBuilderWrapper::withMonitor(
    const TavrinMonitorSetupFailedCallback& setupFailedCallback,
    const TavrinMonitorStreamEndedCallback& streamEndedCallback,
    const std::shared_ptr<TavrinMonitorOptions>& monitorOptions) {
    wrappedSubscribeOptionsBuilder_->WithMonitor(
        FacadeMonitorCallbacks::SetupFailedOf("TavrinSubscribeOptionsBuilderWrapper::withMonitor", setupFailedCallback),
        FacadeMonitorCallbacks::StreamEndedOf("TavrinSubscribeOptionsBuilderWrapper::withMonitor", streamEndedCallback),
        FacadeMonitorCallbacks::OptionsOf(monitorOptions));
    return shared_from_this();
}

std::shared_ptr<TavrinSubscribeOptionsBuilder> TavrinSubscribeOptionsBuilderWrapper::withConnectOptions(
    const TavrinStringArray& connectOptions) {
    wrappedSubscribeOptionsBuilder_->WithConnectOptions(TavrinStringHelper::fromObjCArray(connectOptions));
    return shared_from_this();
}

std::shared_ptr<TavrinSubscribeOptionsBuilder> TavrinSubscribeOptionsBuilderWrapper::withTags(
    const TavrinStringArray& tags) {
    wrappedSubscribeOptionsBuilder_->WithTags(TavrinStringHelper::fromObjCArray(tags));
    return shared_from_this();
}

std::shared_ptr<TavrinSubscribeOptionsBuilder> TavrinSubscribeOptionsBuilderWrapper::withStreamToken(
    const TavrinString& streamToken) {
    wrappedSubscribeOptionsBuilder_->WithStreamToken(TavrinStringHelper::toUtf8(streamToken));
    return shared_from_this();
}

std::shared_ptr<TavrinSubscribeOptionsBuilder> TavrinSubscribeOptionsBuilderWrapper::withSkipRetryOnUnauthorized() {
    wrappedSubscribeOptionsBuilder_->WithSkipRetryOnUnauthorized();
    return shared_from_this();
}

std::shared_ptr<TavrinSubscribeOptions> TavrinSubscribeOptionsBuilderWrapper::buildSubscribeOptions() {
    return std::make_shared<TavrinSubscribeOptionsWrapper>(wrappedSubscribeOptionsBuilder_->BuildSubscribeOptions());
}

}  // namespace facade
}  // namespace tavrin
