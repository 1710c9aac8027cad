#include "Facade/TavrinPublishRemoteOptionsBuilderWrapper.h"

#include "Facade/TavrinArgumentCheck.h"
#include "Facade/TavrinPublishRemoteOptionsWrapper.h"
#include "Sdk/Facade/TavrinDuration.h"
#include "Sdk/Facade/TavrinStringHelper.h"

namespace tavrin {
namespace facade {

TavrinPublishRemoteOptionsBuilderWrapper::TavrinPublishRemoteOptionsBuilderWrapper(
    const std::shared_ptr<express::PublishRemoteOptionsBuilder>& publishRemoteOptionsBuilder)
    : wrappedPublishRemoteOptionsBuilder_(publishRemoteOptionsBuilder) {
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedPublishRemoteOptionsBuilder_, "publishRemoteOptionsBuilder", Error);
}

std::shared_ptr<TavrinPublishRemoteOptionsBuilder> TavrinPublishRemoteOptionsBuilderWrapper::withCapabilities(
    const TavrinStringArray& capabilities) {
    wrappedPublishRemoteOptionsBuilder_->WithCapabilities(TavrinStringHelper::fromObjCArray(capabilities));
    return shared_from_this();
}

std::shared_ptr<TavrinPublishRemoteOptionsBuilder> TavrinPublishRemoteOptionsBuilderWrapper::withStreamUri(
    const TavrinString& streamUri) {
    wrappedPublishRemoteOptionsBuilder_->WithStreamUri(TavrinStringHelper::toUtf8(streamUri));
    return shared_from_this();
}

std::shared_ptr<TavrinPublishRemoteOptionsBuilder> TavrinPublishRemoteOptionsBuilderWrapper::withConnectOptions(
    const TavrinStringArray& connectOptions) {
    wrappedPublishRemoteOptionsBuilder_->WithConnectOptions(TavrinStringHelper::fromObjCArray(connectOptions));
    return shared_from_this();
}

std::shared_ptr<TavrinPublishRemoteOptionsBuilder> TavrinPublishRemoteOptionsBuilderWrapper::withTags(
    const TavrinStringArray& tags) {
    wrappedPublishRemoteOptionsBuilder_->WithTags(TavrinStringHelper::fromObjCArray(tags));
    return shared_from_this();
}

std::shared_ptr<TavrinPublishRemoteOptionsBuilder> TavrinPublishRemoteOptionsBuilderWrapper::withPrerollSkipDuration(
    TavrinTimeInterval prerollSkipDuration) {
    wrappedPublishRemoteOptionsBuilder_->WithPrerollSkipDuration(
        TavrinDuration(prerollSkipDuration).getCppMilliseconds());
    return shared_from_this();
}

std::shared_ptr<TavrinPublishRemoteOptionsBuilder>
TavrinPublishRemoteOptionsBuilderWrapper::withMaximumFrameRateConstraint(double framesPerSecond) {
    wrappedPublishRemoteOptionsBuilder_->WithMaximumFrameRateConstraint(framesPerSecond);
    return shared_from_this();
}

std::shared_ptr<TavrinPublishRemoteOptionsBuilder>
TavrinPublishRemoteOptionsBuilderWrapper::withExactFrameRateConstraint(double framesPerSecond) {
    wrappedPublishRemoteOptionsBuilder_->WithExactFrameRateConstraint(framesPerSecond);
    return shared_from_this();
}

std::shared_ptr<TavrinPublishRemoteOptionsBuilder> TavrinPublishRemoteOptionsBuilderWrapper::withStreamToken(
    const TavrinString& streamToken) {
    wrappedPublishRemoteOptionsBuilder_->WithStreamToken(TavrinStringHelper::toUtf8(streamToken));
    return shared_from_this();
}

std::shared_ptr<TavrinPublishRemoteOptionsBuilder> TavrinPublishRemoteOptionsBuilderWrapper::withDetachedPublisher() {
    wrappedPublishRemoteOptionsBuilder_->WithDetachedPublisher();
    return shared_from_this();
}

std::shared_ptr<TavrinPublishRemoteOptions> TavrinPublishRemoteOptionsBuilderWrapper::buildPublishRemoteOptions() {
    return std::make_shared<TavrinPublishRemoteOptionsWrapper>(
        wrappedPublishRemoteOptionsBuilder_->BuildPublishRemoteOptions());
}

}  // namespace facade
}  // namespace tavrin
