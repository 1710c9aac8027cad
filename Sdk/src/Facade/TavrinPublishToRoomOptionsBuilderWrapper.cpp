#include "Facade/TavrinPublishToRoomOptionsBuilderWrapper.h"

#include "Facade/TavrinArgumentCheck.h"
#include "Facade/TavrinPublishOptionsWrapper.h"
#include "Facade/TavrinPublishRemoteOptionsWrapper.h"
#include "Facade/TavrinPublishToRoomOptionsWrapper.h"
#include "Facade/TavrinRoomOptionsWrapper.h"
#include "Sdk/Facade/TavrinMemberRoleConverter.h"
#include "Sdk/Facade/TavrinStreamSelectionStrategyConverter.h"
#include "Sdk/Facade/TavrinStreamTypeConverter.h"
#include "Sdk/Facade/TavrinStringHelper.h"

namespace tavrin {
namespace facade {

namespace {

constexpr const char* kPublishToRoomOptionsBuilderClassName = "TavrinPublishToRoomOptionsBuilderWrapper";

}  // namespace

TavrinPublishToRoomOptionsBuilderWrapper::TavrinPublishToRoomOptionsBuilderWrapper(
    const std::shared_ptr<express::PublishToRoomOptionsBuilder>& publishToRoomOptionsBuilder)
    : wrappedPublishToRoomOptionsBuilder_(publishToRoomOptionsBuilder) {
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedPublishToRoomOptionsBuilder_, "publishToRoomOptionsBuilder", Error);
}

std::shared_ptr<TavrinPublishToRoomOptionsBuilder> TavrinPublishToRoomOptionsBuilderWrapper::withRoomOptions(
    const std::shared_ptr<TavrinRoomOptions>& roomOptions) {
    const auto& wrapper = TavrinArgumentCheck::RequireWrapper<TavrinRoomOptionsWrapper>(
        roomOptions, kPublishToRoomOptionsBuilderClassName, "withRoomOptions", "roomOptions", logging::LogLevel::Warn);
    wrappedPublishToRoomOptionsBuilder_->WithRoomOptions(wrapper.roomOptions());
    return shared_from_this();
}

std::shared_ptr<TavrinPublishToRoomOptionsBuilder> TavrinPublishToRoomOptionsBuilderWrapper::withRoomId(
    const TavrinString& roomId) {
    wrappedPublishToRoomOptionsBuilder_->WithRoomId(TavrinStringHelper::toUtf8(roomId));
    return shared_from_this();
}

std::shared_ptr<TavrinPublishToRoomOptionsBuilder> TavrinPublishToRoomOptionsBuilderWrapper::withMemberRole(
    TavrinMemberRole memberRole) {
    wrappedPublishToRoomOptionsBuilder_->WithMemberRole(TavrinMemberRoleConverter::fromObjCEnum(memberRole));
    return shared_from_this();
}

std::shared_ptr<TavrinPublishToRoomOptionsBuilder> TavrinPublishToRoomOptionsBuilderWrapper::withStreamType(
    TavrinStreamType streamType) {
    wrappedPublishToRoomOptionsBuilder_->WithStreamType(TavrinStreamTypeConverter::fromObjCEnum(streamType));
    return shared_from_this();
}

std::shared_ptr<TavrinPublishToRoomOptionsBuilder> TavrinPublishToRoomOptionsBuilderWrapper::withScreenName(
    const TavrinString& screenName) {
    wrappedPublishToRoomOptionsBuilder_->WithScreenName(TavrinStringHelper::toUtf8(screenName));
    return shared_from_this();
}

std::shared_ptr<TavrinPublishToRoomOptionsBuilder>
TavrinPublishToRoomOptionsBuilderWrapper::withViewerStreamSelectionStrategy(TavrinStreamSelectionStrategy strategy) {
    wrappedPublishToRoomOptionsBuilder_->WithViewerStreamSelectionStrategy(
        TavrinStreamSelectionStrategyConverter::fromObjCEnum(strategy));
    return shared_from_this();
}

std::shared_ptr<TavrinPublishToRoomOptionsBuilder> TavrinPublishToRoomOptionsBuilderWrapper::withWildcardTokens() {
    wrappedPublishToRoomOptionsBuilder_->WithWildcardTokens();
    return shared_from_this();
}

std::shared_ptr<TavrinPublishToRoomOptionsBuilder> TavrinPublishToRoomOptionsBuilderWrapper::withPublishOptions(
    const std::shared_ptr<TavrinPublishOptions>& publishOptions) {
    const auto& wrapper = TavrinArgumentCheck::RequireWrapper<TavrinPublishOptionsWrapper>(
        publishOptions, kPublishToRoomOptionsBuilderClassName, "withPublishOptions", "publishOptions",
        logging::LogLevel::Warn);
    wrappedPublishToRoomOptionsBuilder_->WithPublishOptions(wrapper.publishOptions());
    return shared_from_this();
}

std::shared_ptr<TavrinPublishToRoomOptionsBuilder> TavrinPublishToRoomOptionsBuilderWrapper::withPublishRemoteOptions(
    const std::shared_ptr<TavrinPublishRemoteOptions>& publishRemoteOptions) {
    const auto& wrapper = TavrinArgumentCheck::RequireWrapper<TavrinPublishRemoteOptionsWrapper>(
        publishRemoteOptions, kPublishToRoomOptionsBuilderClassName, "withPublishRemoteOptions", "publishRemoteOptions",
        logging::LogLevel::Warn);
    wrappedPublishToRoomOptionsBuilder_->WithPublishRemoteOptions(wrapper.publishRemoteOptions());
    return shared_from_this();
}

std::shared_ptr<TavrinPublishToRoomOptionsBuilder>
TavrinPublishToRoomOptionsBuilderWrapper::withMemberRoleUpdateDeferralUntilFirstDataPublished() {
    wrappedPublishToRoomOptionsBuilder_->WithMemberRoleUpdateDeferralUntilFirstDataPublished();
    return shared_from_this();
}

std::shared_ptr<TavrinPublishToRoomOptions> TavrinPublishToRoomOptionsBuilderWrapper::buildPublishToRoomOptions() {
    return std::make_shared<TavrinPublishToRoomOptionsWrapper>(
        wrappedPublishToRoomOptionsBuilder_->BuildPublishToRoomOptions());
}

}  // namespace facade
}  // namespace tavrin
