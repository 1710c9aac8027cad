/*
 * Hand-written doubles for the surroundings of a room publisher: a room, the self member, the room
 * service, the session and room Express layers and the application status. The service hands out
 * one self member and an active room kept in a hot property, so the test and the code it exercises
 * read and change the same objects. Publish calls end in a recorded list, and the test invokes the
 * recorded callbacks itself, choosing result and thread. Member commits are recorded as snapshots
 * and answered through a dispatcher given at construction. Both recorders guard their lists with a
 * mutex, because calls and checks come from different threads.
 */
#pragma once

#include "Api/Express/ExpressPublisher.h"
#include "Api/Express/ExpressToRoomPublisher.h"
#include "Api/Express/IStreamMonitor.h"
#include "Api/Express/PublishOptions.h"
#include "Api/Express/PublishToRoomOptions.h"
#include "Api/Express/WildcardTokenGeneratorFactory.h"
#include "Api/Room/RoomService.h"
#include "Api/Room/Stream.h"
#include "Api/SdkContext.h"
#include "Api/SdkContextProvider.h"
#include "Sdk/Api/Common/HotObservableProperty.h"
#include "Sdk/Api/Common/ObservablePropertyFactory.h"
#include "Sdk/Api/Common/OptionalAction.h"
#include "Sdk/Express/KovraExpress.h"
#include "Sdk/Express/RoomExpress.h"
#include "Sdk/Kovra/MediaStreamEndedInfo.h"
#include "Sdk/Kovra/PublisherEndedInfo.h"
#include "Sdk/Room/Member.h"
#include "Sdk/Room/Room.h"
#include "SdkTest/MockMediaStream.h"
#include "SdkTest/MockMediaStreamTrack.h"
#include "SdkTest/MockPublisher.h"

#include "../Api/Express/ExpressTestDoubles.h"
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandler.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/Subscriber.h"
#include "Common/Threading/IDispatcherFactory.h"
#include "CommonTest/FakeApplicationStatus.h"
#include "CommonTest/WaitUntil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {

// A room whose type the test chooses.
class RoomPublisherRoom : public tavrin::room::Room {
public:
    RoomPublisherRoom(std::string roomId, tavrin::room::RoomType type)
        : roomId_(std::move(roomId)),
          type_(api::common::HotObservableProperty<tavrin::room::RoomType>::CreateHotObservableProperty(type)) {}

    const std::string& GetRoomId() const override { return roomId_; }
    // Alias, name, description, bridge id and pin hand out the same property, so the five cannot
    // differ and a value set through one shows in the others.
    std::shared_ptr<tavrin::common::Observable<std::string>> GetObservableAlias() const override { return text_; }
    std::shared_ptr<tavrin::common::Observable<std::string>> GetObservableName() const override { return text_; }
    std::shared_ptr<tavrin::common::Observable<std::string>> GetObservableDescription() const override { return text_; }
    std::shared_ptr<tavrin::common::Observable<tavrin::room::RoomType>> GetObservableType() const override {
        return type_;
    }
    // Members and estimated size are null pointers, not empty observables, so this room suits code
    // that does not subscribe to them.
    std::shared_ptr<tavrin::common::Observable<Members>> GetObservableMembers() const override { return nullptr; }
    std::shared_ptr<tavrin::common::Observable<std::string>> GetObservableBridgeId() const override { return text_; }
    std::shared_ptr<tavrin::common::Observable<std::string>> GetObservablePin() const override { return text_; }
    std::shared_ptr<tavrin::common::Observable<unsigned long>> GetObservableEstimatedSize() const override {
        return nullptr;
    }
    // The callback is dropped, so code that waits for the answer to a room commit would wait
    // without end here.
    void CommitChanges(const CommitCallback&) override {}
    void Reload() override {}

private:
    const std::string roomId_;
    const std::shared_ptr<api::common::HotObservableProperty<std::string>> text_ =
        api::common::HotObservableProperty<std::string>::CreateHotObservableProperty("");
    const std::shared_ptr<api::common::HotObservableProperty<tavrin::room::RoomType>> type_;
};

