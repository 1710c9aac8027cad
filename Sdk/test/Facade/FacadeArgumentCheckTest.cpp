/*
 * Checks what the facade does with missing arguments, before any work is handed on. Each row of a
 * table makes one call on a wrapper or factory and states the log line, its level and the outcome:
 * either an invalid-argument error with a given reason, or one immediate reply with status 400. A
 * single parameterised test runs every row against newly built wrappers whose cores are strict
 * mocks, so a call that slips past its argument check and reaches the core fails. Because the
 * exact message is compared, the rows also fix the order in which several missing arguments are
 * checked.
 */
#include "Sdk/Facade/TavrinChannelExpressFactory.h"
#include "Sdk/Facade/TavrinChannelExpressWrapper.h"
#include "Sdk/Facade/TavrinKovraExpressFactory.h"
#include "Sdk/Facade/TavrinKovraExpressWrapper.h"
#include "Sdk/Facade/TavrinKovraWrapper.h"
#include "Sdk/Facade/TavrinMemberWrapper.h"
#include "Sdk/Facade/TavrinRoomChatServiceFactory.h"
#include "Sdk/Facade/TavrinRoomChatServiceWrapper.h"
#include "Sdk/Facade/TavrinRoomExpressFactory.h"
#include "Sdk/Facade/TavrinRoomExpressWrapper.h"
#include "Sdk/Facade/TavrinRoomServiceFactory.h"
#include "Sdk/Facade/TavrinRoomServiceWrapper.h"
#include "Sdk/Facade/TavrinRoomWrapper.h"
#include "Sdk/Facade/TavrinUserMediaStreamWrapper.h"

#include "Common/Logging/LogLevel.h"
#include "Facade/TavrinChannelExpressOptionsWrapper.h"
#include "FacadeCoreMocks.h"
#include "FacadeTestSupport.h"
#include "SdkTest/MockKovra.h"
#include "SdkTest/MockUserMediaStream.h"
#include "SdkTest/RecordedLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace facade {
namespace {

using ::testing::StrictMock;
using LogLevel = logging::LogLevel;

// Reply objects reach the recorder either as shared pointers or as optionals. Having one overload
// for each lets the same fold expression test any mix of them; a reply type of another kind would
// need its own overload.
template <typename T>
bool FacadeCheckIsNull(const std::shared_ptr<T>& object) {
    return object == nullptr;
}
template <typename T>
bool FacadeCheckIsNull(const std::optional<T>& value) {
    return !value;
}

// What the immediate replies of one call were.
struct FacadeCheckReplies {
    // Counts the replies rather than merely noting that one came, so that a function called twice
    // is caught as well as one never called.
    size_t count = 0;
    // Starts as zero, which differs from the expected 400, so a reply that never came can't pass
    // for a correct one.
    TavrinRequestStatus status{};
    // Starts true and is overwritten by every reply. It means something only together with count,
    // since it is also true when no reply came.
    bool objectsNull = true;
    // A default-constructed id belongs to no running thread, so the comparison with the test's own
    // thread fails unless a reply has set it.
    std::thread::id thread;

