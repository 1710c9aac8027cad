// Applying a pushed room event of 1,000 members to the room service's two rooms, one member's event in
// such a room (also while Express members follow the room), and one commit of the self member there,
// against decoding the same event (the decoding benchmarks of this binary). The service runs over a protocol client
// that answers at once, so each iteration is the service thread's own work.
#include "../../Sdk/test/Chat/FakeProtocol.h"

#include "Api/Express/IRoomMemberMonitor.h"
#include "Api/Express/RoomModelExtensionsFactory.h"
#include "Api/Express/StreamSelectorUtilities.h"
#include "Api/Protocol/ChatUtilities.h"
#include "Api/Room/RoomParticipantInfoObservableFactory.h"
#include "Api/Room/RoomService.h"
#include "Api/SdkContextProvider.h"

#include "Sdk/Room/Room.h"

#include "Common/Logging/ChannelLevelFilter.h"
#include "Common/Logging/Logger.h"
#include "Common/Threading/IDispatcherFactory.h"
#include "Peer/CommonObjectFactory.h"
#include "Support/AllocationCounter.h"

#include "chat.pb.h"

#include <benchmark/benchmark.h>
#include <boost/log/core/core.hpp>
#include <boost/none.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using tavrin::sdk::api::protocol::MemberData;
using tavrin::sdk::api::protocol::RoomEventData;
using RoomEventListener = tavrin::sdk::api::protocol::IProtocol::RoomEventHandler::InternalDelegateType;

constexpr int kRoomApplyMembers = 1000;
constexpr const char* kRoomApplyRoomId = "room-00000000000000000001";
constexpr const char* kRoomApplySelf = "session-0000000001";

// The same event as the decoding benchmarks decode; the Express members follow streams of kovra URIs only.
RoomEventData RoomApplyEvent(const std::string& streamUriPrefix) {
    ::chat::RoomEvent event;
    event.set_sessionid(kRoomApplySelf);
    event.set_roomid(kRoomApplyRoomId);
    event.set_eventtype(::chat::MemberUpdated);
    for (int i = 0; i < kRoomApplyMembers; ++i) {
        auto* member = event.add_members();
        member->set_sessionid("session-" + std::to_string(1000000 + i));
        member->set_screenname("Member number " + std::to_string(i));
        member->set_role(i % 10 == 0 ? ::roomapi::Presenter : ::roomapi::Audience);
        member->set_state(::roomapi::Active);
        member->set_lastupdate(1700000000000 + i);
        for (int s = 0; s < 2; ++s) {
            auto* stream = member->add_streams();
            stream->set_type(s == 0 ? ::roomapi::User : ::roomapi::Presentation);
            stream->set_uri(streamUriPrefix + "stream-" + std::to_string(i) + "-" + std::to_string(s));
            stream->set_audiostate(::roomapi::TrackEnabled);
            stream->set_videostate(::roomapi::TrackDisabled);
        }
    }
    auto* room = event.mutable_room();
    room->set_roomid(kRoomApplyRoomId);
    room->set_name("Town hall");
    room->set_type(::roomapi::TownHall);
    event.set_timestamp(1700000000000);
    return tavrin::sdk::api::protocol::ChatUtilities::Convert(std::move(event));
}

// Answers joins with the event's members (at older times) and member updates with success, at once.
class RoomApplyProtocol : public tavrin::sdk::test::FakeProtocol {
public:
    explicit RoomApplyProtocol(std::vector<MemberData> members) : members_(std::move(members)) {}

    std::string GetSessionId() const override { return kRoomApplySelf; }
    std::unique_ptr<tavrin::disposable::IDisposable> RegisterRoomEventHandler(
        const RoomEventHandler::InternalDelegateType& listener) const override {
        listener_ = listener;
        return nullptr;
    }
    void JoinRoom(const boost::optional<std::string>&, const boost::optional<std::string>&, const MemberData& self,
                  const std::vector<std::string>&,
                  const tavrin::sdk::api::protocol::JoinGetInfoRoomCallback& callback) override {
        tavrin::sdk::api::protocol::JoinGetInfoRoomReponseData answer;
        answer.room =
            tavrin::sdk::api::protocol::RoomData(std::string(kRoomApplyRoomId), boost::none, "Town hall", "",
                                                 tavrin::room::RoomType::TownHall, {}, boost::none, boost::none);
        answer.members = members_;
        MemberData joined = self;
        joined.Role = tavrin::room::MemberRole::Participant;
        answer.members.push_back(joined);
        answer.self = joined;
        callback(tavrin::sdk::api::protocol::RequestStatus::Ok, "ok", answer);
    }
    void UpdateMember(const tavrin::sdk::api::protocol::MemberUpdateData& update, const boost::optional<std::string>&,
                      const std::vector<std::string>&,
                      const tavrin::sdk::api::protocol::UpdateMemberCallback& callback) override {
        callback(tavrin::sdk::api::protocol::RequestStatus::Ok, "ok", update.LastUpdate);
    }

