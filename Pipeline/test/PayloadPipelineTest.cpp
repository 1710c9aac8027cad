/*
 * Runs payloads through chains of small lambda filters and checks what comes out, how decorators
 * wrap the filters and what the logging stage writes. A filter passes a payload on by calling the
 * sink it is given, so the number of sink calls decides whether the payload is dropped, forwarded
 * or repeated. Output of the last filter goes nowhere, so tests that look at results end the chain
 * with a filter writing into a collector. The debug logging flag and the logger's clock are shared
 * by the whole process; guards swap them in and put the old values back.
 */
#include "PipelineTest/TestPayloads.h"

#include "Common/Logging/LoggingConfigurationProvider.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Pipeline/PayloadContainer.h"
#include "Pipeline/PayloadPipelineFactory2.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace pipeline {
namespace {

using tavrin::pipeline::test::Collector;
using tavrin::pipeline::test::LambdaFilter;
using tavrin::pipeline::test::SharedFilter;
using tavrin::pipeline::test::SharedFlow;
using tavrin::pipeline::test::SharedSink;

// Calls the sink once with the payload it got. The name matters only for printing: a filter named
// "Late" prints as "Late[]".
std::shared_ptr<SharedFilter> Forward(const std::string& name = "Forward") {
    return std::make_shared<LambdaFilter>(name, [](SharedFlow payload, const SharedSink& sink) { sink(payload); });
}

// Returning without a sink call is what drops a payload. The test looks at the number and not at
// the type, so control#3 is dropped just like video#1.
std::shared_ptr<SharedFilter> DropOdd() {
    return std::make_shared<LambdaFilter>("DropOdd", [](SharedFlow payload, const SharedSink& sink) {
        if (payload->GetSequenceNumber() % 2 == 0) {
            sink(payload);
        }
    });
}

// Both calls pass the same payload object, not a copy, so later stages must cope with seeing one
// payload two times.
std::shared_ptr<SharedFilter> Twice() {
    return std::make_shared<LambdaFilter>("Twice", [](SharedFlow payload, const SharedSink& sink) {
        sink(payload);
        sink(payload);
    });
}

// Sends the payload to the collector's sink and ignores the one the chain supplies, so a filter
// added after this one would receive nothing. The filter holds a plain pointer, so the collector
// has to outlive it.
std::shared_ptr<SharedFilter> Deliver(Collector* collector) {
    return std::make_shared<LambdaFilter>(
        "Deliver", [collector, sink = collector->Sink()](SharedFlow payload, const SharedSink&) { sink(payload); });
}

// Debug logging on (or off) while the guard lives.
class ScopedDebugLogging {
public:
    // The exchange sets the new value and returns the old one in a single atomic step. Guards may
    // nest if they end in reverse order: with the fixture's false outside and a test's true
    // inside, the flag goes back to false and then to its value before the test.
    explicit ScopedDebugLogging(bool enabled)
        : previous_(logging::LoggingConfigurationProvider::debugLoggingEnabled.exchange(enabled)) {}
    ~ScopedDebugLogging() { logging::LoggingConfigurationProvider::debugLoggingEnabled.store(previous_); }

private:
    bool previous_;
};

// gtest builds a new fixture for each test, so the flag is set before the test body starts and
// restored after it ends.
class PayloadPipelineTest : public ::testing::Test {
protected:
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("PipelineTest", boost::none, false);
    // Initialised from logger_, so it must stay declared after it.
    PayloadPipelineFactory2<SharedFlow> factory_{logger_};
    ScopedDebugLogging debugLogging_{false};
};

// Each case gets its own chain and the same four payloads. With Twice before DropOdd, 1 and 3
// arrive at DropOdd two times and vanish, while 2 and 4 come out doubled.
TEST_F(PayloadPipelineTest, PayloadsInAndOutByChain) {
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<SharedFilter>> stages;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"forwarding keeps order, control included",
         {Forward(), Forward()},
         {"video#1", "video#2", "control#3", "video#4"}},
        {"dropping filter ends a payload's journey", {DropOdd()}, {"video#2", "video#4"}},
        {"a filter calling its sink twice runs later stages twice",
         {Twice(), DropOdd()},
         {"video#2", "video#2", "video#4", "video#4"}},
    };
    for (const auto& c : cases) {
        // Declared before the builder and the pipeline, so it is destroyed after the filters that
        // point to it.
        Collector collector;
        auto builder = factory_.CreatePayloadPipelineBuilder();
        for (const auto& stage : c.stages) {
            builder->AddFilter(stage);
        }
        // Has to be the last stage, because it does not call the chain's sink.
        builder->AddFilter(Deliver(&collector));
        const auto pipeline = builder->BuildPayloadPipeline();
        for (const auto& payload : {tavrin::pipeline::test::MakeVideo(1), tavrin::pipeline::test::MakeVideo(2),
                                    tavrin::pipeline::test::MakeControl(3), tavrin::pipeline::test::MakeVideo(4)}) {
            pipeline->ApplyFilters(payload);
        }
        EXPECT_EQ(collector.Labels(), c.expected) << c.name;
    }
}

