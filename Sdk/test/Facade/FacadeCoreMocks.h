/*
 * Supplies gmock doubles for the core interfaces beneath the facade, so a test can script what the
 * core answers. The doubles keep no state of their own and are not linked: a value stubbed on one
 * getter changes no other, and a callback passed in runs only if the test's action runs it.
 * Unstubbed methods give gmock's defaults, such as false, a null shared_ptr or an empty vector,
 * but those that return a reference have no built-in default and fail when called.
 */
#pragma once

#include "Sdk/Chat/ChatMessage.h"
#include "Sdk/Chat/RoomChatService.h"
#include "Sdk/Express/ChannelExpress.h"
#include "Sdk/Express/ExpressPublisher.h"
#include "Sdk/Express/ExpressSubscriber.h"
#include "Sdk/Express/KovraExpress.h"
#include "Sdk/Express/RoomExpress.h"
#include "Sdk/Room/Member.h"
#include "Sdk/Room/Room.h"
#include "Sdk/Room/RoomService.h"

#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace facade {

// The core objects under the wrappers, every operation a mock.
class FacadeMockKovraExpress : public express::KovraExpress {
public:
    // The callback is argument 1, counting from 0, so an action such as InvokeArgument<1>(...)
    // delivers the answer. Without one the call returns and the code under test goes on waiting.
    MOCK_METHOD(void, GetUserMedia, (const tavrin::kovra::UserMediaOptions&, const GetUserMediaCallback&), (override));
    // The two Publish overloads differ only in callback type, so a bare _ for the second argument
    // is ambiguous in EXPECT_CALL. A typed matcher such as An<const PublishCallback&>() selects
    // one.
    MOCK_METHOD(void, Publish, (const std::shared_ptr<const express::PublishOptions>&, const PublishCallback&),
                (override));
    MOCK_METHOD(void, Publish,
                (const std::shared_ptr<const express::PublishOptions>&, const PublishWithPreviewCallback&), (override));
    MOCK_METHOD(void, PublishRemote,
                (const std::shared_ptr<const express::PublishRemoteOptions>&, const PublishCallback&), (override));
    MOCK_METHOD(void, Subscribe, (const std::shared_ptr<const express::SubscribeOptions>&, const SubscribeCallback&),
                (override));
    MOCK_METHOD(void, WaitForOnline, (const WaitForOnlineCallback&), (override));
    // An unstubbed call returns a null pointer, not an observable holding false, so code that
    // subscribes to the status needs a real Observable returned here.
    MOCK_METHOD(std::shared_ptr<common::Observable<bool>>, GetObservableIsOnlineStatus, (), (const, override));
    MOCK_METHOD(std::shared_ptr<common::Observable<std::string>>, GetObservableSessionId, (), (const, override));
    // Returns a reference, so stub it with ReturnRef on a shared_ptr variable that outlives the
    // calls; a temporary will not do.
    MOCK_METHOD(const std::shared_ptr<tavrin::kovra::Kovra>&, GetKovra, (), (const, override));
};

class FacadeMockRoomExpress : public express::RoomExpress {
public:
    MOCK_METHOD(const std::shared_ptr<express::KovraExpress>&, GetKovraExpress, (), (const, override));
    // Takes two callbacks with different roles: argument 1 answers the join, argument 2 reports
    // member changes. To report changes later, a test can keep a copy of the second with
    // SaveArg<2> and call it when needed.
    MOCK_METHOD(void, JoinRoom,
                (const std::shared_ptr<const express::JoinRoomOptions>&, const JoinRoomCallback&,
                 const MembersChangedCallback&),
                (override));
    MOCK_METHOD(void, CreateRoom, (const std::shared_ptr<const room::RoomOptions>&, const CreateRoomCallback&),
                (override));
    MOCK_METHOD(void, SubscribeToMemberStream,
                (const std::shared_ptr<const room::Stream>&,
                 const std::shared_ptr<const express::SubscribeToMemberStreamOptions>&,
                 const SubscribeToMemberStreamCallback&),
                (override));
    // The four PublishToRoom overloads share their first parameter type and differ only in the
    // callback, so each expectation has to name the callback type to pick its overload.
    MOCK_METHOD(void, PublishToRoom,
                (const std::shared_ptr<const express::PublishToRoomOptions>&, const ShortPublishCallback&), (override));
    MOCK_METHOD(void, PublishToRoom,
                (const std::shared_ptr<const express::PublishToRoomOptions>&, const PublishCallback&), (override));
    MOCK_METHOD(void, PublishToRoom,
                (const std::shared_ptr<const express::PublishToRoomOptions>&, const ShortPublishWithPreviewCallback&),
                (override));
    MOCK_METHOD(void, PublishToRoom,
                (const std::shared_ptr<const express::PublishToRoomOptions>&, const PublishWithPreviewCallback&),
                (override));
};