    const RoomEventListener& GetListener() const { return listener_; }

private:
    const std::vector<MemberData> members_;
    mutable RoomEventListener listener_;
};

// A room service joined to a room of 1,000 members.
struct RoomApplySetup {
    explicit RoomApplySetup(const std::string& streamUriPrefix = "tavrin://cluster.example/")
        : event(RoomApplyEvent(streamUriPrefix)) {
        boost::log::core::get()->set_logging_enabled(false);
        std::vector<MemberData> members = event.Members;
        for (auto& member : members) {
            member.LastUpdate -= std::chrono::hours(24);
        }
        protocol = std::make_shared<RoomApplyProtocol>(members);
        context = tavrin::sdk::api::SdkContextProvider::instance_->GetOrCreateContext(
            tavrin::sdk::api::SdkContext::Options::kDefault, nullptr);
        // As an application runs: Info and above, so the Debug lines that list whole rooms are not made.
        tavrin::logging::ChannelLevelFilter::Install({}, tavrin::logging::LogLevel::Info);
        const auto& dispatchers = context->GetDispatcherFactory();
        dispatcher = dispatchers->CreateWaitableDispatcher(
            dispatchers->EnsureThreadSafety(dispatchers->CreateProducerConsumerBasedDispatcher(
                10, "RoomService:bench", tavrin::threading::ProducerConsumerOverflowPolicy::Fail, false)));
        const auto logger = std::make_shared<tavrin::logging::Logger>("", boost::none, false);
        const auto participantInfo = std::make_shared<tavrin::sdk::api::room::RoomParticipantInfoObservableFactory>(
            protocol, context->GetTimerFactory(), context->GetCommonObjectFactory()->timeProvider_,
            context->GetObservableFactory(), context->GetDisposableFactory(), dispatchers, logger);
        service = tavrin::sdk::api::room::RoomService::CreateRoomService(protocol, dispatcher, participantInfo, context,
                                                                         logger);
        OnServiceThread(
            [this] { service->JoinRoom(kRoomApplyRoomId, "", [](const auto&, const auto&, const auto&) {}); });
    }

    ~RoomApplySetup() {
        service.reset();
        dispatcher.reset();
        context.reset();
        tavrin::logging::ChannelLevelFilter::Uninstall();
    }

    void OnServiceThread(std::function<void()>&& work) { dispatcher->Dispatch<void>(std::move(work), "bench")->Get(); }

    // Raises the event on this thread, as the protocol does on its own, and returns once the service thread
    // has applied it.
    void Deliver(RoomEventData&& decoded) {
        protocol->GetListener()(*protocol, std::move(decoded));
        OnServiceThread([] {});
    }

    // Every member of the event newer by a millisecond, with the other of two names.
    static void Advance(RoomEventData* data, int64_t round) {
        for (auto& member : data->Members) {
            member.LastUpdate += std::chrono::milliseconds(1);
            member.ScreenName = (round % 2 == 0 ? "Renamed " : "Member ") + member.SessionId;
        }
    }

    RoomEventData event;
    std::shared_ptr<RoomApplyProtocol> protocol;
    std::shared_ptr<tavrin::sdk::api::SdkContext> context;
    std::shared_ptr<tavrin::sdk::api::room::RoomService::Dispatcher> dispatcher;
    std::shared_ptr<tavrin::sdk::api::room::RoomService> service;
};

// The events handed to the service, as the protocol hands each decoded one on: made while the timing is
// paused, and their allocations left out of the count.
class RoomApplyEvents {
public:
    explicit RoomApplyEvents(benchmark::State& state) : state_(state), start_(tavrin::bench::AllocationCount()) {}
    ~RoomApplyEvents() {
        const auto counted = static_cast<double>(tavrin::bench::AllocationCount() - start_ - paused_);
        state_.counters["allocs/iter"] = benchmark::Counter(counted, benchmark::Counter::kAvgIterations);
    }

    // The next round of the event, as decoded.
    RoomEventData Next(RoomEventData* event) {
        state_.PauseTiming();
        const uint64_t before = tavrin::bench::AllocationCount();
        RoomApplySetup::Advance(event, ++round_);
        RoomEventData decoded = *event;
        paused_ += tavrin::bench::AllocationCount() - before;
        state_.ResumeTiming();
        return decoded;
    }

private:
    benchmark::State& state_;
    const uint64_t start_;
    uint64_t paused_ = 0;
    int64_t round_ = 0;
};