// A chain without filters must accept a payload, and a last filter must be able to call its sink
// although no stage follows.
TEST_F(PayloadPipelineTest, EmptyPipelineAndLastFilterOutputAreDiscarded) {
    EXPECT_NO_THROW(factory_.CreatePayloadPipelineBuilder()->BuildPayloadPipeline()->ApplyFilters(
        tavrin::pipeline::test::MakeVideo(1)));
    int calls = 0;
    auto counting = std::make_shared<LambdaFilter>("Counting", [&calls](SharedFlow payload, const SharedSink& sink) {
        ++calls;
        sink(payload);
    });
    // Only the pipeline is kept here, so it has to work without the test holding on to the
    // builder.
    auto pipeline = factory_.CreatePayloadPipelineBuilder()->AddFilter(counting).BuildPayloadPipeline();
    pipeline->ApplyFilters(tavrin::pipeline::test::MakeVideo(1));
    EXPECT_EQ(calls, 1);
}

// A default-made sink has no target, and calling it throws instead of quietly losing the payload.
TEST_F(PayloadPipelineTest, NullHandlerThrowsBadFunctionCall) {
    EXPECT_THROW(SharedSink()(tavrin::pipeline::test::MakeVideo(1)), std::bad_function_call);
}

// Records the decorations it is asked for and wraps filters in a named forwarding filter.
class RecordingDecorator : public IPayloadFilterDecorator2<SharedFlow> {
public:
    // The log is not owned and must outlive the decorator. Writing through the pointer is also
    // what lets the const Decorate add entries.
    RecordingDecorator(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}

    std::shared_ptr<SharedFilter> Decorate(const std::optional<std::shared_ptr<SharedFilter>>& previous,
                                           const std::shared_ptr<SharedFilter>& filter) const override {
        // The first star opens the optional and the second the shared pointer; an empty optional
        // means that no filter was added before.
        log_->push_back(name_ + " previous=" + (previous ? test::Printed(**previous) : std::string("none")));
        // The lambda keeps its own shared pointer, so the inner filter lives as long as the
        // wrapper around it.
        auto wrapped = filter;
        return std::make_shared<LambdaFilter>(
            name_ + "(" + test::Printed(*filter) + ")",
            [wrapped](SharedFlow payload, const SharedSink& sink) { wrapped->ApplyFilter(payload, sink); });
    }

private:
    std::string name_;
    std::vector<std::string>* log_;
};

// Early is added before the decorators exist and stays bare. For Late, A wraps the filter first
// and B then wraps A's result, giving B(A(Late[])[])[].
TEST_F(PayloadPipelineTest, DecoratorsWrapLaterFiltersLastRegisteredOutermost) {
    std::vector<std::string> log;
    PayloadPipelineBuilder2<SharedFlow> builder;
    builder.AddFilter(Forward("Early"));
    builder.AddDecorator(std::make_shared<RecordingDecorator>("A", &log));
    builder.AddDecorator(std::make_shared<RecordingDecorator>("B", &log));
    builder.AddFilter(Forward("Late"));
    ASSERT_EQ(builder.GetFilters().size(), 2u);
    EXPECT_EQ(test::Printed(*builder.GetFilters()[0]), "Early[]");
    EXPECT_EQ(test::Printed(*builder.GetFilters()[1]), "B(A(Late[])[])[]");
    // Both decorators are told the filter ahead in the chain, so B gets Early[] and not A's
    // wrapper.
    EXPECT_EQ(log, (std::vector<std::string>{"A previous=Early[]", "B previous=Early[]"}));

    std::vector<std::string> firstLog;
    PayloadPipelineBuilder2<SharedFlow> fresh;
    fresh.AddDecorator(std::make_shared<RecordingDecorator>("A", &firstLog));
    fresh.AddFilter(Forward("First"));
    EXPECT_EQ(firstLog, (std::vector<std::string>{"A previous=none"}));
}

