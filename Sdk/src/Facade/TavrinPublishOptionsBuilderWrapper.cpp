#include "Facade/TavrinPublishOptionsBuilderWrapper.h"

#include "Facade/FacadeMonitorCallbacks.h"
#include "Facade/TavrinArgumentCheck.h"
#include "Facade/TavrinPublishOptionsWrapper.h"
#include "Sdk/Facade/TavrinMediaTrackOptionsConverter.h"
#include "Sdk/Facade/TavrinStringHelper.h"

namespace tavrin {
namespace facade {

namespace {

constexpr const char* kPublishOptionsBuilderClassName = "TavrinPublishOptionsBuilderWrapper";

}  // namespace

TavrinPublishOptionsBuilderWrapper::TavrinPublishOptionsBuilderWrapper(
    const std::shared_ptr<express::PublishOptionsBuilder>& publishOptionsBuilder)
    : wrappedPublishOptionsBuilder_(publishOptionsBuilder) {
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedPublishOptionsBuilder_, "publishOptionsBuilder", Error);
}

std::shared_ptr<TavrinPublishOptionsBuilder> TavrinPublishOptionsBuilderWrapper::withCapabilities(
    const TavrinStringArray& capabilities) {
    wrappedPublishOptionsBuilder_->WithCapabilities(TavrinStringHelper::fromObjCArray(capabilities));
    return shared_from_this();
}

std::shared_ptr<TavrinPublishOptionsBuilder> TavrinPublishOptionsBuilderWrapper::withMediaConstraints(
    const std::shared_ptr<TavrinUserMediaOptions>& mediaConstraints) {
    if (!mediaConstraints) {
        TavrinArgumentCheck::RefuseNull(kPublishOptionsBuilderClassName, "withMediaConstraints", "mediaConstraints",
                                        logging::LogLevel::Warn);
    }
    wrappedPublishOptionsBuilder_->WithMediaConstraints(
        TavrinMediaTrackOptionsConverter::fromObjCUserMediaOptions(*mediaConstraints));
    return shared_from_this();
}

std::shared_ptr<TavrinPublishOptionsBuilder> TavrinPublishOptionsBuilderWrapper::withUserMedia(
    const std::shared_ptr<TavrinUserMediaStreamWrapper>& userMediaStream) {
    if (!userMediaStream) {
        TavrinArgumentCheck::RefuseNull(kPublishOptionsBuilderClassName, "withUserMedia", "userMediaStream",
                                        logging::LogLevel::Warn);
    }
    wrappedPublishOptionsBuilder_->WithUserMedia(*userMediaStream->userMediaStream());
    return shared_from_this();
}

std::shared_ptr<TavrinPublishOptionsBuilder> TavrinPublishOptionsBuilderWrapper::withPreviewRendererOptions(
    const std::shared_ptr<TavrinRendererOptions>& rendererOptions) {
    if (rendererOptions) {
        wrappedPublishOptionsBuilder_->WithPreviewRendererOptions(rendererOptions->nativeRendererOptions());
    }
    return shared_from_this();
}

std::shared_ptr<TavrinPublishOptionsBuilder> TavrinPublishOptionsBuilderWrapper::withPreviewRenderer(
    const void* layer) {
    wrappedPublishOptionsBuilder_->WithPreviewRenderer(layer);
    return shared_from_this();
}

std::shared_ptr<TavrinPublishOptionsBuilder> TavrinPublishOptionsBuilderWrapper::withPreviewRenderer() {
    wrappedPublishOptionsBuilder_->WithPreviewRenderer();
    return shared_from_this();
}

std::shared_ptr<TavrinPublishOptionsBuilder> TavrinPublishOptionsBuilderWrapper::withMonitor(
    const TavrinMonitorSetupFailedCallback& setupFailedCallback,
    const TavrinMonitorStreamEndedCallback& streamEndedCallback,
    const std::shared_ptr<TavrinMonitorOptions>& monitorOptions) {
    wrappedPublishOptionsBuilder_->WithMonitor(
        FacadeMonitorCallbacks::SetupFailedOf("TavrinPublishOptionsBuilderWrapper::withMonitor", setupFailedCallback),
        FacadeMonitorCallbacks::StreamEndedOf("TavrinPublishOptionsBuilderWrapper::withMonitor", streamEndedCallback),
        FacadeMonitorCallbacks::OptionsOf(monitorOptions));
    return shared_from_this();
}

std::shared_ptr<TavrinPublishOptionsBuilder> TavrinPublishOptionsBuilderWrapper::withConnectOptions(
    const TavrinStringArray& connectOptions) {
    wrappedPublishOptionsBuilder_->WithConnectOptions(TavrinStringHelper::fromObjCArray(connectOptions));
    return shared_from_this();
}

std::shared_ptr<TavrinPublishOptionsBuilder> TavrinPublishOptionsBuilderWrapper::withTags(
    const TavrinStringArray& tags) {
    wrappedPublishOptionsBuilder_->WithTags(TavrinStringHelper::fromObjCArray(tags));
    return shared_from_this();
}

std::shared_ptr<TavrinPublishOptionsBuilder> TavrinPublishOptionsBuilderWrapper::withStreamToken(
    const TavrinString& streamToken) {
    wrappedPublishOptionsBuilder_->WithStreamToken(TavrinStringHelper::toUtf8(streamToken));
    return shared_from_this();
}

std::shared_ptr<TavrinPublishOptionsBuilder> TavrinPublishOptionsBuilderWrapper::withSkipRetryOnUnauthorized() {
    wrappedPublishOptionsBuilder_->WithSkipRetryOnUnauthorized();
    return shared_from_this();
}

std::shared_ptr<TavrinPublishOptions> TavrinPublishOptionsBuilderWrapper::buildPublishOptions() {
    return std::make_shared<TavrinPublishOptionsWrapper>(wrappedPublishOptionsBuilder_->BuildPublishOptions());
}

}  // namespace facade
}  // namespace tavrin