// What the backend received in one member commit.
struct RoomPublisherCommit {
    std::string screenName;
    tavrin::room::MemberRole role;
    // The two vectors run in parallel: entry i of videoStates belongs to entry i of streamUris,
    // both in the order of the member's streams at the time of the commit.
    std::vector<std::string> streamUris;
    std::vector<tavrin::room::TrackState> videoStates;
};

// The self member: commits are answered on the room service's own thread with the statuses the test scripts
// (200 once they run out); a 200 makes the values the reloaded ones.
class RoomPublisherSelf : public tavrin::room::Member {
public:
    using Property = api::common::HotObservableProperty<Streams>;

    // CommitChanges calls through this pointer for commits that are not silent, so it must not be
    // null.
    explicit RoomPublisherSelf(std::shared_ptr<threading::IDispatcher> serviceThread)
        : serviceThread_(std::move(serviceThread)) {}

    std::string GetSessionId() const override { return "self-session"; }
    std::shared_ptr<tavrin::common::Observable<tavrin::room::MemberState>> GetObservableState() const override {
        return nullptr;
    }
    std::shared_ptr<tavrin::common::Observable<std::string>> GetObservableScreenName() const override {
        return screenName_;
    }
    std::shared_ptr<tavrin::common::Observable<tavrin::room::MemberRole>> GetObservableRole() const override {
        return role_;
    }
    std::shared_ptr<tavrin::common::Observable<Streams>> GetObservableStreams() const override { return streams_; }
    std::shared_ptr<tavrin::common::Observable<TimePoint>> GetObservableLastUpdate() const override { return nullptr; }

    // Takes a snapshot of the member, draws the next scripted status, records the commit, wakes
    // waiting tests and then posts the answer. The recorded values are those at the moment of the
    // call; changes made to the properties afterwards do not alter an earlier entry.
    void CommitChanges(const CommitCallback& callback) override {
        RoomPublisherCommit commit{screenName_->GetValue(), role_->GetValue(), {}, {}};
        for (const auto& stream : streams_->GetValue()) {
            commit.streamUris.push_back(stream->GetStreamUri());
            // The state is copied out of the stream's property here. Keeping the stream itself
            // would let a later mute change what an earlier commit seems to have sent.
            commit.videoStates.push_back(stream->GetObservableVideoState()->GetValue());
        }
        tavrin::common::RequestStatus status = tavrin::common::RequestStatus::kOk;
        bool silent = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            commits_.push_back(commit);
            // One status is used up per commit. After Script({kConflict}) the first commit takes
            // the conflict and empties the queue, and the second finds it empty and keeps kOk.
            if (!statuses_.empty()) {
                status = statuses_.front();
                statuses_.pop_front();
            }
            silent = silent_;
            // A refused commit leaves the confirmed values alone, so a Reload after a conflict
            // goes back to the last accepted member and the caller has to apply its changes again.
            if (status == tavrin::common::RequestStatus::kOk) {
                confirmed_ = commit;
                confirmedStreams_ = streams_->GetValue();
            }
        }
        // Notifying after the lock is released lets a woken WaitForCommits take the mutex at once.
        condition_.notify_all();
        // A silent commit is still recorded, still uses up a scripted status and still becomes the
        // confirmed state on kOk; what is left out is the callback.
        if (silent) {
            return;
        }
        // Callback and status are captured by value: the callback parameter is a reference to the
        // caller's object, which may be gone when the posted work runs.
        serviceThread_->Dispatch([callback, status] { callback(status, ""); }, "RoomPublisherSelf::CommitChanges");
    }
    // Puts back role and streams from the last accepted commit; the screen name stays as it is.
    // Both SetValue calls run with mutex_ held, and the mutex is not recursive, so code they
    // trigger on this thread must not call back into the methods that lock it.
    void Reload() override {
        std::lock_guard<std::mutex> lock(mutex_);
        role_->SetValue(confirmed_.role);
        streams_->SetValue(confirmedStreams_);
    }

    // Replaces what is left of an earlier script; the first element answers the next commit.
    void Script(std::vector<tavrin::common::RequestStatus> statuses) {
        std::lock_guard<std::mutex> lock(mutex_);
        statuses_.assign(statuses.begin(), statuses.end());
    }
    // Applies to commits that reach the lock afterwards; one that has already read the flag is
    // still answered.
    void SetSilent(bool silent) {
        std::lock_guard<std::mutex> lock(mutex_);
        silent_ = silent;
    }
    // Returns a copy, so a test can walk through the commits while another thread adds more.
    std::vector<RoomPublisherCommit> Commits() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return commits_;
    }
    // The count runs from construction, not from this call, so a test that has seen n commits asks
    // for n + 1 to get the next one. It returns false after ten seconds instead of hanging. True
    // means that the commit was recorded; its callback may not have run yet.
    bool WaitForCommits(size_t count) {
        std::unique_lock<std::mutex> lock(mutex_);
        return condition_.wait_for(lock, std::chrono::seconds(10), [&] { return commits_.size() >= count; });
    }

