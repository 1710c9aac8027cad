#include "Facade/FacadeExpressCallbacks.h"

#include "Sdk/Facade/TavrinExpressPublisherWrapper.h"
#include "Sdk/Facade/TavrinExpressSubscriberWrapper.h"
#include "Sdk/Facade/TavrinImmutableRoomWrapper.h"
#include "Sdk/Facade/TavrinRendererWrapper.h"
#include "Sdk/Facade/TavrinRoomServiceWrapper.h"

#include "Facade/FacadeDelivery.h"

#include <utility>

namespace tavrin {
namespace facade {

express::KovraExpress::PublishCallback FacadeExpressCallbacks::Publishing(
    const char* where, TavrinKovraExpressWrapper::PublishCallback callback) {
    return [where, callback = std::move(callback)](const common::RequestStatus& status,
                                                   const std::shared_ptr<express::ExpressPublisher>& publisher) {
        FacadeDelivery::Deliver(where, [&] {
            const auto publicStatus = FacadeDelivery::Status(status);
            auto publisherWrapper = FacadeDelivery::WrapOrNull<TavrinExpressPublisherWrapper>(publisher);
            return [&callback, publicStatus, publisherWrapper = std::move(publisherWrapper)] {
                callback(publicStatus, publisherWrapper);
            };
        });
    };
}

express::KovraExpress::PublishWithPreviewCallback FacadeExpressCallbacks::PublishingWithPreview(
    const char* where, TavrinKovraExpressWrapper::PublishWithPreviewCallback callback) {
    return [where, callback = std::move(callback)](const common::RequestStatus& status,
                                                   const std::shared_ptr<express::ExpressPublisher>& publisher,
                                                   const std::shared_ptr<tavrin::kovra::Renderer>& preview) {
        FacadeDelivery::Deliver(where, [&] {
            const auto publicStatus = FacadeDelivery::Status(status);
            auto publisherWrapper = FacadeDelivery::WrapOrNull<TavrinExpressPublisherWrapper>(publisher);
            auto previewWrapper = FacadeDelivery::WrapOrNull<TavrinRendererWrapper>(preview);
            return [&callback, publicStatus, publisherWrapper = std::move(publisherWrapper),
                    previewWrapper = std::move(previewWrapper)] {
                callback(publicStatus, publisherWrapper, previewWrapper);
            };
        });
    };
}

express::RoomExpress::PublishCallback FacadeExpressCallbacks::PublishingWithRoomService(
    const char* where, TavrinRoomExpressWrapper::PublishWithRoomServiceCallback callback) {
    return [where, callback = std::move(callback)](const common::RequestStatus& status,
                                                   const std::shared_ptr<room::RoomService>& roomService,
                                                   const std::shared_ptr<express::ExpressPublisher>& publisher) {
        FacadeDelivery::Deliver(where, [&] {
            const auto publicStatus = FacadeDelivery::Status(status);
            auto roomServiceWrapper = FacadeDelivery::WrapOrNull<TavrinRoomServiceWrapper>(roomService);
            auto publisherWrapper = FacadeDelivery::WrapOrNull<TavrinExpressPublisherWrapper>(publisher);
            return [&callback, publicStatus, roomServiceWrapper = std::move(roomServiceWrapper),
                    publisherWrapper = std::move(publisherWrapper)] {
                callback(publicStatus, roomServiceWrapper, publisherWrapper);
            };
        });
    };
}

express::RoomExpress::PublishWithPreviewCallback FacadeExpressCallbacks::PublishingWithRoomServiceAndPreview(
    const char* where, TavrinRoomExpressWrapper::PublishWithRoomServiceAndPreviewCallback callback) {
    return [where, callback = std::move(callback)](const common::RequestStatus& status,
                                                   const std::shared_ptr<room::RoomService>& roomService,
                                                   const std::shared_ptr<express::ExpressPublisher>& publisher,
                                                   const std::shared_ptr<tavrin::kovra::Renderer>& preview) {
        FacadeDelivery::Deliver(where, [&] {
            const auto publicStatus = FacadeDelivery::Status(status);
            auto roomServiceWrapper = FacadeDelivery::WrapOrNull<TavrinRoomServiceWrapper>(roomService);
            auto publisherWrapper = FacadeDelivery::WrapOrNull<TavrinExpressPublisherWrapper>(publisher);
            auto previewWrapper = FacadeDelivery::WrapOrNull<TavrinRendererWrapper>(preview);
            return [&callback, publicStatus, roomServiceWrapper = std::move(roomServiceWrapper),
                    publisherWrapper = std::move(publisherWrapper), previewWrapper = std::move(previewWrapper)] {
                callback(publicStatus, roomServiceWrapper, publisherWrapper, previewWrapper);
            };
        });
    };
}

express::KovraExpress::SubscribeCallback FacadeExpressCallbacks::Subscribing(
    const char* where, TavrinKovraExpressWrapper::SubscribeCallback callback) {
    return [where, callback = std::move(callback)](const common::RequestStatus& status,
                                                   const std::shared_ptr<express::ExpressSubscriber>& subscriber,
                                                   const std::shared_ptr<tavrin::kovra::Renderer>& renderer) {
        FacadeDelivery::Deliver(where, [&] {
            const auto publicStatus = FacadeDelivery::Status(status);
            auto subscriberWrapper = FacadeDelivery::WrapOrNull<TavrinExpressSubscriberWrapper>(subscriber);
            auto rendererWrapper = FacadeDelivery::WrapOrNull<TavrinRendererWrapper>(renderer);
            return [&callback, publicStatus, subscriberWrapper = std::move(subscriberWrapper),
                    rendererWrapper = std::move(rendererWrapper)] {
                callback(publicStatus, subscriberWrapper, rendererWrapper);
            };
        });
    };
}

express::RoomExpress::JoinRoomCallback FacadeExpressCallbacks::JoiningRoom(
    const char* where, TavrinRoomExpressWrapper::JoinRoomCallback callback) {
    return [where, callback = std::move(callback)](const common::RequestStatus& status,
                                                   const std::shared_ptr<room::RoomService>& roomService) {
        FacadeDelivery::Deliver(where, [&] {
            const auto publicStatus = FacadeDelivery::Status(status);
            auto roomServiceWrapper = FacadeDelivery::WrapOrNull<TavrinRoomServiceWrapper>(roomService);
            return [&callback, publicStatus, roomServiceWrapper = std::move(roomServiceWrapper)] {
                callback(publicStatus, roomServiceWrapper);
            };
        });
    };
}

express::RoomExpress::CreateRoomCallback FacadeExpressCallbacks::CreatingRoom(
    const char* where, TavrinRoomExpressWrapper::CreateRoomCallback callback) {
    return [where, callback = std::move(callback)](const common::RequestStatus& status,
                                                   const std::shared_ptr<const room::Room>& room) {
        FacadeDelivery::Deliver(where, [&] {
            const auto publicStatus = FacadeDelivery::Status(status);
            auto roomWrapper = FacadeDelivery::WrapOrNull<TavrinImmutableRoomWrapper>(room);
            return [&callback, publicStatus, roomWrapper = std::move(roomWrapper)] {
                callback(publicStatus, roomWrapper);
            };
        });
    };
}

}  // namespace facade
}  // namespace tavrin
