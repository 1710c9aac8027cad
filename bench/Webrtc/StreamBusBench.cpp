// Cost of publishing one RTP packet into a stream origin and delivering it to 1 and 8
// subscriptions, directly and through thread-dispatched subscriptions, with allocations per packet,
// against a bare event-handler trigger with the same listeners in the same run; and the latency of
// one hop onto a dispatcher's thread.
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Event/EventHandler.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Threading/DispatcherFactory.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/ProducerConsumerThreadFactory.h"
#include "Common/Threading/ThreadFactory.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Pipeline/PayloadBuilder.h"
#include "Webrtc/StreamFactory.h"
#include "Webrtc/ThreadDispatchedStreamFactory.h"

#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace tavrin {
namespace {

using PayloadPointer = std::shared_ptr<pipeline::Payload>;

// Each benchmark builds its own services, registers counting listeners, then opens an allocation
// scope around the timed loop alone, so that setup stays out of the count. One shared packet
// travels from the trigger or origin to the listeners, and they bump a counter local to the
// benchmark: a plain integer in the direct runs, an atomic where a dispatcher's thread runs them.
// The threaded runs wait on that counter before they return. The struct's members are initialised
// in declaration order and the factories are built from members above them, so that order has to
// stay.
struct StreamBusBenchServices {
    std::shared_ptr<const disposable::DisposableFactory> disposableFactory =
        std::make_shared<const disposable::DisposableFactory>();
    std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory =
        std::make_shared<const event::EventHandlerFactory>(disposableFactory);
    std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("StreamBusBench", boost::none, false);
    // The subscription factory and the stream factory both take this one generator, so their ids
    // come from a common source.
    std::shared_ptr<webrtc::StreamIdGenerator> ids = std::make_shared<webrtc::StreamIdGenerator>(1);
    std::shared_ptr<webrtc::StreamSubscriptionFactory> subscriptions =
        std::make_shared<webrtc::StreamSubscriptionFactory>(ids, logger, eventHandlerFactory, disposableFactory);
    std::shared_ptr<webrtc::StreamFactory> streams =
        std::make_shared<webrtc::StreamFactory>(ids, subscriptions, eventHandlerFactory, disposableFactory, logger);
    std::shared_ptr<webrtc::ThreadDispatchedStreamFactory> threadDispatched =
        std::make_shared<webrtc::ThreadDispatchedStreamFactory>(subscriptions, eventHandlerFactory, disposableFactory);
};

// Each call makes a new dispatcher from factories local to the call. A benchmark therefore calls
// it once and hands the same dispatcher to all its subscriptions.
std::shared_ptr<threading::ThreadsafeDispatcher> MakeDispatcher(const StreamBusBenchServices& services) {
    auto threadFactory = std::make_shared<threading::ThreadFactory>(nullptr, nullptr, nullptr);
    auto futureFactory = std::make_shared<threading::FutureFactory>(
        services.disposableFactory, services.eventHandlerFactory, std::make_shared<environment::TimeProvider>());
    threading::DispatcherFactory factory(
        threadFactory,
        std::make_shared<threading::ProducerConsumerThreadFactory>(threadFactory, services.eventHandlerFactory),
        futureFactory, services.disposableFactory);
    // 1 << 16 is 65536. The publishing benchmark has at most 256 packets times 8 subscriptions,
    // 2048 work items, outstanding between two waits. The overflow policy is Fail, so keep that
    // product well below the limit when raising either number.
    return std::make_shared<threading::ThreadsafeDispatcher>(factory.CreateProducerConsumerBasedDispatcher(
        1 << 16, "StreamBusBench", threading::ProducerConsumerOverflowPolicy::Fail, false));
}

// An origin without a description: the bus reads none on the packet path.
std::shared_ptr<webrtc::IStreamOrigin> MakeOrigin(const StreamBusBenchServices& services) {
    return services.streams->CreateStreamOrigin(nullptr);
}

// The packet is built on the first call and kept for the whole process. Returning a reference
// spares the loops a reference count change at this step.
const PayloadPointer& Packet() {
    static const PayloadPointer packet = pipeline::PayloadBuilder().WithSequenceNumber(1).BuildPayload();
    return packet;
}

// Items are packets, not deliveries: 1000 iterations with 8 subscribers report 1000 items,
// although the listeners ran 8000 times. Reading range(0) requires the benchmark to be registered
// with an Arg.
void Report(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations());
    state.counters["subscribers"] = static_cast<double>(state.range(0));
}

// Reference: the same listeners on one bare event handler.
void BM_ReferenceEventHandlerTrigger(benchmark::State& state) {
    StreamBusBenchServices services;
    auto handler = services.eventHandlerFactory->CreateEventHandler<event::EventHandler<const PayloadPointer&>>();
    // Declared before the registrations, and so destroyed after them, because the listeners hold a
    // reference to it.
    uint64_t delivered = 0;
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations;
    for (int i = 0; i < state.range(0); ++i) {
        registrations.push_back(handler->AddListener(
            [&delivered](const PayloadPointer&) {
                ++delivered;
                return true;
            },
            "bench"));
    }
    {
        bench::AllocationScope allocations(state);
        for (auto _ : state) {
            handler->Trigger(Packet());
        }
    }
    // Makes the count observable, so that the compiler cannot drop the increments as unused.
    benchmark::DoNotOptimize(delivered);
    Report(state);
}