// Building does not use up the builder: both pipelines run the same Counting object, so one
// payload through each brings the shared counter to 2.
TEST_F(PayloadPipelineTest, TwoPipelinesFromOneBuilderShareTheFilters) {
    int calls = 0;
    auto counting = std::make_shared<LambdaFilter>("Counting", [&calls](SharedFlow, const SharedSink&) { ++calls; });
    auto builder = factory_.CreatePayloadPipelineBuilder();
    builder->AddFilter(counting);
    builder->BuildPayloadPipeline()->ApplyFilters(tavrin::pipeline::test::MakeVideo(1));
    builder->BuildPayloadPipeline()->ApplyFilters(tavrin::pipeline::test::MakeVideo(2));
    EXPECT_EQ(calls, 2);
}

TEST_F(PayloadPipelineTest, WithDebugLoggingOffFiltersAreNotWrapped) {
    auto filter = Forward();
    auto builder = factory_.CreatePayloadPipelineBuilder();
    builder->AddFilter(filter);
    // Compares pointers, so this must be the very object that was added and not a wrapper that
    // behaves alike. Unwrap on such a bare filter gives the filter itself.
    EXPECT_EQ(builder->GetFilters()[0], filter);
    EXPECT_EQ(builder->GetFilters()[0]->Unwrap(), filter);
}

// Throttled statements read this clock while the guard lives.
class ScopedThrottleClock {
public:
    ScopedThrottleClock() : previous_(logging::Logger::timeProvider_.exchange(&clock_)) {}
    // Runs before clock_ is destroyed, so the logger is not left pointing at a dead clock.
    ~ScopedThrottleClock() { logging::Logger::timeProvider_.store(previous_); }
    void Advance(std::chrono::microseconds step) { clock_.Advance(step); }

private:
    // Must stay ahead of previous_, whose initialiser hands out this clock's address.
    tavrin::test::SettableTimeProvider clock_;
    const environment::ITimeProvider* previous_;
};

// The first payload is logged whatever its trace flag, later ones only when traced and at most
// once in 2 s. On the test's clock, payload 1 is logged at 0 s, 3 at 3 s and 5 at 6 s; 2 has no
// flag, and 4 falls into the window opened by 3.
TEST_F(PayloadPipelineTest, LoggingStageLogsFirstPayloadThenTracedOnesThrottled) {
    ScopedDebugLogging debug(true);
    ScopedThrottleClock clock;
    tavrin::test::CapturingLogSink sink;
    Collector collector;
    auto inner = Forward("Inner");
    auto builder = factory_.CreatePayloadPipelineBuilder();
    builder->AddFilter(inner);
    builder->AddFilter(Deliver(&collector));
    EXPECT_EQ(test::Printed(*builder->GetFilters()[0]), "LoggingPayloadFilter[Filter=Inner[]]");
    EXPECT_EQ(builder->GetFilters()[0]->Unwrap(), inner);
    const auto pipeline = builder->BuildPayloadPipeline();

    auto traced = [](uint64_t sequenceNumber) {
        return PayloadBuilder(tavrin::pipeline::test::MakeVideo(sequenceNumber)).WithTraceFlag(true).BuildPayload();
    };
    pipeline->ApplyFilters(tavrin::pipeline::test::MakeVideo(1));  // first: logged
    // The step is longer than the 2 s window, so the silence of payload 2 comes from its missing
    // trace flag and not from the throttle.
    clock.Advance(std::chrono::seconds(3));
    pipeline->ApplyFilters(tavrin::pipeline::test::MakeVideo(2));  // not traced: silent
    pipeline->ApplyFilters(traced(3));                             // traced: logged
    pipeline->ApplyFilters(traced(4));                             // within 2 s: suppressed
    clock.Advance(std::chrono::seconds(3));
    pipeline->ApplyFilters(traced(5));  // logged with the note

    // Logging decides only about lines; all five payloads still arrive.
    EXPECT_EQ(collector.Labels().size(), 5u);
    std::vector<std::string> lines;
    // The search text names Inner, so lines about the Deliver stage or other matters do not count.
    for (const auto& line : sink.Lines()) {
        if (line.message.find("passing the following Payload through filter [Inner[]]: Payload[") !=
            std::string::npos) {
            lines.push_back(line.message);
        }
    }
    ASSERT_EQ(lines.size(), 3u);
    // A reverse search limited to position 0 finds the text only at the very start of the line.
    EXPECT_EQ(lines[0].rfind("On thread [", 0), 0u);
    EXPECT_NE(lines[0].find("SN=1 (1)"), std::string::npos);
    EXPECT_NE(lines[1].find("SN=3 (3)"), std::string::npos);
    EXPECT_NE(lines[2].find("SN=5 (5)"), std::string::npos);
    // The note counts 1, payload 4. Payload 2 was untraced and never counted as a suppressed
    // message.
    EXPECT_NE(lines[2].find(" -- dropped [1] such message(s) in the past [2s]"), std::string::npos) << lines[2];
}