void BM_RoomEvent1000Members_Applied(benchmark::State& state) {
    RoomApplySetup setup;
    RoomApplyEvents events(state);
    for (auto _ : state) {
        RoomEventData decoded = events.Next(&setup.event);
        setup.Deliver(std::move(decoded));
    }
    const auto room = setup.service->GetObservableActiveRoom()->GetValue();
    if (!room || room->GetObservableMembers()->GetValue().size() != kRoomApplyMembers + 1) {
        state.SkipWithError("the event did not reach the room");
    }
}
BENCHMARK(BM_RoomEvent1000Members_Applied)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a copy of the event for the service thread would add to the application above: the protocol hands
// the decoded event on, and the service thread works on that one.
void BM_RoomEvent1000Members_CopiedForTheServiceThread(benchmark::State& state) {
    const RoomEventData event = RoomApplyEvent("tavrin://cluster.example/");
    const tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        RoomEventData copy(event);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_RoomEvent1000Members_CopiedForTheServiceThread)->Unit(benchmark::kMillisecond);

void BM_RoomEventOneMemberIn1000_Applied(benchmark::State& state) {
    RoomApplySetup setup;
    RoomEventData one = setup.event;
    one.Members.resize(1);
    RoomApplyEvents events(state);
    for (auto _ : state) {
        RoomEventData decoded = events.Next(&one);
        setup.Deliver(std::move(decoded));
    }
}
BENCHMARK(BM_RoomEventOneMemberIn1000_Applied)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same update while a member monitor and the self member's similar high-availability streams follow
// the room, as a channel viewer and a room publisher do: against the room service's own application above.
void BM_RoomEventOneMemberIn1000_AppliedAndFollowedByExpressMembers(benchmark::State& state) {
    RoomApplySetup setup("kovra://stream/");
    RoomEventData one = setup.event;
    one.Members.resize(1);
    std::unique_ptr<tavrin::disposable::IDisposable> members;
    std::unique_ptr<tavrin::disposable::IDisposable> similar;
    size_t memberLists = 0;
    size_t similarLists = 0;
    setup.OnServiceThread([&] {
        const std::shared_ptr<const tavrin::room::Room> room = setup.service->GetObservableActiveRoom()->GetValue();
        const auto monitor = setup.context->GetRoomModelExtensionsFactory()->CreateRoomMemberMonitor(room);
        members = monitor->MembersChanged()->Subscribe(
            tavrin::observable::Subscriber<tavrin::sdk::api::express::IRoomMemberMonitor::RoomMembers,
                                           tavrin::common::RequestStatus>(
                [&memberLists](const auto&) { ++memberLists; }));
        similar =
            setup.context->GetStreamSelectorUtilities()
                ->GetSimilarHighAvailabilityStreams(room, setup.service->GetSelf())
                ->Subscribe(
                    tavrin::observable::Subscriber<tavrin::sdk::api::express::StreamSelectorUtilities::MemberStreams,
                                                   tavrin::common::RequestStatus>(
                        [&similarLists](const auto&) { ++similarLists; }));
    });
    if (memberLists != 1 || similarLists != 1) {
        state.SkipWithError("the Express members did not follow the room");
        return;
    }
    RoomApplyEvents events(state);
    for (auto _ : state) {
        RoomEventData decoded = events.Next(&one);
        setup.Deliver(std::move(decoded));
    }
    setup.OnServiceThread([&] {
        similar.reset();
        members.reset();
    });
}
BENCHMARK(BM_RoomEventOneMemberIn1000_AppliedAndFollowedByExpressMembers)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SelfMemberCommitIn1000_Applied(benchmark::State& state) {
    RoomApplySetup setup;
    const auto self = setup.service->GetSelf();
    const tavrin::bench::AllocationScope allocations(state);
    int64_t round = 0;
    for (auto _ : state) {
        const std::string name = (++round % 2 == 0) ? "Renamed" : "Member";
        bool done = false;
        setup.OnServiceThread([&] {
            self->GetObservableScreenName()->SetValue(name);
            self->CommitChanges([&done](const tavrin::common::RequestStatus&, const std::string&) { done = true; });
        });
        if (!done) {
            state.SkipWithError("the commit did not complete on the service thread");
            break;
        }
    }
}
BENCHMARK(BM_SelfMemberCommitIn1000_Applied)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
