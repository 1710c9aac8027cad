// Publishing a 1,000-message chat list through a hot observable property to 1, 8 and 64 subscribers, with
// list copies and allocations per publish and per delivery, against a bare behaviour subject.
#include "Sdk/Api/Common/HotObservableProperty.h"
#include "Sdk/Chat/ChatMessage.h"

#include "Common/Observable/ObservableFactory.h"

#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <exception>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace {

class Message : public tavrin::chat::ChatMessage {
public:
    explicit Message(std::string messageId) : messageId_(std::move(messageId)) {}
    const std::string& GetMessageId() const override { return messageId_; }
    // Only the id is compared; the properties are not used here.
    std::shared_ptr<tavrin::common::Observable<TimePoint>> GetObservableTimeStamp() const override { return nullptr; }
    std::shared_ptr<tavrin::common::Observable<TimePoint>> GetObservableDeletedTimeStamp() const override {
        return nullptr;
    }
    std::shared_ptr<tavrin::common::Observable<std::shared_ptr<tavrin::chat::ChatUser>>> GetObservableFrom()
        const override {
        return nullptr;
    }
    std::shared_ptr<tavrin::common::Observable<std::string>> GetObservableMessage() const override { return nullptr; }
    std::shared_ptr<tavrin::common::Observable<std::string>> GetObservableMimeType() const override { return nullptr; }

private:
    std::string messageId_;
};

// Shared by the benchmarks of this file and never reset, so TimePublishes works with differences.
// It is a plain integer, so lists must be copied on one thread at a time.
uint64_t listCopies = 0;

// The chat message list of the room chat service, counting its copies.
struct MessageList {
    // Has to be declared because the copy constructor suppresses the implicit one, and TwoLists
    // creates its lists empty. No move operations exist either, so moving a list copies it and is
    // counted.
    MessageList() = default;
    MessageList(const MessageList& other) : messages(other.messages) { ++listCopies; }
    // Counts as one copy like construction, but the list may reuse nodes it already has and so
    // allocate less.
    MessageList& operator=(const MessageList& other) {
        messages = other.messages;
        ++listCopies;
        return *this;
    }
    // Compares the pointers, not the message ids. The lists from TwoLists share their first 999
    // pointers, so a comparison finds the difference only at the last pair.
    bool operator==(const MessageList& other) const { return messages == other.messages; }

    // Each element has its own node, so copying 1,000 messages into an empty list takes about
    // 1,000 allocations, while the messages themselves stay shared.
    std::list<std::shared_ptr<tavrin::chat::ChatMessage>> messages;
};

// Two lists of 1,000 messages that differ in their last message, so each publish is a new value.
std::vector<MessageList> TwoLists() {
    std::vector<MessageList> lists(2);
    for (int i = 0; i < 1000; ++i) {
        const auto message = std::make_shared<Message>("message-" + std::to_string(i));
        lists[0].messages.push_back(message);
        // Only index 999 gets a separate object in the second list; the other 999 entries point to
        // the same messages in both.
        lists[1].messages.push_back(i == 999 ? std::make_shared<Message>("other") : message);
    }
    return lists;
}

// Runs the same loop for both benchmarks. Subscriptions must be in place before the call, so that
// their cost falls outside the counts.
template <typename TPublish>
void TimePublishes(benchmark::State& state, const std::vector<MessageList>& lists, TPublish&& publish) {
    const auto subscribers = static_cast<double>(state.range(0));
    const uint64_t copiesBefore = listCopies;
    const uint64_t allocationsBefore = tavrin::bench::AllocationCount();
    size_t next = 0;
    for (auto _ : state) {
        publish(lists[next]);
        // Alternates 0, 1, 0, 1. Both benchmarks start from lists[1] and the first publish is
        // lists[0], so no publish repeats the value before it.
        next ^= 1;
    }
    const auto iterations = static_cast<double>(state.iterations());
    const auto copies = static_cast<double>(listCopies - copiesBefore) / iterations;
    // Worked out before the counters are written, since adding entries to that map allocates too.
    const auto allocations = static_cast<double>(tavrin::bench::AllocationCount() - allocationsBefore) / iterations;
    state.counters["subscribers"] = subscribers;
    state.counters["copies/publish"] = copies;
    state.counters["allocs/publish"] = allocations;
    // The registered arguments are 1, 8 and 64, so the divisor is never zero. With 8 subscribers,
    // 1,000 allocations per publish are 125 per delivery.
    state.counters["allocs/delivery"] = allocations / subscribers;
    state.SetItemsProcessed(state.iterations());
}

void HotPropertySetValue(benchmark::State& state) {
    const auto lists = TwoLists();
    using Property = tavrin::sdk::api::common::HotObservableProperty<MessageList>;
    const auto property = Property::CreateHotObservableProperty(lists[1]);
    std::vector<std::unique_ptr<tavrin::common::Disposable>> subscriptions;
    size_t delivered = 0;
    for (int64_t i = 0; i < state.range(0); ++i) {
        subscriptions.push_back(
            property->Subscribe([&delivered](const tavrin::common::ObservableChange<MessageList>& change) {
                // Reads only the size through the reference, so the subscriber itself makes no
                // list copy.
                delivered += change.value.messages.size();
            }));
    }
    TimePublishes(state, lists, [&](const MessageList& list) { property->SetValue(list); });
    // Uses the sum so that the compiler cannot drop the subscribers' work.
    benchmark::DoNotOptimize(delivered);
}

// Subscribers here get the list itself instead of an ObservableChange, so the gap to
// HotPropertySetValue is what the property adds.
void BareBehaviorSubjectOnNext(benchmark::State& state) {
    const auto lists = TwoLists();
    const auto disposableFactory = std::make_shared<const tavrin::disposable::DisposableFactory>();
    const auto utilities = std::make_shared<tavrin::observable::ObservableUtilities>(disposableFactory);
    const tavrin::observable::ObservableFactory observables(utilities, disposableFactory);
    const auto subject = observables.CreateBehaviorSubject<MessageList, std::exception>(lists[1]);
    std::vector<std::unique_ptr<tavrin::disposable::IDisposable>> subscriptions;
    size_t delivered = 0;
    for (int64_t i = 0; i < state.range(0); ++i) {
        subscriptions.push_back(subject->Subscribe(tavrin::observable::Subscriber<MessageList, std::exception>(
            [&delivered](const MessageList& list) { delivered += list.messages.size(); })));
    }
    TimePublishes(state, lists, [&](const MessageList& list) { subject->OnNext(list); });
    benchmark::DoNotOptimize(delivered);
}

BENCHMARK(HotPropertySetValue)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(BareBehaviorSubjectOnNext)->Arg(1)->Arg(8)->Arg(64);

}  // namespace
