#include "Api/Room/Member.h"

#include "Api/Room/RoomService.h"
#include "Api/Room/Stream.h"

#include "Common/Logging/CollectionSeparator.h"

#include <chrono>
#include <functional>
#include <limits>
#include <thread>
#include <typeinfo>

namespace tavrin {
namespace room {

bool operator==(const std::shared_ptr<Member>& left, const std::shared_ptr<Member>& right) {
    if (left.get() == right.get()) {
        return true;
    }
    if (!left || !right) {
        return false;
    }
    return left->GetSessionId() == right->GetSessionId();
}

std::ostream& operator<<(std::ostream& stream, const Member& member) {
    // The last update is read before anything is written.
    const auto lastUpdate = std::chrono::duration_cast<std::chrono::milliseconds>(
                                member.GetObservableLastUpdate()->GetValue().time_since_epoch())
                                .count();
    stream << "Member[SessionId=" << member.GetSessionId() << ", State=" << member.GetObservableState()->GetValue()
           << ", ScreenName=" << member.GetObservableScreenName()->GetValue()
           << ", Role=" << member.GetObservableRole()->GetValue() << ", LastUpdate=" << lastUpdate << "ms, Streams=";
    logging::CollectionSeparator separator("", ", ");
    for (const auto& item : member.GetObservableStreams()->GetValue()) {
        stream << separator;
        if (item) {
            stream << *item;
        } else {
            stream << "null";
        }
    }
    return stream << "]";
}

}  // namespace room

namespace sdk {
namespace api {
namespace room {

// Spins at once the first time, then with a sleep of a microsecond between tries.
class Member::SessionIdLock {
public:
    explicit SessionIdLock(std::atomic_flag& flag) : flag_(flag) {
        bool first = true;
        while (flag_.test_and_set(std::memory_order_acquire)) {
            if (!first) {
                std::this_thread::sleep_for(std::chrono::microseconds(1));
            }
            first = false;
        }
    }
    ~SessionIdLock() { flag_.clear(std::memory_order_release); }
    SessionIdLock(const SessionIdLock&) = delete;
    SessionIdLock& operator=(const SessionIdLock&) = delete;

private:
    std::atomic_flag& flag_;
};

std::shared_ptr<Member> Member::CreateMember(
    const api::protocol::MemberData& data, const std::weak_ptr<RoomService>& roomService,
    const std::shared_ptr<const api::common::ObservablePropertyFactory>& observablePropertyFactory) {
    return std::make_shared<Member>(roomService, observablePropertyFactory, data);
}

Member::Member(const std::weak_ptr<RoomService>& roomService,
               const std::shared_ptr<const api::common::ObservablePropertyFactory>& observablePropertyFactory,
               const api::protocol::MemberData& data)
    : roomService_(roomService),
      observablePropertyFactory_(observablePropertyFactory),
      state_(data.State, boost::none),
      screenName_(data.ScreenName, boost::none),
      role_(data.Role, boost::none),
      streams_(
          [&] {
              Streams streams;
              streams.reserve(data.Streams.size());
              for (const auto& stream : data.Streams) {
                  streams.push_back(CreateStream(stream));
              }
              return streams;
          }(),
          boost::none),
      lastUpdate_(data.LastUpdate, boost::none),
      sessionId_(data.SessionId),
      sessionIdHash_(std::hash<std::string>()(sessionId_)) {}

api::protocol::MemberData Member::GetCurrentState(const std::shared_ptr<const tavrin::room::Member>& member) {
    api::protocol::MemberData data;
    if (!member) {
        data.Role = tavrin::room::MemberRole::Audience;
        data.State = tavrin::room::MemberState::Offline;
        data.LastUpdate = api::common::SystemTimePoint::min();
        return data;
    }
    const Streams streams = member->GetObservableStreams()->GetValue();
    data.Streams.reserve(streams.size());
    for (const auto& stream : streams) {
        data.Streams.push_back(Stream::GetCurrentState(stream));
    }
    data.SessionId = member->GetSessionId();
    data.ScreenName = member->GetObservableScreenName()->GetValue();
    data.Role = member->GetObservableRole()->GetValue();
    data.State = member->GetObservableState()->GetValue();
    data.LastUpdate = member->GetObservableLastUpdate()->GetValue();
    return data;
}

std::string Member::GetSessionId() const {
    SessionIdLock lock(sessionIdLock_);
    return sessionId_;
}

void Member::SetSessionId(const std::string& sessionId) {
    SessionIdLock lock(sessionIdLock_);
    sessionId_ = sessionId;
    sessionIdHash_.store(std::hash<std::string>()(sessionId_), std::memory_order_release);
}

size_t Member::HashSessionId() const {
    return sessionIdHash_.load(std::memory_order_acquire);
}

bool Member::HasSessionId(const std::string& sessionId) const {
    SessionIdLock lock(sessionIdLock_);
    return sessionId_ == sessionId;
}

boost::optional<api::protocol::MemberUpdateData> Member::TryGetUpdateFromNewer(
    api::protocol::MemberData* record) const {
    if (!(lastUpdate_.GetValue() < record->LastUpdate)) {
        return boost::none;
    }
    if (!HasSessionId(record->SessionId)) {
        return record->TryGetDifference(GetCurrentState(shared_from_this()), boost::none);
    }
    // Newer, so an update comes back whatever differs: the fields that differ, and the record's time.
    api::protocol::MemberUpdateData update;
    update.SessionId = record->SessionId;
    screenName_.ReadValue([&](const std::string& current) {
        if (current != record->ScreenName) {
            update.ScreenName = std::move(record->ScreenName);
        }
    });
    if (record->Role != role_.GetValue()) {
        update.Role = record->Role;
    }
    // Each stream as its snapshot would hold it.
    streams_.ReadValue([&](const Streams& current) {
        update.UpdateStreams = current.size() != record->Streams.size();
        for (size_t i = 0; !update.UpdateStreams && i < current.size(); ++i) {
            const api::protocol::StreamData& wanted = record->Streams[i];
            if (!current[i]) {
                const api::protocol::StreamData none = Stream::GetCurrentState(nullptr);
                update.UpdateStreams = wanted.Type != none.Type || wanted.Uri != none.Uri ||
                                       wanted.AudioState != none.AudioState || wanted.VideoState != none.VideoState;
                continue;
            }
            const tavrin::room::Stream& stream = *current[i];
            if (wanted.Type != stream.GetStreamType() || wanted.Uri != stream.GetStreamUri()) {
                update.UpdateStreams = true;
                continue;
            }
            // The SDK's own streams are read without a handle to their properties.
            const auto* own = typeid(stream) == typeid(Stream) ? static_cast<const Stream*>(&stream) : nullptr;
            update.UpdateStreams = wanted.AudioState != (own ? own->GetAudioStateProperty()->GetValue()
                                                             : stream.GetObservableAudioState()->GetValue()) ||
                                   wanted.VideoState != (own ? own->GetVideoStateProperty()->GetValue()
                                                             : stream.GetObservableVideoState()->GetValue());
        }
    });
    update.Streams = std::move(record->Streams);
    if (record->State != state_.GetValue()) {
        update.State = record->State;
    }
    update.LastUpdate = record->LastUpdate;
    return update;
}

void Member::CommitChanges(const CommitCallback& callback) {
    if (const auto roomService = roomService_.lock()) {
        roomService->UpdateMember(shared_from_this(), callback);
        return;
    }
    callback(tavrin::common::RequestStatus::kGone, "");
}

void Member::Reload() {
    if (const auto roomService = roomService_.lock()) {
        roomService->RevertMemberChanges(shared_from_this());
    }
}

void Member::Update(const api::protocol::MemberUpdateData& update) {
    receivedServerUpdate_.store(true, std::memory_order_release);
    if (update.State) {
        state_.SetValue(*update.State);
    }
    if (update.ScreenName) {
        screenName_.SetValue(*update.ScreenName);
    }
    if (update.Role) {
        role_.SetValue(*update.Role);
    }
    lastUpdate_.SetValue(update.LastUpdate);
    if (!update.UpdateStreams) {
        return;
    }
    const Streams current = streams_.GetValue();
    Streams next;
    next.reserve(update.Streams.size());
    for (size_t i = 0; i < update.Streams.size(); ++i) {
        const api::protocol::StreamData& data = update.Streams[i];
        // Only the SDK's own streams can be kept: their track states are set in place.
        const auto kept = i < current.size() ? std::dynamic_pointer_cast<Stream>(current[i]) : nullptr;
        if (kept && kept->GetStreamUri() == data.Uri && kept->GetStreamType() == data.Type) {
            kept->GetAudioStateProperty()->SetValue(data.AudioState);
            kept->GetVideoStateProperty()->SetValue(data.VideoState);
            next.push_back(kept);
        } else {
            next.push_back(CreateStream(data));
        }
    }
    streams_.SetValue(next);
}

std::shared_ptr<tavrin::room::Stream> Member::CreateStream(const api::protocol::StreamData& data) const {
    return std::make_shared<Stream>(data.Uri, data.Type, data.AudioState, data.VideoState, observablePropertyFactory_);
}

}  // namespace room
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