// The two getters are stubbed separately. Where a test relies on the channel and its RoomExpress
// sharing one KovraExpress, it has to return the same pointer from this mock's GetKovraExpress and
// from the RoomExpress mock's.
class FacadeMockChannelExpress : public express::ChannelExpress {
public:
    MOCK_METHOD(const std::shared_ptr<express::RoomExpress>&, GetRoomExpress, (), (const, override));
    MOCK_METHOD(const std::shared_ptr<express::KovraExpress>&, GetKovraExpress, (), (const, override));
    // One call can lead to two answers: argument 1 for the join and argument 2 for the subscriber.
    // An action that invokes only the first plays a viewer who has joined but has no stream yet.
    MOCK_METHOD(void, JoinChannel,
                (const std::shared_ptr<const express::JoinChannelOptions>&, const JoinChannelCallback&,
                 const SubscriberCallback&),
                (override));
    MOCK_METHOD(void, CreateChannel, (const std::shared_ptr<const room::ChannelOptions>&, const CreateChannelCallback&),
                (override));
    MOCK_METHOD(void, PublishToChannel,
                (const std::shared_ptr<const express::PublishToChannelOptions>&, const ShortPublishCallback&),
                (override));
    MOCK_METHOD(void, PublishToChannel,
                (const std::shared_ptr<const express::PublishToChannelOptions>&,
                 const ShortPublishWithPreviewCallback&),
                (override));
    MOCK_METHOD(void, PublishToChannel,
                (const std::shared_ptr<const express::PublishToChannelOptions>&, const PublishCallback&), (override));
    MOCK_METHOD(void, PublishToChannel,
                (const std::shared_ptr<const express::PublishToChannelOptions>&, const PublishWithPreviewCallback&),
                (override));
};

// Calls do not affect one another: a CreateRoom or JoinRoom that answers with success leaves
// GetObservableActiveRoom as stubbed, so a test that follows the active room updates that
// observable itself.
class FacadeMockRoomService : public room::RoomService {
public:
    MOCK_METHOD(std::shared_ptr<room::Member>, GetSelf, (), (const, override));
    MOCK_METHOD(std::shared_ptr<room::Member>, GetReconciledSelf, (), (const, override));
    MOCK_METHOD(std::shared_ptr<common::Observable<std::shared_ptr<room::Room>>>, GetObservableActiveRoom, (),
                (const, override));
    // Two neighbouring strings have the same type, so swapped arguments still compile. Expect
    // distinct values, such as "a" and "b", to catch a wrapper that passes them in the wrong
    // order; JoinRoom below needs the same care.
    MOCK_METHOD(void, GetRoomInfo, (const std::string&, const std::string&, const GetRoomInfoCallback&), (override));
    MOCK_METHOD(void, CreateRoom, (const std::shared_ptr<const room::RoomOptions>&, const CreateRoomCallback&),
                (override));
    MOCK_METHOD(void, JoinRoom, (const std::string&, const std::string&, const JoinRoomCallback&), (override));
    MOCK_METHOD(void, LeaveRoom, (const LeaveRoomCallback&), (override));
    MOCK_METHOD(void, DestroyRoom, (const DestroyRoomCallback&), (override));
    // Returns its result directly instead of through a callback, and gives null until stubbed. The
    // two track states share a type, so different values are needed to tell them apart.
    MOCK_METHOD(std::shared_ptr<room::Stream>, CreateStream,
                (const std::string&, const room::StreamType&, const room::TrackState&, const room::TrackState&),
                (override));
};

class FacadeMockRoomChatService : public chat::RoomChatService {
public:
    MOCK_METHOD(std::shared_ptr<common::Observable<bool>>, GetObservableChatEnabled, (), (const, override));
    MOCK_METHOD(std::shared_ptr<common::Observable<std::shared_ptr<chat::ChatMessage>>>, GetObservableLastChatMessage,
                (), (const, override));
    MOCK_METHOD(std::shared_ptr<common::Observable<ChatMessages>>, GetObservableChatMessages, (), (const, override));
    // The two SendMessageToRoom overloads differ in argument count, so SendMessageToRoom(_, _) and
    // SendMessageToRoom(_, _, _) are enough to tell them apart. The callback's index moves from 1
    // to 2 with the longer form.
    MOCK_METHOD(void, SendMessageToRoom, (const std::string&, const SendMessageToRoomCallback&), (override));
    MOCK_METHOD(void, SendMessageToRoom, (const std::string&, const std::string&, const SendMessageToRoomCallback&),
                (override));
    MOCK_METHOD(void, GetMessages, (uint64_t, const std::string&, const std::string&, const GetMessagesCallback&),
                (override));
};

class FacadeMockChatMessage : public chat::ChatMessage {
public:
    // The id is returned by reference and needs ReturnRef to a string that stays alive, while the
    // message's other properties come as observables, null until stubbed.
    MOCK_METHOD(const std::string&, GetMessageId, (), (const, override));
    MOCK_METHOD(std::shared_ptr<common::Observable<TimePoint>>, GetObservableTimeStamp, (), (const, override));
    MOCK_METHOD(std::shared_ptr<common::Observable<TimePoint>>, GetObservableDeletedTimeStamp, (), (const, override));
    MOCK_METHOD(std::shared_ptr<common::Observable<std::shared_ptr<chat::ChatUser>>>, GetObservableFrom, (),
                (const, override));
    MOCK_METHOD(std::shared_ptr<common::Observable<std::string>>, GetObservableMessage, (), (const, override));
    MOCK_METHOD(std::shared_ptr<common::Observable<std::string>>, GetObservableMimeType, (), (const, override));
};