// An absent assembly line payload prints N/A, while one that is present but holds a null pointer
// prints NULL.
TEST(PayloadContainerTest, PrintsNullAndAbsentParts) {
    PayloadContainer empty;
    EXPECT_EQ(test::Printed(empty), "PayloadContainer[payload=NULL, assemblyLinePayload=N/A]");
    PayloadContainer nullAssembly(tavrin::pipeline::test::MakeVideo(3), std::shared_ptr<Payload>());
    EXPECT_EQ(test::Printed(nullAssembly),
              "PayloadContainer[payload=[video/VP8, SN=3, ID=7], assemblyLinePayload=NULL]");
}

// Here the flow type is an rvalue reference, so each stage may change the container and must move
// it on.
TEST(PayloadContainerTest, ContainerPipelineMovesContainersThrough) {
    using ContainerFlow = PayloadContainer&&;
    class AddAssemblyLine : public IPayloadFilter2<ContainerFlow> {
    public:
        void ApplyFilter(ContainerFlow container, const MediaSinkHandler2<ContainerFlow>& sink) override {
            // Copies the shared pointer, so both fields refer to one payload.
            container.assemblyLinePayload = container.payload;
            // A named rvalue reference counts as an lvalue, so without the move it would not bind
            // to the sink's parameter.
            sink(std::move(container));
        }
        void Print(std::ostream* stream) const override { *stream << "AddAssemblyLine[]"; }
    };
    std::vector<PayloadContainer> received;
    class Deliver : public IPayloadFilter2<ContainerFlow> {
    public:
        explicit Deliver(std::vector<PayloadContainer>* out) : out_(out) {}
        void ApplyFilter(ContainerFlow container, const MediaSinkHandler2<ContainerFlow>&) override {
            // The container passed in is a temporary that ends with the ApplyFilters statement, so
            // it is moved into the vector and not kept by reference.
            out_->push_back(std::move(container));
        }
        void Print(std::ostream* stream) const override { *stream << "Deliver[]"; }

    private:
        std::vector<PayloadContainer>* out_;
    };
    PayloadPipelineBuilder2<ContainerFlow> builder;
    builder.AddFilter(std::make_shared<AddAssemblyLine>()).AddFilter(std::make_shared<Deliver>(&received));
    builder.BuildPayloadPipeline()->ApplyFilters(PayloadContainer(tavrin::pipeline::test::MakeVideo(9)));
    ASSERT_EQ(received.size(), 1u);
    ASSERT_TRUE(received[0].assemblyLinePayload.has_value());
    // Compares the shared pointers, which shows that the payload was shared and not copied.
    EXPECT_EQ(*received[0].assemblyLinePayload, received[0].payload);
}

}  // namespace
}  // namespace pipeline
}  // namespace tavrin
