#include "Sdk/Facade/TavrinRoomExpressWrapper.h"

#include "Sdk/Facade/TavrinKovraExpressWrapper.h"
#include "Sdk/Facade/TavrinMemberWrapper.h"
#include "Sdk/Facade/TavrinStreamWrapper.h"

#include "Facade/FacadeDelivery.h"
#include "Facade/FacadeExpressCallbacks.h"
#include "Facade/TavrinArgumentCheck.h"
#include "Facade/TavrinJoinRoomOptionsWrapper.h"
#include "Facade/TavrinPublishToRoomOptionsWrapper.h"
#include "Facade/TavrinRoomOptionsWrapper.h"
#include "Facade/TavrinSubscribeToMemberStreamOptionsWrapper.h"

namespace tavrin {
namespace facade {

namespace {

constexpr const char* kRoomExpressWrapperJoinRoom = "TavrinRoomExpressWrapper::joinRoom:";
constexpr const char* kRoomExpressWrapperCreateRoom = "TavrinRoomExpressWrapper::createRoom:";
constexpr const char* kRoomExpressWrapperSubscribe = "TavrinRoomExpressWrapper::subscribeToMemberStream:";
constexpr const char* kRoomExpressWrapperPublish = "TavrinRoomExpressWrapper::publishToRoom:";
constexpr const char* kRoomExpressWrapperPublishWithPreview = "TavrinRoomExpressWrapper::publishToRoomWithPreview:";
constexpr const char* kRoomExpressWrapperPublishWithCallback = "TavrinRoomExpressWrapper::publishToRoom:withCallback";
constexpr const char* kRoomExpressWrapperPublishWithPreviewCallback =
    "TavrinRoomExpressWrapper::publishToRoom:withPreviewCallback";

}  // namespace

TavrinRoomExpressWrapper::TavrinRoomExpressWrapper(const std::shared_ptr<express::RoomExpress>& roomExpress)
    : wrappedRoomExpress_(roomExpress) {
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedRoomExpress_, "roomExpress", Error);
}

void TavrinRoomExpressWrapper::joinRoom(const std::shared_ptr<TavrinJoinRoomOptions>& options,
                                        const JoinRoomCallback& joinRoomCallback,
                                        const MembersChangedCallback& membersChangedCallback) {
    if (!joinRoomCallback) {
        FacadeDelivery::RefuseNull(kRoomExpressWrapperJoinRoom, "joinRoomCallback");
    }
    const auto* ownOptions = FacadeDelivery::Own<TavrinJoinRoomOptionsWrapper>(options);
    if (!ownOptions) {
        FacadeDelivery::ReportNullArgument(kRoomExpressWrapperJoinRoom, "options");
        joinRoomCallback(FacadeDelivery::BadRequest(), nullptr);
        return;
    }
    express::RoomExpress::MembersChangedCallback membersChanged;
    if (membersChangedCallback) {
        membersChanged = [membersChangedCallback](const std::vector<std::shared_ptr<room::Member>>& members) {
            FacadeDelivery::Deliver(kRoomExpressWrapperJoinRoom, [&] {
                std::vector<std::shared_ptr<TavrinMemberWrapper>> wrappers;
                wrappers.reserve(members.size());
                for (const auto& member : members) {
                    wrappers.push_back(std::make_shared<TavrinMemberWrapper>(member));
                }
                return [&membersChangedCallback, wrappers = std::move(wrappers)] { membersChangedCallback(wrappers); };
            });
        };
    }
    wrappedRoomExpress_->JoinRoom(ownOptions->joinRoomOptions(),
                                  FacadeExpressCallbacks::JoiningRoom(kRoomExpressWrapperJoinRoom, joinRoomCallback),
                                  membersChanged);
}

void TavrinRoomExpressWrapper::joinRoom(const std::shared_ptr<TavrinJoinRoomOptions>& options,
                                        const JoinRoomCallback& joinRoomCallback) {
    joinRoom(options, joinRoomCallback, nullptr);
}

void TavrinRoomExpressWrapper::createRoom(const std::shared_ptr<TavrinRoomOptions>& options,
                                          const CreateRoomCallback& createRoomCallback) {
    if (!createRoomCallback) {
        FacadeDelivery::RefuseNull(kRoomExpressWrapperCreateRoom, "createRoomCallback");
    }
    const auto* ownOptions = FacadeDelivery::Own<TavrinRoomOptionsWrapper>(options);
    if (!ownOptions) {
        FacadeDelivery::ReportNullArgument(kRoomExpressWrapperCreateRoom, "options");
        createRoomCallback(FacadeDelivery::BadRequest(), nullptr);
        return;
    }
    wrappedRoomExpress_->CreateRoom(ownOptions->roomOptions(), FacadeExpressCallbacks::CreatingRoom(
                                                                   kRoomExpressWrapperCreateRoom, createRoomCallback));
}

void TavrinRoomExpressWrapper::subscribeToMemberStream(
    const std::shared_ptr<TavrinStreamWrapper>& memberStream,
    const std::shared_ptr<TavrinSubscribeToMemberStreamOptions>& options, const SubscribeCallback& callback) {
    if (!callback) {
        FacadeDelivery::RefuseNull(kRoomExpressWrapperSubscribe, "callback");
    }
    // The options are checked before the stream.
    const auto* ownOptions = FacadeDelivery::Own<TavrinSubscribeToMemberStreamOptionsWrapper>(options);
    if (!ownOptions) {
        FacadeDelivery::ReportNullArgument(kRoomExpressWrapperSubscribe, "options");
        callback(FacadeDelivery::BadRequest(), nullptr, nullptr);
        return;
    }
    if (!memberStream) {
        FacadeDelivery::ReportNullArgument(kRoomExpressWrapperSubscribe, "memberStream");
        callback(FacadeDelivery::BadRequest(), nullptr, nullptr);
        return;
    }
    wrappedRoomExpress_->SubscribeToMemberStream(
        memberStream->wrappedStream(), ownOptions->subscribeToMemberStreamOptions(),
        FacadeExpressCallbacks::Subscribing(kRoomExpressWrapperSubscribe, callback));
}

void TavrinRoomExpressWrapper::publishToRoom(const std::shared_ptr<TavrinPublishToRoomOptions>& options,
                                             const PublishCallback& publisherCallback) {
    if (!publisherCallback) {
        FacadeDelivery::RefuseNull(kRoomExpressWrapperPublish, "publisherCallback");
    }
    const auto* ownOptions = FacadeDelivery::Own<TavrinPublishToRoomOptionsWrapper>(options);
    if (!ownOptions) {
        FacadeDelivery::ReportNullArgument(kRoomExpressWrapperPublish, "options");
        publisherCallback(FacadeDelivery::BadRequest(), nullptr);
        return;
    }
    wrappedRoomExpress_->PublishToRoom(
        ownOptions->publishToRoomOptions(),
        FacadeExpressCallbacks::Publishing(kRoomExpressWrapperPublish, publisherCallback));
}

void TavrinRoomExpressWrapper::publishToRoomWithPreview(const std::shared_ptr<TavrinPublishToRoomOptions>& options,
                                                        const PublishWithPreviewCallback& publisherCallback) {
    if (!publisherCallback) {
        FacadeDelivery::RefuseNull(kRoomExpressWrapperPublishWithPreview, "publisherCallback");
    }
    const auto* ownOptions = FacadeDelivery::Own<TavrinPublishToRoomOptionsWrapper>(options);
    if (!ownOptions) {
        FacadeDelivery::ReportNullArgument(kRoomExpressWrapperPublishWithPreview, "options");
        publisherCallback(FacadeDelivery::BadRequest(), nullptr, nullptr);
        return;
    }
    wrappedRoomExpress_->PublishToRoom(
        ownOptions->publishToRoomOptions(),
        FacadeExpressCallbacks::PublishingWithPreview(kRoomExpressWrapperPublishWithPreview, publisherCallback));
}

void TavrinRoomExpressWrapper::publishToRoomWithCallback(const std::shared_ptr<TavrinPublishToRoomOptions>& options,
                                                         const PublishWithRoomServiceCallback& publisherCallback) {
    if (!publisherCallback) {
        FacadeDelivery::RefuseNull(kRoomExpressWrapperPublishWithCallback, "publisherCallback");
    }
    const auto* ownOptions = FacadeDelivery::Own<TavrinPublishToRoomOptionsWrapper>(options);
    if (!ownOptions) {
        FacadeDelivery::ReportNullArgument(kRoomExpressWrapperPublishWithCallback, "options");
        publisherCallback(FacadeDelivery::BadRequest(), nullptr, nullptr);
        return;
    }
    wrappedRoomExpress_->PublishToRoom(
        ownOptions->publishToRoomOptions(),
        FacadeExpressCallbacks::PublishingWithRoomService(kRoomExpressWrapperPublishWithCallback, publisherCallback));
}

void TavrinRoomExpressWrapper::publishToRoomWithPreviewCallback(
    const std::shared_ptr<TavrinPublishToRoomOptions>& options,
    const PublishWithRoomServiceAndPreviewCallback& publisherCallback) {
    if (!publisherCallback) {
        FacadeDelivery::RefuseNull(kRoomExpressWrapperPublishWithPreviewCallback, "publisherCallback");
    }
    const auto* ownOptions = FacadeDelivery::Own<TavrinPublishToRoomOptionsWrapper>(options);
    if (!ownOptions) {
        FacadeDelivery::ReportNullArgument(kRoomExpressWrapperPublishWithPreviewCallback, "options");
        publisherCallback(FacadeDelivery::BadRequest(), nullptr, nullptr, nullptr);
        return;
    }
    wrappedRoomExpress_->PublishToRoom(ownOptions->publishToRoomOptions(),
                                       FacadeExpressCallbacks::PublishingWithRoomServiceAndPreview(
                                           kRoomExpressWrapperPublishWithPreviewCallback, publisherCallback));
}

std::shared_ptr<TavrinKovraExpressWrapper> TavrinRoomExpressWrapper::kovraExpress() const {
    return std::make_shared<TavrinKovraExpressWrapper>(wrappedRoomExpress_->GetKovraExpress());
}

}  // namespace facade
}  // namespace tavrin
