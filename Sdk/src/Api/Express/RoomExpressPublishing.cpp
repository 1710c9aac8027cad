#include "Api/Express/RoomExpress.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

void RoomExpress::PublishToRoom(const std::shared_ptr<const tavrin::express::PublishToRoomOptions>& options,
                                const ShortPublishCallback& callback) {
    PublishToRoom(
        options,
        PublishCallback([callback](const RequestStatus& status, const std::shared_ptr<tavrin::room::RoomService>&,
                                   const std::shared_ptr<tavrin::express::ExpressPublisher>& publisher) {
            callback(status, publisher);
        }));
}

// Until the room publisher exists a publication cannot be made: the caller hears so through the envelope.
void RoomExpress::PublishToRoom(const std::shared_ptr<const tavrin::express::PublishToRoomOptions>& /*options*/,
                                const PublishCallback& callback) {
    CreateEnvelope(callback).second(RequestStatus::kFailed, nullptr, nullptr);
}

void RoomExpress::PublishToRoom(const std::shared_ptr<const tavrin::express::PublishToRoomOptions>& options,
                                const ShortPublishWithPreviewCallback& callback) {
    PublishToRoom(options,
                  PublishWithPreviewCallback(
                      [callback](const RequestStatus& status, const std::shared_ptr<tavrin::room::RoomService>&,
                                 const std::shared_ptr<tavrin::express::ExpressPublisher>& publisher,
                                 const std::shared_ptr<tavrin::kovra::Renderer>& renderer) {
                          callback(status, publisher, renderer);
                      }));
}

void RoomExpress::PublishToRoom(const std::shared_ptr<const tavrin::express::PublishToRoomOptions>& /*options*/,
                                const PublishWithPreviewCallback& callback) {
    CreateEnvelope(callback).second(RequestStatus::kFailed, nullptr, nullptr, nullptr);
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