class FacadeMockMember : public room::Member {
public:
    // Returned by value, so Return("id") works and an unstubbed call gives an empty string, unlike
    // Room's GetRoomId, which returns a reference.
    MOCK_METHOD(std::string, GetSessionId, (), (const, override));
    MOCK_METHOD(std::shared_ptr<common::Observable<room::MemberState>>, GetObservableState, (), (const, override));
    MOCK_METHOD(std::shared_ptr<common::Observable<std::string>>, GetObservableScreenName, (), (const, override));
    MOCK_METHOD(std::shared_ptr<common::Observable<room::MemberRole>>, GetObservableRole, (), (const, override));
    MOCK_METHOD(std::shared_ptr<common::Observable<Streams>>, GetObservableStreams, (), (const, override));
    MOCK_METHOD(std::shared_ptr<common::Observable<TimePoint>>, GetObservableLastUpdate, (), (const, override));
    // Records the call and commits nothing: the observables keep their values, and the callback
    // runs only through an action such as InvokeArgument<0>(...).
    MOCK_METHOD(void, CommitChanges, (const CommitCallback&), (override));
    MOCK_METHOD(void, Reload, (), (override));
};

class FacadeMockRoom : public room::Room {
public:
    MOCK_METHOD(const std::string&, GetRoomId, (), (const, override));
    MOCK_METHOD(std::shared_ptr<common::Observable<std::string>>, GetObservableAlias, (), (const, override));
    MOCK_METHOD(std::shared_ptr<common::Observable<std::string>>, GetObservableName, (), (const, override));
    MOCK_METHOD(std::shared_ptr<common::Observable<std::string>>, GetObservableDescription, (), (const, override));
    MOCK_METHOD(std::shared_ptr<common::Observable<room::RoomType>>, GetObservableType, (), (const, override));
    MOCK_METHOD(std::shared_ptr<common::Observable<Members>>, GetObservableMembers, (), (const, override));
    MOCK_METHOD(std::shared_ptr<common::Observable<std::string>>, GetObservableBridgeId, (), (const, override));
    MOCK_METHOD(std::shared_ptr<common::Observable<std::string>>, GetObservablePin, (), (const, override));
    // The element type has to stay unsigned long to match the interface, although its width
    // differs between platforms; override turns a mismatch into a compile error.
    MOCK_METHOD(std::shared_ptr<common::Observable<unsigned long>>, GetObservableEstimatedSize, (), (const, override));
    MOCK_METHOD(void, CommitChanges, (const CommitCallback&), (override));
    MOCK_METHOD(void, Reload, (), (override));
};

class FacadeMockExpressPublisher : public express::ExpressPublisher {
public:
    MOCK_METHOD(std::string, GetStreamId, (), (const, override));
    // Not tied to Stop: it stays false after Stop has been called until the test stubs it
    // otherwise.
    MOCK_METHOD(bool, HasEnded, (), (const, override));
    MOCK_METHOD(void, Stop, (const std::string&), (override));
    MOCK_METHOD(void, EnableAudio, (), (override));
    MOCK_METHOD(void, DisableAudio, (), (override));
    MOCK_METHOD(void, EnableVideo, (), (override));
    MOCK_METHOD(void, DisableVideo, (), (override));
    // A test that wants to raise quality changes later can copy the callback with SaveArg<0> and
    // then call the copy.
    MOCK_METHOD(void, SetDataQualityChangedCallback, (const DataQualityChangedCallback&), (override));
    // The result is move-only and null by default. Return(ByMove(...)) serves a single call; for
    // repeated calls use a lambda that makes a new Disposable each time.
    MOCK_METHOD(std::unique_ptr<common::Disposable>, LimitBandwidth, (uint64_t), (override));
};

class FacadeMockExpressSubscriber : public express::ExpressSubscriber {
public:
    MOCK_METHOD(std::shared_ptr<tavrin::kovra::Renderer>, CreateRenderer, (), (override));
    MOCK_METHOD(std::shared_ptr<tavrin::kovra::Renderer>, CreateRenderer, (const tavrin::kovra::RendererOptions&),
                (override));
    MOCK_METHOD(std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>>, GetAudioTracks, (), (const, override));
    MOCK_METHOD(std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>>, GetVideoTracks, (), (const, override));
    // Not derived from the two getters above: with one audio and one video track stubbed there,
    // this still returns an empty vector until it is stubbed as well.
    MOCK_METHOD(std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>>, GetTracks, (), (const, override));
    MOCK_METHOD(bool, HasEnded, (), (const, override));
    MOCK_METHOD(void, Stop, (const std::string&), (override));
    MOCK_METHOD(void, EnableAudio, (), (override));
    MOCK_METHOD(void, DisableAudio, (), (override));
    MOCK_METHOD(void, EnableVideo, (), (override));
    MOCK_METHOD(void, DisableVideo, (), (override));
};

}  // namespace facade
}  // namespace tavrin
