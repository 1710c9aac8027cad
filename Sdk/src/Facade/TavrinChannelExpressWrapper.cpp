/*
 * Public entry point for joining, creating and publishing to channels, laid over the core's
 * ChannelExpress. Each operation first checks its callbacks, then takes the core options out of
 * the public options object, then calls the core with callbacks adapted by FacadeExpressCallbacks.
 * A missing main callback is refused outright, since there is nobody to tell. Other bad arguments
 * are reported and answered through that callback with BadRequest and null objects, and the core
 * is not called.
 */
#include "Sdk/Facade/TavrinChannelExpressWrapper.h"

#include "Sdk/Facade/TavrinKovraExpressWrapper.h"

#include "Facade/FacadeDelivery.h"
#include "Facade/FacadeExpressCallbacks.h"
#include "Facade/TavrinArgumentCheck.h"
#include "Facade/TavrinChannelOptionsWrapper.h"
#include "Facade/TavrinJoinChannelOptionsWrapper.h"
#include "Facade/TavrinPublishToChannelOptionsWrapper.h"

namespace tavrin {
namespace facade {

namespace {

// These labels go to FacadeDelivery and to the callback adapters to name the operation. The last
// two spell the method differently from the C++ name, for instance "publishToChannel:withCallback"
// for publishToChannelWithCallback, so a search for the method name won't find them.
constexpr const char* kChannelExpressWrapperJoinChannel = "TavrinChannelExpressWrapper::joinChannel:";
constexpr const char* kChannelExpressWrapperCreateChannel = "TavrinChannelExpressWrapper::createChannel:";
constexpr const char* kChannelExpressWrapperPublish = "TavrinChannelExpressWrapper::publishToChannel:";
constexpr const char* kChannelExpressWrapperPublishWithPreview =
    "TavrinChannelExpressWrapper::publishToChannelWithPreview:";
constexpr const char* kChannelExpressWrapperPublishWithCallback =
    "TavrinChannelExpressWrapper::publishToChannel:withCallback";
constexpr const char* kChannelExpressWrapperPublishWithPreviewCallback =
    "TavrinChannelExpressWrapper::publishToChannel:withPreviewCallback";

}  // namespace

TavrinChannelExpressWrapper::TavrinChannelExpressWrapper(const std::shared_ptr<express::ChannelExpress>& channelExpress)
    : wrappedChannelExpress_(channelExpress) {
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedChannelExpress_, "channelExpress", Error);
}

void TavrinChannelExpressWrapper::joinChannel(const std::shared_ptr<TavrinJoinChannelOptions>& options,
                                              const JoinChannelCallback& joinChannelCallback,
                                              const SubscriberCallback& subscriberCallback) {
    // Checked before everything else because the later failures are answered through this
    // callback. No return follows RefuseNull, so the code below counts on control not coming back
    // with an empty callback.
    if (!joinChannelCallback) {
        FacadeDelivery::RefuseNull(kChannelExpressWrapperJoinChannel, "joinChannelCallback");
    }
    // Unlike a missing join callback, this can still be answered: the caller gets BadRequest and a
    // null second argument before the method returns, on the calling thread.
    if (!subscriberCallback) {
        FacadeDelivery::ReportNullArgument(kChannelExpressWrapperJoinChannel, "subscriberCallback");
        joinChannelCallback(FacadeDelivery::BadRequest(), nullptr);
        return;
    }
    // Own gives a plain pointer into the options object, which the caller's shared_ptr keeps alive
    // during this call. A null result ends the join before the core sees it.
    const auto* ownOptions = FacadeDelivery::Own<TavrinJoinChannelOptionsWrapper>(options);
    if (!ownOptions) {
        FacadeDelivery::ReportNullArgument(kChannelExpressWrapperJoinChannel, "options");
        joinChannelCallback(FacadeDelivery::BadRequest(), nullptr);
        return;
    }
    // Two separate adapters are passed, one for the outcome of the join and one for subscribing.
    // Both carry the same label, so the label alone doesn't tell which of them was involved.
    wrappedChannelExpress_->JoinChannel(
        ownOptions->joinChannelOptions(),
        FacadeExpressCallbacks::JoiningRoom(kChannelExpressWrapperJoinChannel, joinChannelCallback),
        FacadeExpressCallbacks::Subscribing(kChannelExpressWrapperJoinChannel, subscriberCallback));
}

void TavrinChannelExpressWrapper::createChannel(const std::shared_ptr<TavrinChannelOptions>& options,
                                                const CreateChannelCallback& createChannelCallback) {
    // Must come before the options check, which calls this callback to answer a failure.
    if (!createChannelCallback) {
        FacadeDelivery::RefuseNull(kChannelExpressWrapperCreateChannel, "createChannelCallback");
    }
    const auto* ownOptions = FacadeDelivery::Own<TavrinChannelOptionsWrapper>(options);
    if (!ownOptions) {
        FacadeDelivery::ReportNullArgument(kChannelExpressWrapperCreateChannel, "options");
        createChannelCallback(FacadeDelivery::BadRequest(), nullptr);
        return;
    }
    // Uses the CreatingRoom adapter, not JoiningRoom, although both operations answer a failure
    // with a status and one null object.
    wrappedChannelExpress_->CreateChannel(
        ownOptions->channelOptions(),
        FacadeExpressCallbacks::CreatingRoom(kChannelExpressWrapperCreateChannel, createChannelCallback));
}

// Simplest of four publish variants. They take the same options type and all end in the core's
// PublishToChannel; what differs is the adapter, and with it the arguments the caller's callback
// receives.
void TavrinChannelExpressWrapper::publishToChannel(const std::shared_ptr<TavrinPublishToChannelOptions>& options,
                                                   const PublishCallback& publisherCallback) {
    if (!publisherCallback) {
        FacadeDelivery::RefuseNull(kChannelExpressWrapperPublish, "publisherCallback");
    }
    const auto* ownOptions = FacadeDelivery::Own<TavrinPublishToChannelOptionsWrapper>(options);
    if (!ownOptions) {
        FacadeDelivery::ReportNullArgument(kChannelExpressWrapperPublish, "options");
        publisherCallback(FacadeDelivery::BadRequest(), nullptr);
        return;
    }
    // When adding a variant, keep label, adapter and callback type in step, as the adapter sets
    // the shape of the callback handed to the core.
    wrappedChannelExpress_->PublishToChannel(
        ownOptions->publishToChannelOptions(),
        FacadeExpressCallbacks::Publishing(kChannelExpressWrapperPublish, publisherCallback));
}

void TavrinChannelExpressWrapper::publishToChannelWithPreview(
    const std::shared_ptr<TavrinPublishToChannelOptions>& options,
    const PublishWithPreviewCallback& publisherCallback) {
    if (!publisherCallback) {
        FacadeDelivery::RefuseNull(kChannelExpressWrapperPublishWithPreview, "publisherCallback");
    }
    const auto* ownOptions = FacadeDelivery::Own<TavrinPublishToChannelOptionsWrapper>(options);
    if (!ownOptions) {
        FacadeDelivery::ReportNullArgument(kChannelExpressWrapperPublishWithPreview, "options");
        // The preview callback takes two objects after the status, so a failure passes two nulls
        // where publishToChannel passes one.
        publisherCallback(FacadeDelivery::BadRequest(), nullptr, nullptr);
        return;
    }
    wrappedChannelExpress_->PublishToChannel(
        ownOptions->publishToChannelOptions(),
        FacadeExpressCallbacks::PublishingWithPreview(kChannelExpressWrapperPublishWithPreview, publisherCallback));
}

// Variant whose callback also receives a room service. Its failure answer has two nulls like the
// preview variant, but the callback type and adapter are different, so the two can't be swapped.
void TavrinChannelExpressWrapper::publishToChannelWithCallback(
    const std::shared_ptr<TavrinPublishToChannelOptions>& options,
    const PublishWithRoomServiceCallback& publisherCallback) {
    if (!publisherCallback) {
        FacadeDelivery::RefuseNull(kChannelExpressWrapperPublishWithCallback, "publisherCallback");
    }
    const auto* ownOptions = FacadeDelivery::Own<TavrinPublishToChannelOptionsWrapper>(options);
    if (!ownOptions) {
        FacadeDelivery::ReportNullArgument(kChannelExpressWrapperPublishWithCallback, "options");
        publisherCallback(FacadeDelivery::BadRequest(), nullptr, nullptr);
        return;
    }
    wrappedChannelExpress_->PublishToChannel(ownOptions->publishToChannelOptions(),
                                             FacadeExpressCallbacks::PublishingWithRoomService(
                                                 kChannelExpressWrapperPublishWithCallback, publisherCallback));
}

void TavrinChannelExpressWrapper::publishToChannelWithPreviewCallback(
    const std::shared_ptr<TavrinPublishToChannelOptions>& options,
    const PublishWithRoomServiceAndPreviewCallback& publisherCallback) {
    if (!publisherCallback) {
        FacadeDelivery::RefuseNull(kChannelExpressWrapperPublishWithPreviewCallback, "publisherCallback");
    }
    const auto* ownOptions = FacadeDelivery::Own<TavrinPublishToChannelOptionsWrapper>(options);
    if (!ownOptions) {
        FacadeDelivery::ReportNullArgument(kChannelExpressWrapperPublishWithPreviewCallback, "options");
        // Room service and preview together make this the longest callback: a status and three
        // objects, all null on failure.
        publisherCallback(FacadeDelivery::BadRequest(), nullptr, nullptr, nullptr);
        return;
    }
    wrappedChannelExpress_->PublishToChannel(ownOptions->publishToChannelOptions(),
                                             FacadeExpressCallbacks::PublishingWithRoomServiceAndPreview(
                                                 kChannelExpressWrapperPublishWithPreviewCallback, publisherCallback));
}

// Builds a new wrapper on each call around what the core returns, so two results may stand for the
// same core object and yet differ as pointers. Compare or cache with that in mind.
std::shared_ptr<TavrinKovraExpressWrapper> TavrinChannelExpressWrapper::kovraExpress() const {
    return std::make_shared<TavrinKovraExpressWrapper>(wrappedChannelExpress_->GetKovraExpress());
}

// Like kovraExpress, gives a fresh wrapper each time; keep the returned pointer if a stable one is
// needed.
std::shared_ptr<TavrinRoomExpressWrapper> TavrinChannelExpressWrapper::roomExpress() const {
    return std::make_shared<TavrinRoomExpressWrapper>(wrappedChannelExpress_->GetRoomExpress());
}

}  // namespace facade
}  // namespace tavrin
