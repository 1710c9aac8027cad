/*
 * Supplies test support for the Express member code: a recorder for observables, and a fixture
 * that makes streams, members and rooms from the real model classes. A test creates members,
 * places them in a room and wraps them for Express, then changes the models through their
 * observable properties and looks at the outcome. Members and rooms get an empty weak pointer in
 * place of a room service, and the room's size comes from a stub with an empty observable.
 */
#pragma once

#include "Api/Common/SdkToCommonObservableAdapterFactory.h"
#include "Api/Express/IMemberStream.h"
#include "Api/Express/IRoomMember.h"
#include "Api/Express/RoomModelExtensionsFactory.h"
#include "Api/Express/StreamSelectorUtilities.h"
#include "Api/Room/Member.h"
#include "Api/Room/Room.h"
#include "Api/Room/RoomParticipantInfoObservableFactory.h"
#include "Api/Room/Stream.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/IDisposable.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/EmptyObservable.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"

#include <gtest/gtest.h>

#include <boost/none.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {

// Everything a value of an observable delivered to a test, in order.
template <typename T>
struct ExpressMemberRecording {
    std::vector<T> values;
    int completions = 0;
    std::vector<tavrin::common::RequestStatus> errors;
    // Declared last and so destroyed first, while the vectors and the counter that its callbacks
    // write to still exist.
    std::unique_ptr<disposable::IDisposable> subscription;
};

// Subscribes at once and returns the record that the callbacks fill, so anything delivered during
// Subscribe is already in it. The record owns the subscription; keep the returned pointer for as
// long as values are wanted.
template <typename T>
std::shared_ptr<ExpressMemberRecording<T>> ExpressMemberRecord(
    const std::shared_ptr<observable::IObservable<T, tavrin::common::RequestStatus>>& source) {
    auto recording = std::make_shared<ExpressMemberRecording<T>>();
    // Captured raw because a shared pointer in the callbacks would close a cycle through
    // subscription and keep the record alive for good.
    ExpressMemberRecording<T>* raw = recording.get();
    recording->subscription = source->Subscribe(observable::Subscriber<T, tavrin::common::RequestStatus>(
        [raw](const T& value) { raw->values.push_back(value); }, [raw] { ++raw->completions; },
        [raw](const tavrin::common::RequestStatus& error) { raw->errors.push_back(error); }));
    return recording;
}

// Answers a room's request for its estimated size with an empty observable, whatever the argument,
// so that a room can be built with no service behind it.
class ExpressMemberNoParticipantInfo : public api::room::IRoomParticipantInfoObservableFactory {
public:
    explicit ExpressMemberNoParticipantInfo(std::shared_ptr<observable::ObservableFactory> observables)
        : observables_(std::move(observables)) {}
    EstimatedSizeObservableCreator CreateEstimatedSizeObservableCreator(const std::string&) const override {
        // A local copy lets the returned function hold the factory itself and not this object, so
        // it stays valid after this object is gone.
        const auto observables = observables_;
        return [observables]() -> std::shared_ptr<EstimatedSizeObservable> {
            return std::make_shared<observable::EmptyObservable<unsigned long, tavrin::common::RequestStatus>>(
                std::make_shared<const disposable::DisposableFactory>(), observables->GetUtilities());
        };
    }

private:
    const std::shared_ptr<observable::ObservableFactory> observables_;
};

// Real room, member and stream models, and the Express factories over them.
class ExpressMemberFixture : public ::testing::Test {
protected:
    using Stream = std::shared_ptr<tavrin::room::Stream>;
    using Member = std::shared_ptr<api::room::Member>;
    using MemberStreams = api::express::IRoomMember::MemberStreams;
    using TrackState = tavrin::room::TrackState;
    using MemberRole = tavrin::room::MemberRole;

    // The id is inserted without escaping, so one that holds characters such as # has to be
    // encoded by the caller.
    static std::string Uri(const std::string& id) { return "kovra://stream/" + id; }

    // Both tracks default to enabled, so a test names only the state it cares about. The URI is
    // used as given; pass the result of Uri to turn a bare id into a kovra one.
    Stream NewStream(const std::string& uri, TrackState audio = TrackState::TrackEnabled,
                     TrackState video = TrackState::TrackEnabled) const {
        return std::make_shared<api::room::Stream>(uri, tavrin::room::StreamType::User, audio, video, properties_);
    }

