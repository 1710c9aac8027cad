/*
 * Publishes to a channel by converting the channel options to room options and passing them to the
 * Room Express implementation. The two short forms wrap the application's callback so that the
 * room service is left out, then go through the full form with the same preview choice. The full
 * forms cast the options first and answer an unusable object themselves, before Room Express is
 * involved.
 */
#include "Api/Express/ChannelExpress.h"

#include "Api/Express/PublishToChannelOptions.h"
#include "Api/Express/RoomExpress.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

namespace {

// Gives null for options of a foreign type and for a null pointer alike, since the dynamic cast
// cannot tell them apart. Callers must test the result before using it.
std::shared_ptr<const PublishToChannelOptions> CastPublishToChannelOptions(
    const std::shared_ptr<const tavrin::express::PublishToChannelOptions>& options) {
    auto own = std::dynamic_pointer_cast<const PublishToChannelOptions>(options);
    if (!own) {
        TAVRIN_DEBUG_ASSERT(false, "PublishToChannel options are of wrong type");
    }
    return own;
}

}  // namespace

void ChannelExpress::PublishToChannel(const std::shared_ptr<const tavrin::express::PublishToChannelOptions>& options,
                                      const ShortPublishCallback& callback) {
    // Naming PublishCallback selects the full overload, so the call does not return to this one.
    PublishToChannel(
        options,
        PublishCallback([callback](const RequestStatus& status, const std::shared_ptr<tavrin::room::RoomService>&,
                                   const std::shared_ptr<tavrin::express::ExpressPublisher>& publisher) {
            // The test sits inside the lambda because the wrapper itself is never empty: the full
            // form's own test would pass, and calling an empty std::function throws.
            if (callback) {
                callback(status, publisher);
            }
        }));
}

void ChannelExpress::PublishToChannel(const std::shared_ptr<const tavrin::express::PublishToChannelOptions>& options,
                                      const ShortPublishWithPreviewCallback& callback) {
    PublishToChannel(options,
                     PublishWithPreviewCallback(
                         [callback](const RequestStatus& status, const std::shared_ptr<tavrin::room::RoomService>&,
                                    const std::shared_ptr<tavrin::express::ExpressPublisher>& publisher,
                                    const std::shared_ptr<tavrin::kovra::Renderer>& preview) {
                             if (callback) {
                                 callback(status, publisher, preview);
                             }
                         }));
}

void ChannelExpress::PublishToChannel(const std::shared_ptr<const tavrin::express::PublishToChannelOptions>& options,
                                      const PublishCallback& callback) {
    const auto own = CastPublishToChannelOptions(options);
    // Answered directly on the calling thread, before PublishToChannel returns.
    if (!own) {
        if (callback) {
            callback(RequestStatus::kBadRequest, nullptr, nullptr);
        }
        return;
    }
    TAVRIN_LOG(logger_, Debug) << "PublishToChannel: [" << *own << "]";
    // The callback goes on as it is, even when empty.
    roomExpressImplementation_->PublishToRoom(own->ConvertToPublishToRoomOptions(), callback);
}

void ChannelExpress::PublishToChannel(const std::shared_ptr<const tavrin::express::PublishToChannelOptions>& options,
                                      const PublishWithPreviewCallback& callback) {
    const auto own = CastPublishToChannelOptions(options);
    if (!own) {
        if (callback) {
            callback(RequestStatus::kBadRequest, nullptr, nullptr, nullptr);
        }
        return;
    }
    TAVRIN_LOG(logger_, Debug) << "PublishToChannel (with preview): [" << *own << "]";
    roomExpressImplementation_->PublishToRoom(own->ConvertToPublishToRoomOptions(), callback);
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
