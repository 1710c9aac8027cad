/*
 * Covers three small payload filters by pushing a short list through each and comparing what
 * reaches the sink. Payload lists hold shared pointers, so equality means the very same objects in
 * the same order, not equal contents. Stub versions of the filler generator and the frame rate
 * strategy make the routing visible: what a filter hands to its helper and what it passes around
 * it.
 */
#include "EndOfStreamFilter.h"
#include "FillerPayloadGeneratingFilter.h"
#include "FrameRateConversionFilter.h"

#include "CommonTest/FailureOf.h"
#include "PipelineTest/TestPayloads.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavrin {
namespace media {
namespace {

using pipeline::Payload;
using pipeline::control::ControlPayloadType;
using pipeline::test::MakeControl;
using pipeline::test::MakeVideo;
using Payloads = std::vector<std::shared_ptr<Payload>>;

Payloads PassThrough(pipeline::ISharedPayloadFilter& filter, const Payloads& input) {
    Payloads output;
    const pipeline::SharedPayloadSinkHandler sink([&](pipeline::SharedPayloadFlow out) { output.push_back(out); });
    for (const auto& payload : input) {
        filter.ApplyFilter(payload, sink);
    }
    return output;
}

std::shared_ptr<logging::Logger> TestLogger() {
    return std::make_shared<logging::Logger>("SmallFiltersTest", boost::none, false);
}

TEST(EndOfStreamFillerAndFrameRateFiltersTest, EndOfStreamCallsBackOnceOrEveryTime) {
    const Payloads input = {MakeVideo(1), MakeControl(2, ControlPayloadType::kEndOfStream), MakeControl(3),
                            MakeControl(4, ControlPayloadType::kEndOfStream)};
    // A fresh filter per mode, because the ended flag stays set once an end of stream has been
    // seen.
    for (const bool repeat : {false, true}) {
        int calls = 0;
        EndOfStreamFilter filter(
            TestLogger(),
            [&calls](const pipeline::control::ControlPayloadInfo& info) {
                EXPECT_EQ(info.GetControlPayloadType(), ControlPayloadType::kEndOfStream);
                ++calls;
            },
            repeat);
        EXPECT_EQ(pipeline::test::Printed(filter), "EndOfStreamFilter[ended=0]");
        // The end-of-stream payloads are observed, not consumed: both remain in the output.
        EXPECT_EQ(PassThrough(filter, input), input);
        // The input holds two end-of-stream payloads; with repeat off the second one must not call
        // back.
        EXPECT_EQ(calls, repeat ? 2 : 1);
        EXPECT_EQ(pipeline::test::Printed(filter), "EndOfStreamFilter[ended=1]");
    }
}

// Returns the same stored object whatever the trigger is, so a test can recognize the filler by
// its pointer.
class FixedFiller final : public IFillerPayloadGenerator {
public:
    explicit FixedFiller(std::shared_ptr<Payload> filler) : filler_(std::move(filler)) {}
    std::shared_ptr<Payload> Generate(const std::shared_ptr<Payload>&) const override { return filler_; }

private:
    const std::shared_ptr<Payload> filler_;
};

TEST(EndOfStreamFillerAndFrameRateFiltersTest, AFillerReplacesItsTrigger) {
    const auto filler = MakeVideo(9);
    FillerPayloadGeneratingFilter filter(std::make_unique<FixedFiller>(filler), TestLogger());
    const auto video = MakeVideo(1);
    const auto other = MakeControl(3);
    // The trigger disappears and the filler takes its position between the two neighbours. Control
    // payload 3 is not a trigger and passes unchanged.
    EXPECT_EQ(PassThrough(filter, {video, MakeControl(2, ControlPayloadType::kFillerPayloadInsertionTrigger), other}),
              (Payloads{video, filler, other}));
    EXPECT_EQ(pipeline::test::Printed(filter), "FillerPayloadGeneratingFilter[]");
}

// Never calls the emit function, so anything that still reaches the sink went around the strategy.
class DropEverything final : public IFrameRateConversionStrategy {
public:
    void ProcessFrame(const std::shared_ptr<Payload>&, const EmitFunction&) override { ++frames; }
    void Print(std::ostream* stream) const override { *stream << "DropEverything[]"; }
    int frames = 0;
};

TEST(EndOfStreamFillerAndFrameRateFiltersTest, FrameRateConversionLeavesControlPayloadsAlone) {
    const auto strategy = std::make_shared<DropEverything>();
    FrameRateConversionFilter filter(strategy);
    const auto control = MakeControl(2);
    EXPECT_EQ(PassThrough(filter, {MakeVideo(1), control, MakeVideo(3)}), Payloads{control});
    EXPECT_EQ(strategy->frames, 2);
    EXPECT_EQ(pipeline::test::Printed(filter),
              "FrameRateConversionFilter[FrameRateConversionStrategy=DropEverything[]]");
    // A null strategy is refused at construction, not at the first frame.
    EXPECT_NE(tavrin::test::FailureOf([] {
                  FrameRateConversionFilter(nullptr);
              }).find("frameRateConversionStrategy cannot be null"),
              std::string::npos);
}

}  // namespace
}  // namespace media
}  // namespace tavrin
