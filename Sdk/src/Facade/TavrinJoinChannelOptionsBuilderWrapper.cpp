/*
 * Turns facade join-channel settings into calls on a core builder. Each setter converts its
 * argument where needed, forwards it and returns this same wrapper, so calls can be chained. The
 * settings themselves are kept by the core builder, and buildJoinChannelOptions wraps what that
 * builder produces.
 */
#include "Facade/TavrinJoinChannelOptionsBuilderWrapper.h"

#include "Facade/TavrinArgumentCheck.h"
#include "Facade/TavrinJoinChannelOptionsWrapper.h"
#include "Facade/TavrinJoinRoomOptionsWrapper.h"
#include "Sdk/Facade/TavrinStreamSelectionStrategyConverter.h"
#include "Sdk/Facade/TavrinStringHelper.h"

namespace tavrin {
namespace facade {

namespace {

constexpr const char* kJoinChannelOptionsBuilderClassName = "TavrinJoinChannelOptionsBuilderWrapper";

}  // namespace

TavrinJoinChannelOptionsBuilderWrapper::TavrinJoinChannelOptionsBuilderWrapper(
    const std::shared_ptr<express::JoinChannelOptionsBuilder>& joinChannelOptionsBuilder)
    : wrappedJoinChannelOptionsBuilder_(joinChannelOptionsBuilder) {
    // The setters dereference the builder without a test, so null must not get past this point.
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedJoinChannelOptionsBuilder_, "joinChannelOptionsBuilder", Error);
}

std::shared_ptr<TavrinJoinChannelOptionsBuilder> TavrinJoinChannelOptionsBuilderWrapper::withRendererOptions(
    const std::shared_ptr<TavrinRendererOptions>& rendererOptions) {
    // Null options are skipped: the core is not called, whatever was set before stays, and the
    // chain goes on. withJoinRoomOptions treats its argument more strictly.
    if (rendererOptions) {
        wrappedJoinChannelOptionsBuilder_->WithRendererOptions(rendererOptions->nativeRendererOptions());
    }
    return shared_from_this();
}

std::shared_ptr<TavrinJoinChannelOptionsBuilder> TavrinJoinChannelOptionsBuilderWrapper::withRenderer(
    const void* layer) {
    // The layer is passed on as an untyped pointer; this wrapper neither tests it for null nor
    // takes ownership of it.
    wrappedJoinChannelOptionsBuilder_->WithRenderer(layer);
    return shared_from_this();
}

std::shared_ptr<TavrinJoinChannelOptionsBuilder> TavrinJoinChannelOptionsBuilderWrapper::withAudioOnlyRenderer() {
    wrappedJoinChannelOptionsBuilder_->WithAudioOnlyRenderer();
    return shared_from_this();
}

// Calls the core's overload without arguments, so it is not the same request as
// withRenderer(nullptr).
std::shared_ptr<TavrinJoinChannelOptionsBuilder> TavrinJoinChannelOptionsBuilderWrapper::withRenderer() {
    wrappedJoinChannelOptionsBuilder_->WithRenderer();
    return shared_from_this();
}

std::shared_ptr<TavrinJoinChannelOptionsBuilder> TavrinJoinChannelOptionsBuilderWrapper::withStreamSelectionStrategy(
    TavrinStreamSelectionStrategy strategy) {
    // The strategy is converted before the core is called, so a conversion that throws leaves the
    // builder as it was.
    wrappedJoinChannelOptionsBuilder_->WithStreamSelectionStrategy(
        TavrinStreamSelectionStrategyConverter::fromObjCEnum(strategy));
    return shared_from_this();
}

std::shared_ptr<TavrinJoinChannelOptionsBuilder> TavrinJoinChannelOptionsBuilderWrapper::withJoinRoomOptions(
    const std::shared_ptr<TavrinJoinRoomOptions>& joinRoomOptions) {
    // The core's options are reachable only through the concrete wrapper, not through the pointer
    // type passed in. The result is used as a reference with no further test, so RequireWrapper
    // must not return for an argument it cannot accept.
    const auto& wrapper = TavrinArgumentCheck::RequireWrapper<TavrinJoinRoomOptionsWrapper>(
        joinRoomOptions, kJoinChannelOptionsBuilderClassName, "withJoinRoomOptions", "joinRoomOptions",
        logging::LogLevel::Warn);
    wrappedJoinChannelOptionsBuilder_->WithJoinRoomOptions(wrapper.joinRoomOptions());
    return shared_from_this();
}

std::shared_ptr<TavrinJoinChannelOptionsBuilder> TavrinJoinChannelOptionsBuilderWrapper::withStreamToken(
    const TavrinString& streamToken) {
    wrappedJoinChannelOptionsBuilder_->WithStreamToken(TavrinStringHelper::toUtf8(streamToken));
    return shared_from_this();
}

std::shared_ptr<TavrinJoinChannelOptionsBuilder> TavrinJoinChannelOptionsBuilderWrapper::withSkipRetryOnUnauthorized() {
    wrappedJoinChannelOptionsBuilder_->WithSkipRetryOnUnauthorized();
    return shared_from_this();
}

// Each call asks the core builder to build again and puts the result in a new wrapper, whose
// constructor refuses a null result.
std::shared_ptr<TavrinJoinChannelOptions> TavrinJoinChannelOptionsBuilderWrapper::buildJoinChannelOptions() {
    return std::make_shared<TavrinJoinChannelOptionsWrapper>(
        wrappedJoinChannelOptionsBuilder_->BuildJoinChannelOptions());
}

}  // namespace facade
}  // namespace tavrin
