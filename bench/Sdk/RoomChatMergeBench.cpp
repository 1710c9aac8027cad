// The room chat's merge, as the service runs it: one pushed message into a full list of 200, and a
// 500-message history (fetched after a re-join) into it, each from the protocol's records to the
// published list, with allocations. Compare with BM_Conversation500Messages_Decoded of
// RoomMessageDecodingBench.cpp, which decodes a conversation of the same 500 messages.
#include "../Chat/FakeProtocol.h"
#include "../Chat/FakeRoomServices.h"

#include "Api/Chat/ChatMessage.h"
#include "Api/Chat/RoomChatService.h"
#include "Api/SdkContextProvider.h"

#include "Support/AllocationCounter.h"

#include "Common/Logging/Logger.h"
#include "Common/Threading/IDispatcherWithDelay.h"
#include "Common/Threading/ThreadsafeDispatcherWithDelay.h"

#include <benchmark/benchmark.h>

#include <boost/none.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace sdk = tavrin::sdk;
using sdk::api::protocol::ChatMessageData;

// Runs all work at once on the calling thread; delayed work is never run (nothing here fails).
class ChatMergeInlineDispatcher : public tavrin::threading::IDispatcherWithDelay {
public:
    void Dispatch(std::function<void()>&& work, const char*) override { work(); }
    void Post(std::function<void()>&& work, const char*) override { work(); }
    bool RunningInThisThread() const override { return true; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    void Print(std::ostream* stream) const override { *stream << "ChatMergeInlineDispatcher"; }
    std::unique_ptr<tavrin::disposable::IDisposable> DispatchInCancelable(const std::chrono::milliseconds&,
                                                                          std::function<void()>&&,
                                                                          const char*) override {
        return nullptr;
    }
    void DispatchIn(const std::chrono::milliseconds&, std::function<void()>&&, const char*) override {}
};

// Answers every history fetch at once with the page it was given, handed over as the protocol hands over
// the records it decoded.
class ChatMergeProtocol : public sdk::test::FakeProtocol {
public:
    void FetchRoomConversation(const std::string&, const boost::optional<std::string>&,
                               const boost::optional<std::string>&, uint64_t, const std::vector<std::string>&,
                               const std::vector<sdk::api::protocol::RoomConversationOption>&,
                               const sdk::api::protocol::FetchRoomConversationCallback& callback) override {
        callback(sdk::api::protocol::RequestStatus::Ok, "ok", std::move(page));
    }

    std::vector<ChatMessageData> page;
};

std::string ChatMergeId(uint64_t number) {
    char text[24];
    std::snprintf(text, sizeof(text), "message-%012llu", static_cast<unsigned long long>(number));
    return text;
}

ChatMessageData ChatMergeMessage(uint64_t number) {
    sdk::api::protocol::ChatUserData from;
    from.SessionId = "session-" + std::to_string(1000000 + number % 50);
    from.ScreenName = "Member number " + std::to_string(number % 50);
    from.Role = tavrin::room::MemberRole::Participant;
    from.LastUpdate = sdk::api::common::SystemTimePoint(std::chrono::milliseconds(1700000000000));
    return ChatMessageData(ChatMergeId(number),
                           sdk::api::common::SystemTimePoint(std::chrono::milliseconds(1700000000000 + number)),
                           sdk::api::common::SystemTimePoint(), std::move(from),
                           "A chat message of ordinary length, number " + std::to_string(number), "text/plain");
}

std::vector<ChatMessageData> ChatMergePage(uint64_t first, size_t count) {
    std::vector<ChatMessageData> page;
    page.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        page.push_back(ChatMergeMessage(first + i));
    }
    return page;
}

// A chat service of an active room whose list already holds 200 messages.
struct ChatMergeSetup {
    ChatMergeSetup() {
        context->StartIfStopped();
        roomService->SetActiveRoom("room-00000000000000000001");
        protocol->page = ChatMergePage(1, 200);
        service = sdk::api::chat::RoomChatService::CreateRoomChatService(
            100, roomService, reJoined, protocol, dispatcher, context->GetObservablePropertyFactory(),
            context->GetObservableFactory(), context->GetBackoffDelayCalculatorFactory(), context->GetTimerFactory(),
            std::make_shared<tavrin::logging::Logger>("", boost::none, false), {"text/plain"});
    }
    ~ChatMergeSetup() {
        service.reset();
        context->StopIfNoMoreStartsOutstanding();
    }

    size_t ListSize() const { return service->GetObservableChatMessages()->GetValue().size(); }

