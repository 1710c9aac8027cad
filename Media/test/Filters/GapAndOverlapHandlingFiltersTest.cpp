/*
 * Checks that the gap and overlap filters leave the decision about a media payload to a strategy
 * and send control payloads past it. The gap strategy gets an emit function it may call several
 * times, at once or later, while the overlap strategy answers with a flag and an output pointer.
 * Two stub strategies count their calls and give scripted answers, and a helper collects what
 * reaches the sink. Results are compared as shared pointers, so the same objects must come out,
 * not equal copies.
 */
#include "GapAllowingStrategy.h"
#include "GapHandlingFilter.h"
#include "OverlapHandlingFilter.h"

#include "Media/GapAllowingStrategyFactory.h"
#include "Media/OverlapAllowingStrategy.h"
#include "PipelineTest/TestPayloads.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using pipeline::Payload;
using pipeline::test::MakeControl;
using pipeline::test::MakeVideo;

// Counts calls and hands the decision to a function given by the test, which may emit nothing, one
// payload or several.
class RecordingGapStrategy final : public IGapHandlingStrategy {
public:
    explicit RecordingGapStrategy(std::function<void(const std::shared_ptr<Payload>&, const EmitFunction&)> handle)
        : handle_(std::move(handle)) {}
    void HandleGap(const std::shared_ptr<Payload>& payload, const EmitFunction& emit) override {
        ++calls;
        handle_(payload, emit);
    }
    void Print(std::ostream* stream) const override { *stream << "RecordingGapStrategy[]"; }
    int calls = 0;

private:
    std::function<void(const std::shared_ptr<Payload>&, const EmitFunction&)> handle_;
};

class FixedOverlapStrategy final : public IOverlapHandlingStrategy {
public:
    FixedOverlapStrategy(bool result, std::shared_ptr<Payload> replacement)
        : result_(result), replacement_(std::move(replacement)) {}
    bool TryHandleOverlap(const std::shared_ptr<Payload>&, std::shared_ptr<Payload>* output) override {
        ++calls;
        // Without a replacement, *output keeps whatever the filter put there. With one it is
        // written even when the result is false, which lets a test check that the filter ignores
        // it then.
        if (replacement_) {
            *output = replacement_;
        }
        return result_;
    }
    void Print(std::ostream* stream) const override { *stream << "FixedOverlapStrategy[]"; }
    int calls = 0;

private:
    const bool result_;
    const std::shared_ptr<Payload> replacement_;
};

std::vector<std::shared_ptr<Payload>> GapAndOverlapHandlingFiltersPassThrough(
    pipeline::ISharedPayloadFilter& filter, const std::vector<std::shared_ptr<Payload>>& input) {
    std::vector<std::shared_ptr<Payload>> output;
    const pipeline::SharedPayloadSinkHandler sink(
        [&](pipeline::SharedPayloadFlow payload) { output.push_back(payload); });
    for (const auto& payload : input) {
        filter.ApplyFilter(payload, sink);
    }
    return output;
}

TEST(GapAndOverlapHandlingFiltersTest, AllowingStrategiesPassTheSameObjectsInOrder) {
    // A control payload among the video ones shows that the order holds across both kinds.
    const std::vector<std::shared_ptr<Payload>> input = {MakeVideo(1), MakeControl(2), MakeVideo(3), MakeVideo(4)};
    GapHandlingFilter gap(std::make_shared<GapAllowingStrategy>());
    OverlapHandlingFilter overlap(std::make_shared<OverlapAllowingStrategy>());
    EXPECT_EQ(GapAndOverlapHandlingFiltersPassThrough(gap, input), input);
    EXPECT_EQ(GapAndOverlapHandlingFiltersPassThrough(overlap, input), input);
    EXPECT_EQ(pipeline::test::Printed(gap), "GapHandlingFilter[GapStrategy=GapAllowingStrategy[]]");
    EXPECT_EQ(pipeline::test::Printed(overlap), "OverlapHandlingFilter[OverlapStrategy=OverlapAllowingStrategy[]]");
}

