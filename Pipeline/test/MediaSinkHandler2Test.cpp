/*
 * Exercises the sink handler that links pipeline stages, where a handler wraps either a function
 * or a filter together with the handler that follows it. Calling the second kind runs the filter
 * and gives it the next handler as its sink, so a chain is walked by nested calls. The tests pin
 * down when a handler counts as null, how long it keeps its filter and successor alive, and that
 * passing a payload along allocates nothing.
 */
#include "PipelineTest/TestPayloads.h"

#include "CommonTest/CountedAllocations.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadPipeline2.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tavrin {
namespace pipeline {
namespace {

using tavrin::pipeline::test::Collector;
using tavrin::pipeline::test::LambdaFilter;
using tavrin::pipeline::test::SharedFilter;
using tavrin::pipeline::test::SharedFlow;
using tavrin::pipeline::test::SharedSink;
using SinkData = MediaSinkHandler2Data<SharedFlow>;

// Builds the filter kind of handler: the filter and the next handler are stored together in a
// shared constant object.
SharedSink FromFilter(const std::shared_ptr<SharedFilter>& filter, SharedSink next) {
    return SharedSink(std::make_shared<const SinkData>(filter, std::move(next)));
}

std::shared_ptr<SharedFilter> Forward() {
    return std::make_shared<LambdaFilter>("Forward", [](SharedFlow payload, const SharedSink& sink) { sink(payload); });
}

// Passes each payload on without a function in between, as the stages of a road do.
class ForwardingFilter : public SharedFilter {
public:
    void ApplyFilter(SharedFlow payload, const SharedSink& sink) override { sink(payload); }
    void Print(std::ostream* stream) const override { *stream << "ForwardingFilter[]"; }
};

// IsNull looks at the handler itself and not at the rest of the chain. A filter in front of a null
// handler is therefore not null, yet calling it throws as soon as the filter passes the payload
// on.
TEST(MediaSinkHandler2Test, NullOnlyWhenCallingThrows) {
    struct Case {
        const char* name;
        SharedSink handler;
        bool null;
        bool throws;
    };
    // Declared before the cases because their functions hold a reference to it; it is reset for
    // each case.
    int calls = 0;
    const std::vector<Case> cases = {
        {"default", SharedSink(), true, true},
        {"empty function", SharedSink(std::function<void(SharedFlow)>()), true, true},
        {"function", SharedSink([&calls](SharedFlow) { ++calls; }), false, false},
        {"filter", FromFilter(Forward(), SharedSink([&calls](SharedFlow) { ++calls; })), false, false},
        // The filter itself is there; the handler it passes the payload to is not.
        {"filter before a null handler", FromFilter(Forward(), SharedSink()), false, true},
        {"filter before an empty function", FromFilter(Forward(), SharedSink(std::function<void(SharedFlow)>())), false,
         true},
    };
    for (const auto& c : cases) {
        calls = 0;
        EXPECT_EQ(c.handler.IsNull(), c.null) << c.name;
        if (c.throws) {
            EXPECT_THROW(c.handler(tavrin::pipeline::test::MakeVideo(1)), std::bad_function_call) << c.name;
        } else {
            EXPECT_NO_THROW(c.handler(tavrin::pipeline::test::MakeVideo(1))) << c.name;
            EXPECT_EQ(calls, 1) << c.name;
        }
    }
}

// The filter decides what goes on: it sees payload 3 but sends a new payload numbered 13, and that
// is what the collector gets.
TEST(MediaSinkHandler2Test, FilterGetsThePayloadAndTheNextHandler) {
    Collector collector;
    std::vector<uint64_t> seen;
    auto filter = std::make_shared<LambdaFilter>("Renumber", [&seen](SharedFlow payload, const SharedSink& sink) {
        seen.push_back(payload->GetSequenceNumber());
        sink(tavrin::pipeline::test::MakeVideo(payload->GetSequenceNumber() + 10));
    });
    const SharedSink handler = FromFilter(filter, collector.Sink());
    const auto payload = tavrin::pipeline::test::MakeVideo(3);
    handler(payload);
    EXPECT_EQ(seen, std::vector<uint64_t>{3});
    EXPECT_EQ(collector.Labels(), std::vector<std::string>{"video#13"});
    // After the call the local variable is again the sole owner, so neither the handler nor the
    // filter has kept the payload.
    EXPECT_EQ(payload.use_count(), 1) << "the handler keeps no reference to the payload";
}

TEST(MediaSinkHandler2Test, HandlerAndItsCopiesHoldFilterAndNextStrongly) {
    auto token = std::make_shared<int>(0);
    const std::weak_ptr<int> next = token;
    auto filter = Forward();
    const std::weak_ptr<SharedFilter> weakFilter = filter;
    std::optional<SharedSink> handler = FromFilter(filter, SharedSink([token](SharedFlow) { ++*token; }));
    // From here on the handler alone keeps the filter and the token captured by the next function
    // alive. The weak pointers watch this without prolonging it.
    token.reset();
    filter.reset();
    ASSERT_FALSE(weakFilter.expired());
    ASSERT_FALSE(next.expired());

    std::optional<SharedSink> copy = *handler;
    // The copy must own both objects in its own right, so destroying the original changes nothing
    // and the call still reaches the counter.
    handler.reset();
    EXPECT_FALSE(weakFilter.expired());
    EXPECT_FALSE(next.expired());
    (*copy)(tavrin::pipeline::test::MakeVideo(1));
    EXPECT_EQ(*next.lock(), 1);

    copy.reset();
    EXPECT_TRUE(weakFilter.expired());
    EXPECT_TRUE(next.expired());
}

TEST(MediaSinkHandler2Test, SinkKeptByAFilterOutlivesThePipeline) {
    Collector collector;
    std::optional<SharedSink> kept;
    // Keeps its sink and does not forward the payload, so payload 1 never reaches the collector.
    auto deferring =
        std::make_shared<LambdaFilter>("Defer", [&kept](SharedFlow, const SharedSink& sink) { kept = sink; });
    auto downstream = std::make_shared<ForwardingFilter>();
    const std::weak_ptr<SharedFilter> weakDownstream = downstream;
    {
        auto last = std::make_shared<LambdaFilter>(
            "Deliver", [sink = collector.Sink()](SharedFlow payload, const SharedSink&) { sink(payload); });
        PayloadPipeline2<SharedFlow> pipeline({deferring, downstream, last});
        // Gives up the test's own reference, so once the pipeline is gone at the end of the block,
        // the kept sink is what holds the downstream filter.
        downstream.reset();
        pipeline.ApplyFilters(tavrin::pipeline::test::MakeVideo(1));
    }
    ASSERT_TRUE(kept.has_value());
    EXPECT_FALSE(weakDownstream.expired());
    (*kept)(tavrin::pipeline::test::MakeVideo(2));
    EXPECT_EQ(collector.Labels(), std::vector<std::string>{"video#2"});
    // Releasing the kept sink frees the rest of the chain, which shows that nothing else, such as
    // a reference cycle, still holds it.
    kept.reset();
    EXPECT_TRUE(weakDownstream.expired());
}

// Twenty forwarding stages and a counting one make a chain long enough for an allocation per hop
// to show up clearly.
TEST(MediaSinkHandler2Test, HopsAllocateNothing) {
    std::vector<std::shared_ptr<SharedFilter>> filters;
    for (int n = 0; n < 20; ++n) {
        filters.push_back(std::make_shared<ForwardingFilter>());
    }
    int delivered = 0;
    filters.push_back(std::make_shared<LambdaFilter>("Count", [&delivered](SharedFlow, const SharedSink& sink) {
        ++delivered;
        // Calls the sink behind the last filter too, so that final hop is part of the measurement.
        sink(nullptr);
    }));
    PayloadPipeline2<SharedFlow> pipeline(filters);
    const auto payload = tavrin::pipeline::test::MakeVideo(1);
    // One run before counting starts, so anything set up on first use is left out of the
    // measurement. It is also why 101 deliveries are expected and not 100.
    pipeline.ApplyFilters(payload);

    const uint64_t before = tavrin::test::CountedAllocations::OnThisThread();
    for (int n = 0; n < 100; ++n) {
        pipeline.ApplyFilters(payload);
    }
    EXPECT_EQ(tavrin::test::CountedAllocations::OnThisThread() - before, 0u);
    EXPECT_EQ(delivered, 101);
    EXPECT_EQ(payload.use_count(), 1);
}

}  // namespace
}  // namespace pipeline
}  // namespace tavrin