    // A function whose parameters are the status and then objects.
    auto Status() {
        // The trailing pack lets one recorder fit callbacks with any number of objects after the
        // status. The lambda holds a plain pointer to this struct, so the struct must stay in
        // place and outlive every use of the function.
        return [this](TavrinRequestStatus replied, const auto&... objects) {
            ++count;
            status = replied;
            // The final true ends the fold and is its value when the pack is empty, so a callback
            // that takes only a status passes as having no objects.
            objectsNull = (FacadeCheckIsNull(objects) && ... && true);
            thread = std::this_thread::get_id();
        };
    }
    // A function whose parameters are the wrapper itself, the status, and then objects.
    auto SelfAndStatus() {
        return [this](const auto& self, TavrinRequestStatus replied, const auto&... objects) {
            ++count;
            status = replied;
            // A null wrapper also makes the flag false. The test thereby checks that the wrapper
            // passes itself even when it refuses the call, while the objects after the status stay
            // null.
            objectsNull = self != nullptr && (FacadeCheckIsNull(objects) && ... && true);
            thread = std::this_thread::get_id();
        };
    }
};

// Core options no factory gets as far as reading.
class FacadeCheckChannelExpressOptions : public express::ChannelExpressOptions {};

// The wrappers over core objects that fail the test when anything reaches them.
struct FacadeCheckWrappers {
    // StrictMock turns any call without a matching expectation into a test failure. No
    // expectations are set here, so every use of a mocked core method is an error, which is how
    // the test proves that the argument check came first.
    std::shared_ptr<StrictMock<FacadeMockKovraExpress>> kovraExpressCore =
        std::make_shared<StrictMock<FacadeMockKovraExpress>>();
    std::shared_ptr<StrictMock<FacadeMockRoomExpress>> roomExpressCore =
        std::make_shared<StrictMock<FacadeMockRoomExpress>>();
    std::shared_ptr<StrictMock<FacadeMockChannelExpress>> channelExpressCore =
        std::make_shared<StrictMock<FacadeMockChannelExpress>>();
    std::shared_ptr<StrictMock<FacadeMockRoomService>> roomServiceCore =
        std::make_shared<StrictMock<FacadeMockRoomService>>();
    std::shared_ptr<StrictMock<FacadeMockRoomChatService>> chatCore =
        std::make_shared<StrictMock<FacadeMockRoomChatService>>();
    std::shared_ptr<StrictMock<FacadeMockMember>> memberCore = std::make_shared<StrictMock<FacadeMockMember>>();
    std::shared_ptr<StrictMock<FacadeMockRoom>> roomCore = std::make_shared<StrictMock<FacadeMockRoom>>();
    std::shared_ptr<StrictMock<sdk::test::MockKovra>> kovraCore = std::make_shared<StrictMock<sdk::test::MockKovra>>();