    // The weak pointer to the service is empty, so locking it gives null. The last update counts
    // milliseconds from the epoch of the clock, so a larger number is a later update and 0 is the
    // epoch itself.
    Member NewMember(const std::string& sessionId, const std::string& screenName,
                     MemberRole role = MemberRole::Presenter, int64_t lastUpdateMilliseconds = 0) const {
        api::protocol::MemberData data;
        data.SessionId = sessionId;
        data.ScreenName = screenName;
        data.Role = role;
        data.LastUpdate = api::common::SystemTimePoint(std::chrono::milliseconds(lastUpdateMilliseconds));
        return api::room::Member::CreateMember(data, std::weak_ptr<api::room::RoomService>(), properties_);
    }

    // A member with one stream per URI, all enabled.
    Member NewPublisher(const std::string& sessionId, const std::string& screenName,
                        const std::vector<std::string>& uris, MemberRole role = MemberRole::Presenter) const {
        const auto member = NewMember(sessionId, screenName, role);
        tavrin::room::Member::Streams streams;
        for (const auto& uri : uris) {
            streams.push_back(NewStream(uri));
        }
        // Sets the list in one step once it is complete, so a subscriber never sees it half
        // filled. With no URIs the list is set empty.
        member->GetObservableStreams()->SetValue(streams);
        return member;
    }

    // Each call gives a separate room with the same id, name and type and its own self member. Use
    // SetMembers to choose the members it lists.
    std::shared_ptr<api::room::Room> NewRoom() const {
        const api::protocol::RoomData data(std::string("room"), boost::none, "Name", "Description",
                                           tavrin::room::RoomType::MultiPartyChat, {}, boost::none, boost::none);
        return api::room::Room::CreateRoom(data, NewMember("self", "Self"), std::weak_ptr<api::room::RoomService>(),
                                           properties_, std::make_shared<ExpressMemberNoParticipantInfo>(observables_),
                                           logger_, "local");
    }

    static void SetMembers(const std::shared_ptr<api::room::Room>& room, const std::vector<Member>& members) {
        // Vectors of different pointer types do not convert to each other, so the elements are
        // converted one by one into the list type the room holds. The new list replaces the old
        // one, and a member left out of it is gone.
        tavrin::room::Room::Members list(members.begin(), members.end());
        room->GetObservableMembers()->SetValue(list);
    }

    // Uses the same extensions_ that the selection utilities below were given, so wrappers made
    // here and there come from one factory.
    std::shared_ptr<api::express::IRoomMember> Wrap(const Member& member) const {
        return extensions_->CreateRoomMember(member);
    }

    // Keeps the order of the streams, so one comparison with a list of strings checks both which
    // streams were chosen and how they were sorted.
    static std::vector<std::string> UrisOf(const MemberStreams& streams) {
        std::vector<std::string> uris;
        for (const auto& stream : streams) {
            uris.push_back(stream->GetModel().GetStreamUri());
        }
        return uris;
    }

    // The fields from here on are initialised from top to bottom, and most take earlier ones as
    // arguments. Moving one above something it uses would make it read a pointer that has not been
    // constructed yet.
    const std::shared_ptr<const disposable::DisposableFactory> disposables_ =
        std::make_shared<const disposable::DisposableFactory>();
    const std::shared_ptr<observable::ObservableUtilities> utilities_ =
        std::make_shared<observable::ObservableUtilities>(disposables_);
    const std::shared_ptr<observable::ObservableFactory> observables_ =
        std::make_shared<observable::ObservableFactory>(utilities_, disposables_);
    const std::shared_ptr<const api::common::ObservablePropertyFactory> properties_ =
        std::make_shared<const api::common::ObservablePropertyFactory>(observables_);
    const std::shared_ptr<const api::common::SdkToCommonObservableAdapterFactory> adapters_ =
        std::make_shared<const api::common::SdkToCommonObservableAdapterFactory>(disposables_, utilities_);
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("", boost::none, false);
    const std::shared_ptr<const api::express::RoomModelExtensionsFactory> extensions_ =
        std::make_shared<const api::express::RoomModelExtensionsFactory>(disposables_, observables_, adapters_,
                                                                         logger_);
    const std::shared_ptr<const api::express::StreamSelectorUtilities> utilitiesForSelection_ =
        std::make_shared<const api::express::StreamSelectorUtilities>(observables_, extensions_, adapters_);
};

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
