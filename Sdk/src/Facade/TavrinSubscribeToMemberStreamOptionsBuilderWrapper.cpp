#include "Facade/TavrinSubscribeToMemberStreamOptionsBuilderWrapper.h"

#include "Facade/FacadeMonitorCallbacks.h"
#include "Facade/TavrinArgumentCheck.h"
#include "Facade/TavrinSubscribeToMemberStreamOptionsWrapper.h"
#include "Sdk/Facade/TavrinStringHelper.h"

namespace tavrin {
namespace facade {

TavrinSubscribeToMemberStreamOptionsBuilderWrapper::TavrinSubscribeToMemberStreamOptionsBuilderWrapper(
    const std::shared_ptr<express::SubscribeToMemberStreamOptionsBuilder>& subscribeToMemberStreamOptionsBuilder)
    : wrappedSubscribeToMemberStreamOptionsBuilder_(subscribeToMemberStreamOptionsBuilder) {
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedSubscribeToMemberStreamOptionsBuilder_, "subscribeToMemberStreamOptionsBuilder",
                                 Error);
}

std::shared_ptr<TavrinSubscribeToMemberStreamOptionsBuilder>
TavrinSubscribeToMemberStreamOptionsBuilderWrapper::withCapabilities(const TavrinStringArray& capabilities) {
    wrappedSubscribeToMemberStreamOptionsBuilder_->WithCapabilities(TavrinStringHelper::fromObjCArray(capabilities));
    return shared_from_this();
}

std::shared_ptr<TavrinSubscribeToMemberStreamOptionsBuilder>
TavrinSubscribeToMemberStreamOptionsBuilderWrapper::withRendererOptions(
    const std::shared_ptr<TavrinRendererOptions>& rendererOptions) {
    if (rendererOptions) {
        wrappedSubscribeToMemberStreamOptionsBuilder_->WithRendererOptions(rendererOptions->nativeRendererOptions());
    }
    return shared_from_this();
}

std::shared_ptr<TavrinSubscribeToMemberStreamOptionsBuilder>
TavrinSubscribeToMemberStreamOptionsBuilderWrapper::withRenderer(const void* layer) {
    wrappedSubscribeToMemberStreamOptionsBuilder_->WithRenderer(layer);
    return shared_from_this();
}

std::shared_ptr<TavrinSubscribeToMemberStreamOptionsBuilder>
TavrinSubscribeToMemberStreamOptionsBuilderWrapper::withAudioOnlyRenderer() {
    wrappedSubscribeToMemberStreamOptionsBuilder_->WithAudioOnlyRenderer();
    return shared_from_this();
}

std::shared_ptr<TavrinSubscribeToMemberStreamOptionsBuilder>
TavrinSubscribeToMemberStreamOptionsBuilderWrapper::withRenderer() {
    wrappedSubscribeToMemberStreamOptionsBuilder_->WithRenderer();
    return shared_from_this();
}

std::shared_ptr<TavrinSubscribeToMemberStreamOptionsBuilder>
TavrinSubscribeToMemberStreamOptionsBuilderWrapper::withMonitor(
    const TavrinMonitorSetupFailedCallback& setupFailedCallback,
    const TavrinMonitorStreamEndedCallback& streamEndedCallback,
    const std::shared_ptr<TavrinMonitorOptions>& monitorOptions) {
    wrappedSubscribeToMemberStreamOptionsBuilder_->WithMonitor(
        FacadeMonitorCallbacks::SetupFailedOf("TavrinSubscribeToMemberStreamOptionsBuilderWrapper::withMonitor",
                                              setupFailedCallback),
        FacadeMonitorCallbacks::StreamEndedOf("TavrinSubscribeToMemberStreamOptionsBuilderWrapper::withMonitor",
                                              streamEndedCallback),
        FacadeMonitorCallbacks::OptionsOf(monitorOptions));
    return shared_from_this();
}

std::shared_ptr<TavrinSubscribeToMemberStreamOptionsBuilder>
TavrinSubscribeToMemberStreamOptionsBuilderWrapper::withConnectOptions(const TavrinStringArray& connectOptions) {
    wrappedSubscribeToMemberStreamOptionsBuilder_->WithConnectOptions(
        TavrinStringHelper::fromObjCArray(connectOptions));
    return shared_from_this();
}

std::shared_ptr<TavrinSubscribeToMemberStreamOptionsBuilder>
TavrinSubscribeToMemberStreamOptionsBuilderWrapper::withTags(const TavrinStringArray& tags) {
    wrappedSubscribeToMemberStreamOptionsBuilder_->WithTags(TavrinStringHelper::fromObjCArray(tags));
    return shared_from_this();
}

std::shared_ptr<TavrinSubscribeToMemberStreamOptionsBuilder>
TavrinSubscribeToMemberStreamOptionsBuilderWrapper::withStreamToken(const TavrinString& streamToken) {
    wrappedSubscribeToMemberStreamOptionsBuilder_->WithStreamToken(TavrinStringHelper::toUtf8(streamToken));
    return shared_from_this();
}

std::shared_ptr<TavrinSubscribeToMemberStreamOptionsBuilder>
TavrinSubscribeToMemberStreamOptionsBuilderWrapper::withSkipRetryOnUnauthorized() {
    wrappedSubscribeToMemberStreamOptionsBuilder_->WithSkipRetryOnUnauthorized();
    return shared_from_this();
}

std::shared_ptr<TavrinSubscribeToMemberStreamOptions>
TavrinSubscribeToMemberStreamOptionsBuilderWrapper::buildSubscribeToMemberStreamOptions() {
    return std::make_shared<TavrinSubscribeToMemberStreamOptionsWrapper>(
        wrappedSubscribeToMemberStreamOptionsBuilder_->BuildSubscribeToMemberStreamOptions());
}

}  // namespace facade
}  // namespace tavrin