TEST(GapAndOverlapHandlingFiltersTest, StrategiesDecideWhatLeavesButNeverSeeControlPayloads) {
    const auto video = MakeVideo(1);
    const auto control = MakeControl(2);
    const auto filler = MakeVideo(9);

    // Emits an extra payload ahead of the original, so one input gives two outputs.
    auto twice = std::make_shared<RecordingGapStrategy>(
        [&](const std::shared_ptr<Payload>& payload, const IGapHandlingStrategy::EmitFunction& emit) {
            emit(filler);
            emit(payload);
        });
    GapHandlingFilter gap(twice);
    EXPECT_EQ(GapAndOverlapHandlingFiltersPassThrough(gap, {video, control}),
              (std::vector<std::shared_ptr<Payload>>{filler, video, control}));
    // Two payloads went in, but the control payload must not have reached the strategy.
    EXPECT_EQ(twice->calls, 1);

    // A strategy that keeps the emit function may call it after the filter returned.
    IGapHandlingStrategy::EmitFunction kept;
    std::vector<std::shared_ptr<Payload>> late;
    GapHandlingFilter keeping(std::make_shared<RecordingGapStrategy>(
        [&](const std::shared_ptr<Payload>&, const IGapHandlingStrategy::EmitFunction& emit) { kept = emit; }));
    // The sink is a temporary that ends with this statement, and the strategy emits nothing during
    // the call. The later call of the kept function therefore needs a sink held by that function
    // itself, not a reference to this one.
    keeping.ApplyFilter(video, pipeline::SharedPayloadSinkHandler(
                                   [&](pipeline::SharedPayloadFlow payload) { late.push_back(payload); }));
    kept(filler);
    EXPECT_EQ(late, std::vector<std::shared_ptr<Payload>>{filler});

    struct Case {
        const char* name;
        bool result;
        std::shared_ptr<Payload> replacement;
        std::vector<std::shared_ptr<Payload>> expected;
    };
    // In the first case a filler is written along with false, and it must not leave in place of
    // the video. In the last case the output stays null and that null reaches the sink: the filter
    // neither drops it nor falls back to the input.
    const std::vector<Case> cases = {
        {"dropped", false, filler, {control}},
        {"replaced", true, filler, {filler, control}},
        {"accepted without an output", true, nullptr, {nullptr, control}},
    };
    for (const auto& c : cases) {
        auto strategy = std::make_shared<FixedOverlapStrategy>(c.result, c.replacement);
        OverlapHandlingFilter overlap(strategy);
        EXPECT_EQ(GapAndOverlapHandlingFiltersPassThrough(overlap, {video, control}), c.expected) << c.name;
        EXPECT_EQ(strategy->calls, 1) << c.name;
    }
}

TEST(GapAndOverlapHandlingFiltersTest, TheAllowingFactoryMakesANewStrategyAndSubscribesNothing) {
    const auto disposableFactory = std::make_shared<const disposable::DisposableFactory>();
    const auto observableFactory = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(disposableFactory), disposableFactory);
    // Stands in for both duration arguments and publishes nothing during the test.
    const std::shared_ptr<IGapHandlingStrategyFactory::DurationObservable> silent =
        observableFactory->CreateSubject<std::chrono::microseconds, std::exception>();
    GapAllowingStrategyFactory factory;
    const auto first = factory.CreateStrategy(silent, silent);
    const auto second = factory.CreateStrategy(silent, silent);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(pipeline::test::Printed(*first), "GapAllowingStrategy[]");
    // Both strategies and the factory are still alive here, so a count of one proves that none of
    // them kept a shared pointer to the observable.
    EXPECT_EQ(silent.use_count(), 1);
}

}  // namespace
}  // namespace media
}  // namespace tavrin