private:
    const std::shared_ptr<threading::IDispatcher> serviceThread_;
    const std::shared_ptr<api::common::HotObservableProperty<std::string>> screenName_ =
        api::common::HotObservableProperty<std::string>::CreateHotObservableProperty("Member");
    const std::shared_ptr<api::common::HotObservableProperty<tavrin::room::MemberRole>> role_ =
        api::common::HotObservableProperty<tavrin::room::MemberRole>::CreateHotObservableProperty(
            tavrin::room::MemberRole::Audience);
    const std::shared_ptr<Property> streams_ = Property::CreateHotObservableProperty(Streams());
    mutable std::mutex mutex_;
    std::condition_variable condition_;
    std::deque<tavrin::common::RequestStatus> statuses_;
    std::vector<RoomPublisherCommit> commits_;
    // Matches the starting values of screenName_ and role_, so a Reload before the first accepted
    // commit leads back to an Audience member without streams.
    RoomPublisherCommit confirmed_{"Member", tavrin::room::MemberRole::Audience, {}, {}};
    Streams confirmedStreams_;
    bool silent_ = false;
};

// The SDK's room service with its room operations idle: the self member, the active room and the re-joined
// event are the test's.
class RoomPublisherRoomService : public api::room::RoomService {
public:
    // The re-joined handler is made here and given to the base class; a test fetches it with
    // GetRoomReJoinedEventHandler and triggers it to play a re-join.
    RoomPublisherRoomService(std::shared_ptr<RoomPublisherSelf> self,
                             std::shared_ptr<const api::common::ObservablePropertyFactory> properties,
                             const std::shared_ptr<const disposable::DisposableFactory>& disposables)
        : api::room::RoomService(nullptr, std::make_shared<RoomReJoinedEventHandler>(disposables)),
          self_(std::move(self)),
          properties_(std::move(properties)) {}

    // An empty id stands for no active room and stores null. Otherwise a new room object is made
    // per call, even for an id used before.
    void SetActiveRoom(const std::string& roomId,
                       tavrin::room::RoomType type = tavrin::room::RoomType::MultiPartyChat) {
        activeRoom_->SetValue(roomId.empty() ? nullptr : std::make_shared<RoomPublisherRoom>(roomId, type));
    }