    // Members are initialised in the order they are declared, so the cores have to stay above the
    // wrappers. Moved below them, a core pointer would be read before it was constructed.
    std::shared_ptr<TavrinKovraExpressWrapper> kovraExpress =
        std::make_shared<TavrinKovraExpressWrapper>(kovraExpressCore);
    std::shared_ptr<TavrinRoomExpressWrapper> roomExpress = std::make_shared<TavrinRoomExpressWrapper>(roomExpressCore);
    std::shared_ptr<TavrinChannelExpressWrapper> channelExpress =
        std::make_shared<TavrinChannelExpressWrapper>(channelExpressCore);
    std::shared_ptr<TavrinRoomServiceWrapper> roomService = std::make_shared<TavrinRoomServiceWrapper>(roomServiceCore);
    std::shared_ptr<TavrinRoomChatServiceWrapper> chat = std::make_shared<TavrinRoomChatServiceWrapper>(chatCore);
    std::shared_ptr<TavrinMemberWrapper> member = std::make_shared<TavrinMemberWrapper>(memberCore);
    std::shared_ptr<TavrinRoomWrapper> room = std::make_shared<TavrinRoomWrapper>(roomCore);
    std::shared_ptr<TavrinKovraWrapper> kovra = std::make_shared<TavrinKovraWrapper>(kovraCore);
    // Real options are needed to get past the first check of createChannelExpress and reach the
    // one for the missing room express.
    std::shared_ptr<TavrinChannelExpressOptions> channelExpressOptions =
        std::make_shared<TavrinChannelExpressOptionsWrapper>(std::make_shared<FacadeCheckChannelExpressOptions>());
};

// One row of the table: a call, the single log record it must leave and how it must end. Rows are
// plain data, so a new check needs only a new entry, provided its name is not yet taken.
struct FacadeCheckCase {
    // Becomes the last part of the test's name. GoogleTest requires such names to be unique within
    // the suite and to hold only letters, digits and underscores.
    const char* name;
    // Gets both the wrappers and the recorder, so that every row has the same signature. Rows that
    // expect an invalid-argument error don't use the recorder, and factory rows may need neither.
    std::function<void(FacadeCheckWrappers&, FacadeCheckReplies&)> call;
    // Compared as a whole, not searched for. This matters for texts that break the usual pattern,
    // such as "publishToRoom:withCallback publisherCallback is null", which has no colon before
    // the argument's name.
    const char* log;
    // Has to be stated separately because it doesn't follow from the outcome. Missing options are
    // logged at Warn by the express wrappers but at Error by the room service's createRoom, though
    // both answer with 400.
    LogLevel level;
    // The invalid-argument reason; null when the call answers at once with 400 instead.
    const char* reason;
};

// Stands for a string argument that is present, used to get past one check and reach the next. For
// example, publish with this token and a null stream must complain about the stream and not the
// token.
const TavrinString kFacadeCheckText = std::string("text");
// Default-constructed, it stands for a string that was not given, which is different from an empty
// string.
const TavrinString kFacadeCheckAbsent;

const std::vector<FacadeCheckCase>& FacadeCheckCases() {
    using W = FacadeCheckWrappers;
    using R = FacadeCheckReplies;
    // Rows often come in pairs that show the order of checks. With both arguments null,
    // getUserMedia must report the callback, since without it there is nobody to answer; with a
    // function given and the options still null, the same method replies with 400. The lambdas
    // capture nothing and use only what they are passed and the two constants above, so a row
    // keeps no state between runs. The list is static, so it is built once and can be returned by
    // reference.
    static const std::vector<FacadeCheckCase> cases = {
        // Session Express: the function first, then the options.
        {"KovraExpressGetUserMediaFunction", [](W& w, R&) { w.kovraExpress->getUserMedia(nullptr, nullptr); },
         "TavrinKovraExpressWrapper::getUserMedia: callback is null", LogLevel::Error, "callback is null"},
        {"KovraExpressGetUserMediaOptions", [](W& w, R& r) { w.kovraExpress->getUserMedia(nullptr, r.Status()); },
         "TavrinKovraExpressWrapper::getUserMedia: options is null", LogLevel::Warn, nullptr},
        {"KovraExpressPublishFunction", [](W& w, R&) { w.kovraExpress->publish(nullptr, nullptr); },
         "TavrinKovraExpressWrapper::publish: callback is null", LogLevel::Error, "callback is null"},
        {"KovraExpressPublishOptions", [](W& w, R& r) { w.kovraExpress->publish(nullptr, r.Status()); },
         "TavrinKovraExpressWrapper::publish: options is null", LogLevel::Warn, nullptr},
        {"KovraExpressPublishWithPreviewFunction",
         [](W& w, R&) { w.kovraExpress->publishWithPreview(nullptr, nullptr); },
         "TavrinKovraExpressWrapper::publishWithPreview: callback is null", LogLevel::Error, "callback is null"},
        {"KovraExpressPublishWithPreviewOptions",
         [](W& w, R& r) { w.kovraExpress->publishWithPreview(nullptr, r.Status()); },
         "TavrinKovraExpressWrapper::publishWithPreview: options is null", LogLevel::Warn, nullptr},
        {"KovraExpressPublishRemoteFunction", [](W& w, R&) { w.kovraExpress->publishRemote(nullptr, nullptr); },
         "TavrinKovraExpressWrapper::publishRemote: callback is null", LogLevel::Error, "callback is null"},
        {"KovraExpressPublishRemoteOptions", [](W& w, R& r) { w.kovraExpress->publishRemote(nullptr, r.Status()); },
         "TavrinKovraExpressWrapper::publishRemote: options is null", LogLevel::Warn, nullptr},
        {"KovraExpressSubscribeFunction", [](W& w, R&) { w.kovraExpress->subscribe(nullptr, nullptr); },
         "TavrinKovraExpressWrapper::subscribe: callback is null", LogLevel::Error, "callback is null"},
        {"KovraExpressSubscribeOptions", [](W& w, R& r) { w.kovraExpress->subscribe(nullptr, r.Status()); },
         "TavrinKovraExpressWrapper::subscribe: options is null", LogLevel::Warn, nullptr},
        {"KovraExpressWaitForOnlineFunction", [](W& w, R&) { w.kovraExpress->waitForOnline(nullptr); },
         "TavrinKovraExpressWrapper::waitForOnline: callback is null", LogLevel::Error, "callback is null"},
        // Room Express: the member stream after the options, and two methods named with both keywords.
        {"RoomExpressJoinRoomFunction", [](W& w, R&) { w.roomExpress->joinRoom(nullptr, nullptr, nullptr); },
         "TavrinRoomExpressWrapper::joinRoom: joinRoomCallback is null", LogLevel::Error, "joinRoomCallback is null"},
        {"RoomExpressJoinRoomOptions", [](W& w, R& r) { w.roomExpress->joinRoom(nullptr, r.Status()); },
         "TavrinRoomExpressWrapper::joinRoom: options is null", LogLevel::Warn, nullptr},
        {"RoomExpressCreateRoomFunction", [](W& w, R&) { w.roomExpress->createRoom(nullptr, nullptr); },
         "TavrinRoomExpressWrapper::createRoom: createRoomCallback is null", LogLevel::Error,
         "createRoomCallback is null"},
        {"RoomExpressCreateRoomOptions", [](W& w, R& r) { w.roomExpress->createRoom(nullptr, r.Status()); },
         "TavrinRoomExpressWrapper::createRoom: options is null", LogLevel::Warn, nullptr},
        {"RoomExpressSubscribeFunction",
         [](W& w, R&) { w.roomExpress->subscribeToMemberStream(nullptr, nullptr, nullptr); },
         "TavrinRoomExpressWrapper::subscribeToMemberStream: callback is null", LogLevel::Error, "callback is null"},
        {"RoomExpressSubscribeOptionsBeforeStream",
         [](W& w, R& r) { w.roomExpress->subscribeToMemberStream(nullptr, nullptr, r.Status()); },
         "TavrinRoomExpressWrapper::subscribeToMemberStream: options is null", LogLevel::Warn, nullptr},
        {"RoomExpressPublishFunction", [](W& w, R&) { w.roomExpress->publishToRoom(nullptr, nullptr); },
         "TavrinRoomExpressWrapper::publishToRoom: publisherCallback is null", LogLevel::Error,
         "publisherCallback is null"},
        {"RoomExpressPublishOptions", [](W& w, R& r) { w.roomExpress->publishToRoom(nullptr, r.Status()); },
         "TavrinRoomExpressWrapper::publishToRoom: options is null", LogLevel::Warn, nullptr},
        {"RoomExpressPublishWithPreviewOptions",
         [](W& w, R& r) { w.roomExpress->publishToRoomWithPreview(nullptr, r.Status()); },
         "TavrinRoomExpressWrapper::publishToRoomWithPreview: options is null", LogLevel::Warn, nullptr},
        {"RoomExpressPublishWithCallbackFunction",
         [](W& w, R&) { w.roomExpress->publishToRoomWithCallback(nullptr, nullptr); },
         "TavrinRoomExpressWrapper::publishToRoom:withCallback publisherCallback is null", LogLevel::Error,
         "publisherCallback is null"},
        {"RoomExpressPublishWithCallbackOptions",
         [](W& w, R& r) { w.roomExpress->publishToRoomWithCallback(nullptr, r.Status()); },
         "TavrinRoomExpressWrapper::publishToRoom:withCallback options is null", LogLevel::Warn, nullptr},
        {"RoomExpressPublishWithPreviewCallbackOptions",
         [](W& w, R& r) { w.roomExpress->publishToRoomWithPreviewCallback(nullptr, r.Status()); },
         "TavrinRoomExpressWrapper::publishToRoom:withPreviewCallback options is null", LogLevel::Warn, nullptr},
        // Channel Express: a missing subscriber function is answered through the join function.
        {"ChannelExpressJoinFunction", [](W& w, R&) { w.channelExpress->joinChannel(nullptr, nullptr, nullptr); },
         "TavrinChannelExpressWrapper::joinChannel: joinChannelCallback is null", LogLevel::Error,
         "joinChannelCallback is null"},
        {"ChannelExpressSubscriberFunctionBeforeOptions",
         [](W& w, R& r) { w.channelExpress->joinChannel(nullptr, r.Status(), nullptr); },
         "TavrinChannelExpressWrapper::joinChannel: subscriberCallback is null", LogLevel::Warn, nullptr},
        {"ChannelExpressJoinOptions",
         [](W& w, R& r) {
             // The third argument does nothing but must not be null: the subscriber function is
             // checked before the options, so a null there would produce the previous row's
             // message instead of this one.
             w.channelExpress->joinChannel(
                 nullptr, r.Status(),
                 [](TavrinRequestStatus, const std::shared_ptr<TavrinExpressSubscriberWrapper>&,
                    const std::shared_ptr<TavrinRendererWrapper>&) {});
         },
         "TavrinChannelExpressWrapper::joinChannel: options is null", LogLevel::Warn, nullptr},
        {"ChannelExpressCreateFunction", [](W& w, R&) { w.channelExpress->createChannel(nullptr, nullptr); },
         "TavrinChannelExpressWrapper::createChannel: createChannelCallback is null", LogLevel::Error,
         "createChannelCallback is null"},
        {"ChannelExpressCreateOptions", [](W& w, R& r) { w.channelExpress->createChannel(nullptr, r.Status()); },
         "TavrinChannelExpressWrapper::createChannel: options is null", LogLevel::Warn, nullptr},
        {"ChannelExpressPublishFunction", [](W& w, R&) { w.channelExpress->publishToChannel(nullptr, nullptr); },
         "TavrinChannelExpressWrapper::publishToChannel: publisherCallback is null", LogLevel::Error,
         "publisherCallback is null"},
        {"ChannelExpressPublishOptions", [](W& w, R& r) { w.channelExpress->publishToChannel(nullptr, r.Status()); },
         "TavrinChannelExpressWrapper::publishToChannel: options is null", LogLevel::Warn, nullptr},
        {"ChannelExpressPublishWithPreviewFunction",
         [](W& w, R&) { w.channelExpress->publishToChannelWithPreview(nullptr, nullptr); },
         "TavrinChannelExpressWrapper::publishToChannelWithPreview: publisherCallback is null", LogLevel::Error,
         "publisherCallback is null"},
        {"ChannelExpressPublishWithPreviewOptions",
         [](W& w, R& r) { w.channelExpress->publishToChannelWithPreview(nullptr, r.Status()); },
         "TavrinChannelExpressWrapper::publishToChannelWithPreview: options is null", LogLevel::Warn, nullptr},
        {"ChannelExpressPublishWithCallbackFunction",
         [](W& w, R&) { w.channelExpress->publishToChannelWithCallback(nullptr, nullptr); },
         "TavrinChannelExpressWrapper::publishToChannel:withCallback publisherCallback is null", LogLevel::Error,
         "publisherCallback is null"},
        {"ChannelExpressPublishWithCallbackOptions",
         [](W& w, R& r) { w.channelExpress->publishToChannelWithCallback(nullptr, r.Status()); },
         "TavrinChannelExpressWrapper::publishToChannel:withCallback options is null", LogLevel::Warn, nullptr},
        {"ChannelExpressPublishWithPreviewCallbackFunction",
         [](W& w, R&) { w.channelExpress->publishToChannelWithPreviewCallback(nullptr, nullptr); },
         "TavrinChannelExpressWrapper::publishToChannel:withPreviewCallback publisherCallback is null", LogLevel::Error,
         "publisherCallback is null"},
        {"ChannelExpressPublishWithPreviewCallbackOptions",
         [](W& w, R& r) { w.channelExpress->publishToChannelWithPreviewCallback(nullptr, r.Status()); },
         "TavrinChannelExpressWrapper::publishToChannel:withPreviewCallback options is null", LogLevel::Warn, nullptr},
        // Session: the block is named otherwise in the log than in the reason; the token before the stream.
        {"KovraStartFunction", [](W& w, R&) { w.kovra->start(kFacadeCheckAbsent, nullptr, nullptr, nullptr); },
         "TavrinKovraWrapper::start: authenticationCallback is null", LogLevel::Error, "callback is null"},
        {"KovraStartToken", [](W& w, R& r) { w.kovra->start(kFacadeCheckAbsent, r.SelfAndStatus(), nullptr, nullptr); },
         "TavrinKovraWrapper::start: authenticationToken is null", LogLevel::Warn, nullptr},
        {"KovraPublishTokenBeforeStream",
         [](W& w, R& r) { w.kovra->publish(kFacadeCheckAbsent, nullptr, r.SelfAndStatus()); },
         "TavrinKovraWrapper::publish: streamToken is null", LogLevel::Warn, nullptr},
        {"KovraPublishStream", [](W& w, R& r) { w.kovra->publish(kFacadeCheckText, nullptr, r.SelfAndStatus()); },
         "TavrinKovraWrapper::publish: mediaStreamToPublish is null", LogLevel::Warn, nullptr},
        {"KovraPublishFromUriUri",
         [](W& w, R& r) { w.kovra->publishFromUri(kFacadeCheckText, kFacadeCheckAbsent, r.SelfAndStatus(), {}); },
         "TavrinKovraWrapper::publishFromUri: connectUri is null", LogLevel::Warn, nullptr},
        {"KovraSubscribeFunction", [](W& w, R&) { w.kovra->subscribe(kFacadeCheckText, nullptr); },
         "TavrinKovraWrapper::subscribe: callback is null", LogLevel::Error, "callback is null"},
        {"KovraSubscribeToken", [](W& w, R& r) { w.kovra->subscribe(kFacadeCheckAbsent, r.SelfAndStatus()); },
         "TavrinKovraWrapper::subscribe: streamToken is null", LogLevel::Warn, nullptr},
        {"KovraGetUserMediaOptions", [](W& w, R& r) { w.kovra->getUserMedia(nullptr, r.SelfAndStatus()); },
         "TavrinKovraWrapper::getUserMedia: options is null", LogLevel::Warn, nullptr},
        {"KovraCollectLogMessagesFunction", [](W& w, R&) { w.kovra->collectLogMessages(nullptr); },
         "TavrinKovraWrapper::collectLogMessages: callback is null", LogLevel::Error, "callback is null"},
        // Room service: its missing room identity and options are logged at Error.
        {"RoomServiceGetRoomInfoFunction",
         [](W& w, R&) { w.roomService->getRoomInfo(kFacadeCheckAbsent, kFacadeCheckAbsent, nullptr); },
         "TavrinRoomServiceWrapper::getRoomInfo: callback is null", LogLevel::Error, "callback is null"},
        {"RoomServiceGetRoomInfoIdentity",
         [](W& w, R& r) { w.roomService->getRoomInfo(kFacadeCheckAbsent, kFacadeCheckAbsent, r.SelfAndStatus()); },
         "TavrinRoomServiceWrapper::getRoomInfo: both roomId, and alias cannot be null", LogLevel::Error, nullptr},
        {"RoomServiceJoinRoomIdentity",
         [](W& w, R& r) { w.roomService->joinRoom(kFacadeCheckAbsent, kFacadeCheckAbsent, r.SelfAndStatus()); },
         "TavrinRoomServiceWrapper::joinRoom: both roomId, and alias cannot be null", LogLevel::Error, nullptr},
        {"RoomServiceCreateRoomOptions", [](W& w, R& r) { w.roomService->createRoom(nullptr, r.SelfAndStatus()); },
         "TavrinRoomServiceWrapper::createRoom: options is null", LogLevel::Error, nullptr},
        {"RoomServiceLeaveRoomFunction", [](W& w, R&) { w.roomService->leaveRoom(nullptr); },
         "TavrinRoomServiceWrapper::leaveRoom: callback is null", LogLevel::Error, "callback is null"},
        {"RoomServiceDestroyRoomFunction", [](W& w, R&) { w.roomService->destroyRoom(nullptr); },
         "TavrinRoomServiceWrapper::destroyRoom: callback is null", LogLevel::Error, "callback is null"},
        {"RoomServiceCreateStreamUri",
         [](W& w, R&) {
             // createStream takes no function through which it could reply, so a missing URI has
             // to end as an invalid-argument error. The remaining arguments are default values
             // that merely complete the call.
             w.roomService->createStream(kFacadeCheckAbsent, TavrinStreamType(), TavrinTrackState(),
                                         TavrinTrackState());
         },
         "TavrinRoomServiceWrapper::createStream: streamUri is null", LogLevel::Error, "streamUri is null"},
        // Rooms and members.
        {"RoomCommitChangesFunction", [](W& w, R&) { w.room->commitChanges(nullptr); },
         "TavrinRoomWrapper::commitChanges: callback is null", LogLevel::Error, "callback is null"},
        {"MemberCommitChangesFunction", [](W& w, R&) { w.member->commitChanges(nullptr); },
         "TavrinMemberWrapper::commitChanges: callback is null", LogLevel::Error, "callback is null"},
        // Chat: the MIME type before the function, and a fetch nobody would hear refused at the call.
        {"ChatSendMimeTypeBeforeFunction",
         [](W& w, R&) { w.chat->sendMessageToRoom(kFacadeCheckText, kFacadeCheckAbsent, nullptr); },
         "TavrinRoomChatServiceWrapper::SendMessageToRoom: mimeType is null", LogLevel::Error, "mimeType is null"},
        {"ChatSendFunction", [](W& w, R&) { w.chat->sendMessageToRoom(kFacadeCheckText, nullptr); },
         "TavrinRoomChatServiceWrapper::SendMessageToRoom: callback is null", LogLevel::Error, "callback is null"},
        {"ChatGetMessagesFunction",
         [](W& w, R&) { w.chat->getMessages(10, kFacadeCheckText, kFacadeCheckText, nullptr); },
         "TavrinRoomChatServiceWrapper::getMessages: callback is null", LogLevel::Error, "callback is null"},
        // Factories read through what they are given: a missing argument is refused first.
        {"KovraExpressFactoryOptions", [](W&, R&) { TavrinKovraExpressFactory::createKovraExpress(nullptr); },
         "TavrinKovraExpressFactory::createKovraExpress: options is null", LogLevel::Error, "options is null"},
        {"RoomExpressFactoryOptions",
         [](W& w, R&) { TavrinRoomExpressFactory::createRoomExpress(nullptr, w.kovraExpress); },
         "TavrinRoomExpressFactory::createRoomExpress: options is null", LogLevel::Error, "options is null"},
        {"ChannelExpressFactoryOptions", [](W&, R&) { TavrinChannelExpressFactory::createChannelExpress(nullptr); },
         "TavrinChannelExpressFactory::createChannelExpress: options is null", LogLevel::Error, "options is null"},
        {"ChannelExpressFactoryOptionsBeforeRoomExpress",
         [](W&, R&) { TavrinChannelExpressFactory::createChannelExpress(nullptr, nullptr); },
         "TavrinChannelExpressFactory::createChannelExpress: options is null", LogLevel::Error, "options is null"},
        {"ChannelExpressFactoryOptionsWithRoomExpress",
         [](W& w, R&) { TavrinChannelExpressFactory::createChannelExpress(nullptr, w.roomExpress); },
         "TavrinChannelExpressFactory::createChannelExpress: options is null", LogLevel::Error, "options is null"},
        {"ChannelExpressFactoryRoomExpress",
         [](W& w, R&) { TavrinChannelExpressFactory::createChannelExpress(w.channelExpressOptions, nullptr); },
         "TavrinChannelExpressFactory::createChannelExpress: roomExpress is null", LogLevel::Error,
         "roomExpress is null"},
        {"RoomServiceFactorySession", [](W&, R&) { TavrinRoomServiceFactory::createRoomService(nullptr); },
         "TavrinRoomServiceFactory::createRoomService: kovra is null", LogLevel::Error, "kovra is null"},
        {"RoomChatServiceFactoryRoomService",
         [](W&, R&) { TavrinRoomChatServiceFactory::createRoomChatService(nullptr); },
         "TavrinRoomChatServiceFactory::createRoomChatService: roomService is null", LogLevel::Error,
         "roomService is null"},
    };
    return cases;
}

// The fixture has no state of its own; wrappers, replies and log are locals of the test body, so
// each row begins with new ones.
class FacadeArgumentCheckTest : public ::testing::TestWithParam<FacadeCheckCase> {};

// Runs one row from start to finish. The row's reason selects the expected outcome, and the log is
// checked the same way for both, since a refused call and an answered one must each leave exactly
// one record.
TEST_P(FacadeArgumentCheckTest, RefusesOrAnswersAtOnceWithoutReachingTheCore) {
    const FacadeCheckCase& check = GetParam();
    FacadeCheckWrappers wrappers;
    FacadeCheckReplies replies;
    // Has to be created before the call so that the record written during it is captured.
    sdk::test::RecordedLog log("ApiObjC");

    // A null reason marks a row that answers through its callback; otherwise the text is the
    // reason expected in the error.
    if (check.reason) {
        ExpectInvalidArgument([&] { check.call(wrappers, replies); }, check.reason);
        // A refused call must not reply as well, or the caller would be told of the same mistake
        // twice.
        EXPECT_EQ(replies.count, 0u);
    } else {
        check.call(wrappers, replies);
        // The count is read straight after the call without any waiting, so a reply that is posted
        // for later counts as missing.
        EXPECT_EQ(replies.count, 1u);
        // Both sides are compared as plain numbers, which fixes the numeric value that callers see
        // and not just the name of the status.
        EXPECT_EQ(static_cast<int64_t>(replies.status), 400);
        EXPECT_TRUE(replies.objectsNull);
        // The reply has to run on the calling thread, inside the call itself. This is also why the
        // recorder gets by without a lock.
        EXPECT_EQ(replies.thread, std::this_thread::get_id());
    }
    const auto records = log.Records();
    // An assertion rather than an expectation, because the lines below index the first record and
    // must not run on an empty list. The exact count also shows that checking stops at the first
    // missing argument: joinRoom with three nulls logs only the missing callback.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].message, check.log);
    EXPECT_EQ(records[0].level, check.level);
}

// The last argument names each instance after its row instead of its index, so a failure shows up
// as, for example, KovraStartToken, and a single row can be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Wrappers, FacadeArgumentCheckTest, ::testing::ValuesIn(FacadeCheckCases()),
                         [](const ::testing::TestParamInfo<FacadeCheckCase>& info) { return info.param.name; });

}  // namespace
}  // namespace facade
}  // namespace tavrin