    const std::shared_ptr<sdk::api::SdkContext> context =
        sdk::api::SdkContextProvider::instance_->GetOrCreateContext(sdk::api::SdkContext::Options::kDefault, nullptr);
    const std::shared_ptr<const tavrin::disposable::DisposableFactory> disposables =
        std::make_shared<const tavrin::disposable::DisposableFactory>();
    const std::shared_ptr<tavrin::event::EventHandler<>> reJoined =
        std::make_shared<tavrin::event::EventHandler<>>(disposables);
    const std::shared_ptr<ChatMergeProtocol> protocol = std::make_shared<ChatMergeProtocol>();
    const std::shared_ptr<sdk::test::FakeSdkRoomService> roomService =
        std::make_shared<sdk::test::FakeSdkRoomService>(protocol, reJoined);
    const std::shared_ptr<tavrin::threading::ThreadsafeDispatcherWithDelay> dispatcher =
        std::make_shared<tavrin::threading::ThreadsafeDispatcherWithDelay>(
            std::make_shared<ChatMergeInlineDispatcher>());
    std::shared_ptr<sdk::api::chat::RoomChatService> service;
};

void BM_ChatMergeOneEventInto200(benchmark::State& state) {
    ChatMergeSetup setup;
    if (setup.ListSize() != 200) {
        state.SkipWithError("the list is not full");
        return;
    }
    uint64_t next = 201;
    uint64_t allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sdk::api::protocol::RoomConversationEventData event;
        event.RoomId = "room-00000000000000000001";
        event.ChatMessages.push_back(ChatMergeMessage(next++));
        const uint64_t before = tavrin::bench::AllocationCount();
        state.ResumeTiming();
        // As the protocol raises it on its thread; the service's dispatcher runs the merge at once here.
        setup.protocol->GetRoomConversationEvent()->Trigger(*setup.protocol, event);
        state.PauseTiming();
        allocations += tavrin::bench::AllocationCount() - before;
        state.ResumeTiming();
    }
    state.counters["allocs/iter"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    if (setup.ListSize() != 200) {
        state.SkipWithError("the list grew past 200");
    }
}
BENCHMARK(BM_ChatMergeOneEventInto200)->Unit(benchmark::kMicrosecond);

// With state.range(0) set, an application follows the announced messages: every message of the page is
// then made and announced; without, only those that can stay in the list are made.
void BM_ChatMerge500HistoryInto200(benchmark::State& state) {
    ChatMergeSetup setup;
    if (setup.ListSize() != 200) {
        state.SkipWithError("the list is not full");
        return;
    }
    size_t announced = 0;
    std::unique_ptr<tavrin::common::Disposable> following;
    if (state.range(0) != 0) {
        following = setup.service->GetObservableLastChatMessage()->Subscribe(
            [&announced](const tavrin::common::ObservableChange<std::shared_ptr<tavrin::chat::ChatMessage>>&) {
                ++announced;
            });
    }
    uint64_t next = 201;
    uint64_t allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        setup.protocol->page = ChatMergePage(next, 500);
        next += 500;
        const uint64_t before = tavrin::bench::AllocationCount();
        state.ResumeTiming();
        // The re-join's fetch is answered at once; the history is merged into the kept list.
        setup.reJoined->Trigger();
        state.PauseTiming();
        allocations += tavrin::bench::AllocationCount() - before;
        state.ResumeTiming();
    }
    state.counters["allocs/iter"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    if (setup.ListSize() != 200) {
        state.SkipWithError("the list is not 200 long");
    }
    if (following && announced != 500 * static_cast<size_t>(state.iterations())) {
        state.SkipWithError("not every added message was announced");
    }
}
BENCHMARK(BM_ChatMerge500HistoryInto200)->ArgName("followed")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The floor of the history merge: making (and later releasing) the 500 observable messages themselves.
void BM_ChatMessageObjects500(benchmark::State& state) {
    const auto context =
        sdk::api::SdkContextProvider::instance_->GetOrCreateContext(sdk::api::SdkContext::Options::kDefault, nullptr);
    const auto page = ChatMergePage(1, 500);
    const uint64_t before = tavrin::bench::AllocationCount();
    for (auto _ : state) {
        std::vector<std::shared_ptr<sdk::api::chat::ChatMessage>> messages;
        messages.reserve(page.size());
        for (const auto& record : page) {
            messages.push_back(
                sdk::api::chat::ChatMessage::CreateChatMessage(record, context->GetObservablePropertyFactory()));
        }
        benchmark::DoNotOptimize(messages);
    }
    state.counters["allocs/iter"] = benchmark::Counter(static_cast<double>(tavrin::bench::AllocationCount() - before),
                                                       benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ChatMessageObjects500)->Unit(benchmark::kMicrosecond);

}  // namespace