    std::shared_ptr<tavrin::room::Member> GetSelf() const override { return self_; }
    // The same object as GetSelf, so uncommitted edits show here at once and the two views cannot
    // drift apart.
    std::shared_ptr<tavrin::room::Member> GetReconciledSelf() const override { return self_; }
    std::shared_ptr<tavrin::common::Observable<std::shared_ptr<tavrin::room::Room>>> GetObservableActiveRoom()
        const override {
        return activeRoom_;
    }
    // The five room operations drop their callbacks, so code that depends on their answers makes
    // no progress with this service.
    void GetRoomInfo(const std::string&, const std::string&, const GetRoomInfoCallback&) override {}
    void CreateRoom(const std::shared_ptr<const tavrin::room::RoomOptions>&, const CreateRoomCallback&) override {}
    void JoinRoom(const std::string&, const std::string&, const JoinRoomCallback&) override {}
    void LeaveRoom(const LeaveRoomCallback&) override {}
    void DestroyRoom(const DestroyRoomCallback&) override {}
    std::shared_ptr<tavrin::room::Stream> CreateStream(const std::string& uri, const tavrin::room::StreamType& type,
                                                       const tavrin::room::TrackState& audio,
                                                       const tavrin::room::TrackState& video) override {
        // Builds the SDK's own stream class instead of a double, so the URIs and video states seen
        // in commits come from the real type.
        return std::make_shared<api::room::Stream>(uri, type, audio, video, properties_);
    }

private:
    const std::shared_ptr<RoomPublisherSelf> self_;
    const std::shared_ptr<const api::common::ObservablePropertyFactory> properties_;
    const std::shared_ptr<api::common::HotObservableProperty<std::shared_ptr<tavrin::room::Room>>> activeRoom_ =
        api::common::HotObservableProperty<std::shared_ptr<tavrin::room::Room>>::CreateHotObservableProperty(nullptr);
};

// One Publish call of the room publisher: its options and its callback, which the test answers.
struct RoomPublisherPublishCall {
    // Null when the options passed to Publish are not of the SDK's own type, so check it before
    // use.
    std::shared_ptr<const api::express::PublishOptions> options;
    // One of the two callbacks is set, depending on the Publish overload that was called; the
    // other is null, which is how Answer in the tests tells them apart.
    tavrin::express::KovraExpress::PublishCallback callback;
    tavrin::express::KovraExpress::PublishWithPreviewCallback previewCallback;
};

// Stands in for the session layer. Both Publish overloads go into one list in call order, so an
// index counts across them, and no call is answered until the test does it.
class RoomPublisherSessionExpress : public tavrin::express::KovraExpress {
public:
    void GetUserMedia(const tavrin::kovra::UserMediaOptions&, const GetUserMediaCallback&) override {}
    void Publish(const std::shared_ptr<const tavrin::express::PublishOptions>& options,
                 const PublishCallback& callback) override {
        // A failed cast gives null options but the call is recorded all the same, so Count stays
        // right whatever type was passed.
        Record({std::dynamic_pointer_cast<const api::express::PublishOptions>(options), callback, nullptr});
    }
    void Publish(const std::shared_ptr<const tavrin::express::PublishOptions>& options,
                 const PublishWithPreviewCallback& callback) override {
        Record({std::dynamic_pointer_cast<const api::express::PublishOptions>(options), nullptr, callback});
    }
    void PublishRemote(const std::shared_ptr<const tavrin::express::PublishRemoteOptions>&,
                       const PublishCallback&) override {}
    void Subscribe(const std::shared_ptr<const tavrin::express::SubscribeOptions>&, const SubscribeCallback&) override {
    }
    void WaitForOnline(const WaitForOnlineCallback&) override {}
    std::shared_ptr<tavrin::common::Observable<bool>> GetObservableIsOnlineStatus() const override { return nullptr; }
    std::shared_ptr<tavrin::common::Observable<std::string>> GetObservableSessionId() const override { return nullptr; }
    // Refers to a member that is a null pointer for the whole life of this object, so callers may
    // copy it but not call through it.
    const std::shared_ptr<tavrin::kovra::Kovra>& GetKovra() const override { return kovra_; }

    // Returns a copy for two reasons. A later Record may move the vector's storage, and the test
    // can invoke the callback without holding the mutex, which a Publish made from inside that
    // callback would need. An index past the end throws std::out_of_range.
    RoomPublisherPublishCall Call(size_t index) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_.at(index);
    }
    // The count before a new Publish is also the index that call will get: with one call recorded,
    // the next is Call(1).
    size_t Count() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_.size();
    }