void BM_PublishRtp(benchmark::State& state) {
    StreamBusBenchServices services;
    auto origin = MakeOrigin(services);
    uint64_t delivered = 0;
    std::vector<std::shared_ptr<webrtc::IStreamSubscription>> subscriptions;
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations;
    for (int i = 0; i < state.range(0); ++i) {
        // All subscriptions hang on the one origin, so a single publish with Arg(8) raises the
        // count by 8.
        subscriptions.push_back(services.streams->CreateStreamSubscription(origin));
        registrations.push_back(subscriptions.back()->RegisterRtpMessageHandler(
            [&delivered](const PayloadPointer&) {
                ++delivered;
                return true;
            },
            "bench"));
    }
    {
        bench::AllocationScope allocations(state);
        for (auto _ : state) {
            origin->PublishRtpMessage(Packet());
        }
    }
    benchmark::DoNotOptimize(delivered);
    Report(state);
}

// Every subscription behind a thread-dispatched decorator on one dispatcher: the publisher pays one
// work item per subscription, the dispatcher's thread delivers. Time per packet includes waiting for
// the deliveries every 256 packets, so the queue never fills.
void BM_PublishRtpThreadDispatched(benchmark::State& state) {
    StreamBusBenchServices services;
    auto origin = MakeOrigin(services);
    const auto dispatcher = MakeDispatcher(services);
    std::atomic<uint64_t> delivered{0};
    std::vector<std::shared_ptr<webrtc::IStreamSubscription>> subscriptions;
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations;
    for (int i = 0; i < state.range(0); ++i) {
        subscriptions.push_back(services.threadDispatched->CreateThreadDispatchedStreamSubscription(
            services.streams->CreateStreamSubscription(origin), dispatcher, services.logger));
        registrations.push_back(subscriptions.back()->RegisterRtpMessageHandler(
            [&delivered](const PayloadPointer&) {
                // Relaxed order is enough, since the publisher reads nothing but the count itself.
                delivered.fetch_add(1, std::memory_order_relaxed);
                return true;
            },
            "bench"));
    }
    uint64_t published = 0;
    const uint64_t perPacket = static_cast<uint64_t>(state.range(0));
    {
        bench::AllocationScope allocations(state);
        for (auto _ : state) {
            origin->PublishRtpMessage(Packet());
            // True on every 256th packet. With 8 subscribers the first wait lasts until 256 * 8 =
            // 2048 deliveries have been counted.
            if ((++published & 255) == 0) {
                while (delivered.load(std::memory_order_relaxed) < published * perPacket) {
                    std::this_thread::yield();
                }
            }
        }
        // The loop may end between two waits: after 1000 packets the last wait was at 768, which
        // leaves 232 packets possibly undelivered. They have to land before the function returns,
        // because the listeners write to its local counter. This wait is outside the timed loop
        // but inside the allocation scope.
        while (delivered.load(std::memory_order_relaxed) < published * perPacket) {
            std::this_thread::yield();
        }
    }
    Report(state);
}

// One packet through one thread-dispatched subscription, waited for: the latency of the hop.
void BM_ThreadDispatchedHopLatency(benchmark::State& state) {
    StreamBusBenchServices services;
    auto origin = MakeOrigin(services);
    const auto dispatcher = MakeDispatcher(services);
    std::atomic<uint64_t> delivered{0};
    auto subscription = services.threadDispatched->CreateThreadDispatchedStreamSubscription(
        services.streams->CreateStreamSubscription(origin), dispatcher, services.logger);
    auto registration = subscription->RegisterRtpMessageHandler(
        [&delivered](const PayloadPointer&) {
            // Pairs with the acquire load in the loop below, so that what the listener did before
            // counting is visible to the publisher once it sees the new count.
            delivered.fetch_add(1, std::memory_order_release);
            return true;
        },
        "bench");
    uint64_t published = 0;
    {
        bench::AllocationScope allocations(state);
        for (auto _ : state) {
            origin->PublishRtpMessage(Packet());
            ++published;
            // Spins without yielding, so that no rescheduling of this thread adds to the measured
            // hop. The next packet is published only after this one is counted, so packets do not
            // queue behind each other.
            while (delivered.load(std::memory_order_acquire) < published) {
            }
        }
    }
    // Set here and not through Report, which reads range(0): this benchmark is registered without
    // an Arg.
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_ReferenceEventHandlerTrigger)->Arg(1)->Arg(8);
BENCHMARK(BM_PublishRtp)->Arg(1)->Arg(8);
// Much of the work runs on the dispatcher's thread, which the benchmark thread's CPU time would
// miss, so wall time is used.
BENCHMARK(BM_PublishRtpThreadDispatched)->Arg(1)->Arg(8)->UseRealTime();
BENCHMARK(BM_ThreadDispatchedHopLatency)->UseRealTime();

}  // namespace
}  // namespace tavrin
