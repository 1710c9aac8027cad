// The round trip of a thread-safe peer connection's getter from another thread (work item, promise and
// future, hop onto the connection's dispatcher and back) against a bare post onto the same dispatcher
// waited for with std::promise, and against the waitable dispatcher alone, with allocations per call.
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Threading/DispatcherFactory.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/ProducerConsumerThreadFactory.h"
#include "Common/Threading/ThreadFactory.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Common/Threading/WaitableDispatcher.h"
#include "Webrtc/ThreadSafeRtcPeerConnection.h"

#include "Support/AllocationCounter.h"
#include "Webrtc/StubPeerConnection.h"

#include <benchmark/benchmark.h>

#include <future>
#include <memory>

namespace tavrin {
namespace {

// Each benchmark sends one call at a time from its own thread and blocks on the result before
// sending the next, so the figures are round trips and not throughput under load. Each makes its
// own services, and with them its own dispatcher. The facade is created from a builder whose
// connection is a stub, which leaves the route there and back as nearly the whole cost. The
// struct's members are initialised in declaration order and the factories take members above them,
// so reordering them would pass on pointers not yet set.
struct ThreadSafePeerConnectionBenchServices {
    std::shared_ptr<disposable::DisposableFactory> disposableFactory =
        std::make_shared<disposable::DisposableFactory>();
    std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory =
        std::make_shared<event::EventHandlerFactory>(disposableFactory);
    std::shared_ptr<threading::ThreadFactory> threadFactory =
        std::make_shared<threading::ThreadFactory>(nullptr, nullptr, nullptr);
    std::shared_ptr<threading::FutureFactory> futureFactory = std::make_shared<threading::FutureFactory>(
        disposableFactory, eventHandlerFactory, std::make_shared<environment::TimeProvider>());
    std::shared_ptr<threading::DispatcherFactory> dispatcherFactory = std::make_shared<threading::DispatcherFactory>(
        threadFactory, std::make_shared<threading::ProducerConsumerThreadFactory>(threadFactory, eventHandlerFactory),
        futureFactory, disposableFactory);
    // 1 << 10 is 1024, far more than the benchmarks need, since each waits for its one item before
    // posting another.
    std::shared_ptr<threading::ThreadsafeDispatcher> dispatcher =
        std::make_shared<threading::ThreadsafeDispatcher>(dispatcherFactory->CreateProducerConsumerBasedDispatcher(
            1 << 10, "FacadeBench", threading::ProducerConsumerOverflowPolicy::Fail, false));
    std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("FacadeBench", boost::none, false);
};

// Hands out one stub connection.
class StubBuilder : public webrtc::IRtcPeerConnectionBuilder {
public:
    using Self = webrtc::IRtcPeerConnectionBuilder;
    // The With methods ignore their arguments and return the builder, so that chained calls work
    // but configure nothing.
    Self& WithRtcPeerConnectionId(std::uint64_t) override { return *this; }
    // The out parameter is not written, so the caller's variable keeps its earlier value.
    Self& WithGeneratedRtcPeerConnectionId(std::uint64_t*) override { return *this; }
    Self& WithITlsCertificateAndRsaKey(const std::shared_ptr<const crypto::ITlsCertificateAndRsaKey>&) override {
        return *this;
    }
    Self& WithTimeSeriesBuilderFactory(const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>&) override {
        return *this;
    }
    Self& WithRtcConfiguration(const std::shared_ptr<webrtc::RtcConfiguration>&) override { return *this; }
    Self& WithRtcSocketOptions(const std::shared_ptr<webrtc::RtcSocketOptions>&) override { return *this; }
    Self& WithIceAgent(const std::shared_ptr<webrtc::IIceAgent>&) override { return *this; }
    Self& WithStreamingSourceMapping(const webrtc::StreamingSourceMapping&) override { return *this; }
    Self& WithLocalMediaStreamDecorator(const std::shared_ptr<webrtc::IMediaStreamDecorator>&) override {
        return *this;
    }
    Self& WithSteamEndingStreams(const std::vector<std::shared_ptr<webrtc::IStreamOrigin>>&) override { return *this; }
    Self& WithThreadsafeDispatcher(const std::shared_ptr<threading::ThreadsafeDispatcher>&) override { return *this; }
    // Reports failure and leaves both the connection and the error text untouched. Only
    // TryBuildPeerConnection yields a connection.
    bool TryBuildThreadSafeRtcPeerConnection(std::shared_ptr<webrtc::IRtcPeerConnection>*, std::string*) override {
        return false;
    }
    // Makes a new stub on each call, always with id 7, so two built connections share an id. The
    // connection pointer is written without a check and must not be null; the error text is left
    // alone.
    bool TryBuildPeerConnection(std::shared_ptr<webrtc::IRtcPeerConnection>* connection, std::string*) const override {
        *connection = std::make_shared<webrtc::bench::StubPeerConnection>(7);
        return true;
    }
    // Returns null, in line with the Try method above that builds no thread-safe connection
    // either.
    std::shared_ptr<webrtc::IRtcPeerConnection> HardAssertBuildThreadSafeRtcPeerConnection() override {
        return nullptr;
    }
};

// Reference: one post onto the dispatcher, waited for with std::promise.
void BM_ReferenceRawDispatcherPost(benchmark::State& state) {
    ThreadSafePeerConnectionBenchServices services;
    {
        bench::AllocationScope allocations(state);
        for (auto _ : state) {
            // A promise can be fulfilled only once, so each iteration needs a new one. Its shared
            // state is thus part of the allocations counted per call.
            std::promise<uint32_t> done;
            // The work item refers to a promise on this iteration's stack, so the get below has to
            // return before the iteration ends.
            services.dispatcher->Post([&done] { done.set_value(1); }, "bench");
            benchmark::DoNotOptimize(done.get_future().get());
        }
    }
    state.SetItemsProcessed(state.iterations());
}
// The benchmark thread blocks while the dispatcher's thread works. Its CPU time would leave out
// that wait, so wall time is used.
BENCHMARK(BM_ReferenceRawDispatcherPost)->UseRealTime();

// The waitable dispatcher alone: promise, future and work item, no facade.
void BM_WaitableDispatcherRoundTrip(benchmark::State& state) {
    ThreadSafePeerConnectionBenchServices services;
    // Sits on the same kind of dispatcher as the reference above, so the difference between the
    // two results is the price of this layer.
    auto waitable = services.dispatcherFactory->CreateWaitableDispatcher(services.dispatcher);
    {
        bench::AllocationScope allocations(state);
        for (auto _ : state) {
            // The literal is unsigned to match the uint32_t result, and the lambda captures
            // nothing, so it adds no state of its own to the work item.
            auto future = waitable->Dispatch<uint32_t>([] { return 1u; }, "bench");
            benchmark::DoNotOptimize(future->Get());
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WaitableDispatcherRoundTrip)->UseRealTime();

// A facade getter from the benchmark thread.
void BM_FacadeGetterRoundTrip(benchmark::State& state) {
    ThreadSafePeerConnectionBenchServices services;
    // Declared after the services, so this pointer is released before theirs, the dispatcher's
    // among them.
    std::shared_ptr<webrtc::ThreadSafeRtcPeerConnection> facade;
    std::string error;
    if (!webrtc::ThreadSafeRtcPeerConnection::TryCreateThreadSafeRtcPeerConnection(
            std::make_shared<StubBuilder>(), services.dispatcher, services.disposableFactory,
            services.eventHandlerFactory, services.dispatcherFactory, services.logger, &facade, &error)) {
        // Marks the run as failed with the reason and leaves before the loop, which would
        // otherwise dereference a facade that was not created.
        state.SkipWithError(error.c_str());
        return;
    }
    {
        bench::AllocationScope allocations(state);
        for (auto _ : state) {
            // The stub's answer is a constant zero, so hardly any time is spent in the getter
            // itself.
            benchmark::DoNotOptimize(facade->GetNumberOfLocalStreams());
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FacadeGetterRoundTrip)->UseRealTime();

}  // namespace
}  // namespace tavrin