private:
    void Record(RoomPublisherPublishCall call) {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(std::move(call));
    }

    mutable std::mutex mutex_;
    std::vector<RoomPublisherPublishCall> calls_;
    const std::shared_ptr<tavrin::kovra::Kovra> kovra_;
};

// Just passes on the session layer. The room-level operations do nothing, so a publication under
// test has to go through GetKovraExpress to be recorded.
class RoomPublisherRoomExpress : public tavrin::express::RoomExpress {
public:
    explicit RoomPublisherRoomExpress(std::shared_ptr<tavrin::express::KovraExpress> express)
        : express_(std::move(express)) {}
    const std::shared_ptr<tavrin::express::KovraExpress>& GetKovraExpress() const override { return express_; }
    void JoinRoom(const std::shared_ptr<const tavrin::express::JoinRoomOptions>&, const JoinRoomCallback&,
                  const MembersChangedCallback&) override {}
    void CreateRoom(const std::shared_ptr<const tavrin::room::RoomOptions>&, const CreateRoomCallback&) override {}
    void SubscribeToMemberStream(const std::shared_ptr<const tavrin::room::Stream>&,
                                 const std::shared_ptr<const tavrin::express::SubscribeToMemberStreamOptions>&,
                                 const SubscribeToMemberStreamCallback&) override {}
    void PublishToRoom(const std::shared_ptr<const tavrin::express::PublishToRoomOptions>&,
                       const ShortPublishCallback&) override {}
    void PublishToRoom(const std::shared_ptr<const tavrin::express::PublishToRoomOptions>&,
                       const PublishCallback&) override {}
    void PublishToRoom(const std::shared_ptr<const tavrin::express::PublishToRoomOptions>&,
                       const ShortPublishWithPreviewCallback&) override {}
    void PublishToRoom(const std::shared_ptr<const tavrin::express::PublishToRoomOptions>&,
                       const PublishWithPreviewCallback&) override {}

private:
    const std::shared_ptr<tavrin::express::KovraExpress> express_;
};

// The application's backgrounded status, which the test reports.
class RoomPublisherApplicationStatus : public tavrin::test::FakeApplicationStatus {
public:
    explicit RoomPublisherApplicationStatus(const std::shared_ptr<const observable::ObservableFactory>& factory)
        : backgrounded(factory->CreateSubject<bool, std::exception>()) {}
    ObservablePointer<bool> GetObservableIsBackgroundedStatus() const override { return backgrounded; }

    // Public so that a test can push values into it; the getter above hands out the same subject
    // as the observable.
    const std::shared_ptr<observable::ISubject<bool, std::exception>> backgrounded;
};

// A session publisher with a media stream of one audio and one video track.
struct RoomPublisherSessionPublication {
    // The ended observables outlive the handle's subscriptions to them.
    std::shared_ptr<void> publisherEnded;
    // Held as void because the struct has nothing to do with them but keep them alive; shared_ptr
    // still runs the deleter of the type they were created with.
    std::shared_ptr<void> streamEnded;
    std::shared_ptr<::testing::NiceMock<MockPublisher>> publisher;
    std::shared_ptr<::testing::NiceMock<MockMediaStream>> stream;
    std::shared_ptr<::testing::NiceMock<MockMediaStreamTrack>> audio;
    std::shared_ptr<::testing::NiceMock<MockMediaStreamTrack>> video;
    // Shared by the video track's mocked getter and setter and the test, and atomic because they
    // may run on different threads.
    std::shared_ptr<std::atomic<bool>> videoEnabled;
    // What a test passes to the Publish callback: the SDK's publisher wrapped around the mocked
    // publisher and stream above.
    std::shared_ptr<api::express::ExpressPublisher> handle;
    // The session publisher's data-quality callback, once installed.
    std::shared_ptr<tavrin::kovra::Publisher::DataQualityChangedCallback> dataQuality;
};

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
