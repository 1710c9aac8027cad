/*
 * Builds what a publication sends along about its room, the tags and the connect options, and runs
 * a remote publication as an observable. PublishRemote combines both: it extends the caller's own
 * lists, puts them into a new set of options and hands these to kovraExpress_, whose callback
 * becomes one value or one error. The tags are also used for publications from a joined room. Room
 * type, id and alias are read when the lists are built, so later changes to the room don't reach
 * them.
 */
#include "Api/Express/ConnectOption.h"
#include "Api/Express/ConnectOptionHelper.h"
#include "Api/Express/PublishOptions.h"
#include "Api/Express/PublishRemoteOptions.h"
#include "Api/Express/PublishRemoteOptionsBuilder.h"
#include "Api/Express/PublishToRoomOptions.h"
#include "Api/Express/RoomExpress.h"
#include "Sdk/Room/Room.h"
#include "Sdk/Room/RoomType.h"

#include "Common/Disposable/NullDisposable.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Random/UuidGenerator.h"
#include "Common/System/Checks.h"

#include <sstream>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

namespace {

// Goes through the type's stream output operator, so changing how a role or stream type is printed
// also changes the option that is sent.
template <typename T>
std::string PublishingStepsText(const T& value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

}  // namespace

// Returns the caller's tags followed by two that identify the room. For a Channel with id "r1" and
// alias "a1", the tag "x" becomes "x", "channelId:r1", "channelAlias:a1"; other types use the
// roomId: and roomAlias: prefixes. Options of the wrong type fail a TAVRIN_CHECK here and are not
// reported as a status.
std::vector<std::string> RoomExpress::GetPublishToRoomTags(const std::shared_ptr<const PublishToRoomOptions>& options,
                                                           const RoomPointer& room) {
    TAVRIN_CHECK(options && room, "PublishToRoomOptions must contain publish or publish remote options");
    std::vector<std::string> tags;
    if (options->PublishRemoteOptions) {
        // The optional holds a shared pointer, so a set optional can still contain null; the cast
        // then gives null and the check catches it.
        const auto* remote =
            dynamic_cast<const api::express::PublishRemoteOptions*>(options->PublishRemoteOptions->get());
        TAVRIN_CHECK(remote != nullptr, "Should not be called without valid PublishRemoteOptions");
        tags = remote->Tags;
    } else {
        TAVRIN_CHECK(options->PublishOptions, "PublishToRoomOptions must contain publish or publish remote options");
        const auto* publish = dynamic_cast<const api::express::PublishOptions*>(options->PublishOptions->get());
        TAVRIN_CHECK(publish != nullptr, "Should not be called without valid PublishOptions");
        tags = publish->Tags;
    }
    const bool channel = room->GetObservableType()->GetValue() == tavrin::room::RoomType::Channel;
    tags.push_back((channel ? "channelId:" : "roomId:") + room->GetRoomId());
    tags.push_back((channel ? "channelAlias:" : "roomAlias:") + room->GetObservableAlias()->GetValue());
    return tags;
}

// Works on a copy and adds the room's values only when the caller's list has no RoomId option.
// With no role or stream type set, the result is the given list plus RoomId and ScreenName.
std::vector<std::string> RoomExpress::GetPublishToRoomConnectOptions(const std::vector<std::string>& given,
                                                                     const PublishToRoomOptions& options,
                                                                     const std::string& roomId,
                                                                     random::UuidGenerator& uuidGenerator) {
    std::vector<std::string> connectOptions = given;
    // A caller that names the room itself decides the member's values too.
    if (ConnectOptionHelper::HasOption(connectOptions, ConnectOption::RoomId)) {
        return connectOptions;
    }
    ConnectOptionHelper::AddOption(&connectOptions, ConnectOption::RoomId, roomId);
    if (options.MemberRole) {
        ConnectOptionHelper::AddOption(&connectOptions, ConnectOption::MemberRole,
                                       PublishingStepsText(*options.MemberRole));
    }
    if (options.StreamType) {
        ConnectOptionHelper::AddOption(&connectOptions, ConnectOption::MemberStreamType,
                                       PublishingStepsText(*options.StreamType));
    }
    // Past the early return a screen name is always sent; if the options have none, a random
    // number takes its place.
    ConnectOptionHelper::AddOption(
        &connectOptions, ConnectOption::ScreenName,
        options.ScreenName ? *options.ScreenName : uuidGenerator.GenerateRandomNumberAsString());
    return connectOptions;
}

// Does its work on subscription and emits one publisher, then completes, or reports an error. If
// RoomExpress is gone by then, the subscriber hears nothing.
RoomExpress::ObservablePointer<std::shared_ptr<tavrin::express::ExpressPublisher>> RoomExpress::PublishRemote(
    const RoomPointer& room, const std::shared_ptr<const PublishToRoomOptions>& options) {
    using PublisherPointer = std::shared_ptr<tavrin::express::ExpressPublisher>;
    const std::weak_ptr<RoomExpress> weakSelf = shared_from_this();
    return observableFactory_->CreateObservable<PublisherPointer, RequestStatus>(
        [weakSelf, room,
         options](const std::shared_ptr<observable::ISubscriber<PublisherPointer, RequestStatus>>& subscriber)
            -> std::unique_ptr<disposable::IDisposable> {
            const auto self = weakSelf.lock();
            if (!self) {
                return std::make_unique<disposable::NullDisposable>();
            }
            // Reported as a status: this runs on the thread that delivers the room.
            if (!options || !options->PublishRemoteOptions) {
                TAVRIN_DEBUG_ASSERT(false, "PublishToRoomOptions must contain publish remote options");
                subscriber->OnError(RequestStatus::kBadRequest);
                return std::make_unique<disposable::NullDisposable>();
            }
            const auto remote =
                std::dynamic_pointer_cast<const api::express::PublishRemoteOptions>(*options->PublishRemoteOptions);
            if (!remote || !room) {
                TAVRIN_DEBUG_ASSERT(false, "Should not be called without valid PublishRemoteOptions");
                subscriber->OnError(RequestStatus::kBadRequest);
                return std::make_unique<disposable::NullDisposable>();
            }

            const std::vector<std::string> connectOptions = GetPublishToRoomConnectOptions(
                remote->ConnectOptions, *options, room->GetRoomId(), *self->uuidGenerator_);
            PublishRemoteOptionsBuilder builder(remote);
            // Both lists already begin with the caller's own entries, so setting them on the
            // builder doesn't lose any.
            builder.WithTags(self->GetPublishToRoomTags(options, room)).WithConnectOptions(connectOptions);
            self->kovraExpress_->PublishRemote(
                builder.BuildPublishRemoteOptions(),
                [subscriber](const RequestStatus& status, const PublisherPointer& publisher) {
                    if (status == RequestStatus::kOk && publisher) {
                        subscriber->OnNext(publisher);
                        subscriber->OnCompleted();
                        return;
                    }
                    // A kOk without a publisher would look like success to the caller, so it
                    // becomes kFailed; other statuses pass unchanged.
                    subscriber->OnError(status == RequestStatus::kOk ? RequestStatus::kFailed : status);
                });
            return std::make_unique<disposable::NullDisposable>();
        });
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
