#include "Facade/TavrinPublishToChannelOptionsBuilderWrapper.h"

#include "Facade/TavrinArgumentCheck.h"
#include "Facade/TavrinChannelOptionsWrapper.h"
#include "Facade/TavrinPublishOptionsWrapper.h"
#include "Facade/TavrinPublishRemoteOptionsWrapper.h"
#include "Facade/TavrinPublishToChannelOptionsWrapper.h"
#include "Sdk/Facade/TavrinMemberRoleConverter.h"
#include "Sdk/Facade/TavrinStreamSelectionStrategyConverter.h"
#include "Sdk/Facade/TavrinStreamTypeConverter.h"
#include "Sdk/Facade/TavrinStringHelper.h"

namespace tavrin {
namespace facade {

namespace {

constexpr const char* kPublishToChannelOptionsBuilderClassName = "TavrinPublishToChannelOptionsBuilderWrapper";

}  // namespace

TavrinPublishToChannelOptionsBuilderWrapper::TavrinPublishToChannelOptionsBuilderWrapper(
    const std::shared_ptr<express::PublishToChannelOptionsBuilder>& publishToChannelOptionsBuilder)
    : wrappedPublishToChannelOptionsBuilder_(publishToChannelOptionsBuilder) {
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedPublishToChannelOptionsBuilder_, "publishToChannelOptionsBuilder", Error);
}

std::shared_ptr<TavrinPublishToChannelOptionsBuilder> TavrinPublishToChannelOptionsBuilderWrapper::withChannelOptions(
    const std::shared_ptr<TavrinChannelOptions>& channelOptions) {
    const auto& wrapper = TavrinArgumentCheck::RequireWrapper<TavrinChannelOptionsWrapper>(
        channelOptions, kPublishToChannelOptionsBuilderClassName, "withChannelOptions", "channelOptions",
        logging::LogLevel::Warn);
    wrappedPublishToChannelOptionsBuilder_->WithChannelOptions(wrapper.channelOptions());
    return shared_from_this();
}

std::shared_ptr<TavrinPublishToChannelOptionsBuilder> TavrinPublishToChannelOptionsBuilderWrapper::withChannelId(
    const TavrinString& channelId) {
    wrappedPublishToChannelOptionsBuilder_->WithChannelId(TavrinStringHelper::toUtf8(channelId));
    return shared_from_this();
}

std::shared_ptr<TavrinPublishToChannelOptionsBuilder> TavrinPublishToChannelOptionsBuilderWrapper::withMemberRole(
    TavrinMemberRole memberRole) {
    wrappedPublishToChannelOptionsBuilder_->WithMemberRole(TavrinMemberRoleConverter::fromObjCEnum(memberRole));
    return shared_from_this();
}

std::shared_ptr<TavrinPublishToChannelOptionsBuilder> TavrinPublishToChannelOptionsBuilderWrapper::withStreamType(
    TavrinStreamType streamType) {
    wrappedPublishToChannelOptionsBuilder_->WithStreamType(TavrinStreamTypeConverter::fromObjCEnum(streamType));
    return shared_from_this();
}

std::shared_ptr<TavrinPublishToChannelOptionsBuilder> TavrinPublishToChannelOptionsBuilderWrapper::withScreenName(
    const TavrinString& screenName) {
    wrappedPublishToChannelOptionsBuilder_->WithScreenName(TavrinStringHelper::toUtf8(screenName));
    return shared_from_this();
}

std::shared_ptr<TavrinPublishToChannelOptionsBuilder>
TavrinPublishToChannelOptionsBuilderWrapper::withViewerStreamSelectionStrategy(TavrinStreamSelectionStrategy strategy) {
    wrappedPublishToChannelOptionsBuilder_->WithViewerStreamSelectionStrategy(
        TavrinStreamSelectionStrategyConverter::fromObjCEnum(strategy));
    return shared_from_this();
}

std::shared_ptr<TavrinPublishToChannelOptionsBuilder>
TavrinPublishToChannelOptionsBuilderWrapper::withoutWildcardTokens() {
    wrappedPublishToChannelOptionsBuilder_->WithoutWildcardTokens();
    return shared_from_this();
}

std::shared_ptr<TavrinPublishToChannelOptionsBuilder> TavrinPublishToChannelOptionsBuilderWrapper::withPublishOptions(
    const std::shared_ptr<TavrinPublishOptions>& publishOptions) {
    const auto& wrapper = TavrinArgumentCheck::RequireWrapper<TavrinPublishOptionsWrapper>(
        publishOptions, kPublishToChannelOptionsBuilderClassName, "withPublishOptions", "publishOptions",
        logging::LogLevel::Warn);
    wrappedPublishToChannelOptionsBuilder_->WithPublishOptions(wrapper.publishOptions());
    return shared_from_this();
}

std::shared_ptr<TavrinPublishToChannelOptionsBuilder>
TavrinPublishToChannelOptionsBuilderWrapper::withPublishRemoteOptions(
    const std::shared_ptr<TavrinPublishRemoteOptions>& publishRemoteOptions) {
    const auto& wrapper = TavrinArgumentCheck::RequireWrapper<TavrinPublishRemoteOptionsWrapper>(
        publishRemoteOptions, kPublishToChannelOptionsBuilderClassName, "withPublishRemoteOptions",
        "publishRemoteOptions", logging::LogLevel::Warn);
    wrappedPublishToChannelOptionsBuilder_->WithPublishRemoteOptions(wrapper.publishRemoteOptions());
    return shared_from_this();
}

std::shared_ptr<TavrinPublishToChannelOptionsBuilder>
TavrinPublishToChannelOptionsBuilderWrapper::withMemberRoleUpdateDeferralUntilFirstDataPublished() {
    wrappedPublishToChannelOptionsBuilder_->WithMemberRoleUpdateDeferralUntilFirstDataPublished();
    return shared_from_this();
}

std::shared_ptr<TavrinPublishToChannelOptions>
TavrinPublishToChannelOptionsBuilderWrapper::buildPublishToChannelOptions() {
    return std::make_shared<TavrinPublishToChannelOptionsWrapper>(
        wrappedPublishToChannelOptionsBuilder_->BuildPublishToChannelOptions());
}

}  // namespace facade
}  // namespace tavrin
