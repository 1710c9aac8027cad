/*
 * Plays short scripts of payloads and permission changes against a Switcher and checks which
 * payloads reach the sink. A script is a list of Step values; Run gives each script a fresh
 * Switcher with two insertion filters, applies the steps in order and compares the fate of every
 * sent payload with the expected one. Steps build on the state left by earlier ones, so their
 * order is part of the case. Further tests cover the printed form of the filters and the use of
 * main, insertion and permission calls from separate threads.
 */
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Pipeline/Switcher.h"
#include "PipelineTest/TestPayloads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <thread>

namespace tavrin {
namespace pipeline {
namespace {

using tavrin::pipeline::test::MakePayload;
using tavrin::pipeline::test::SharedFlow;
using tavrin::pipeline::test::SharedSink;

// One step of a scenario: a payload sent on a stream (main, or insertion filter 0 or 1) with its
// expected fate, or an operation on an insertion filter.
struct Step {
    enum Kind { kSend, kAllow, kDisallow, kDestroy } kind;
    // Doubles as the index into the two insertion filters that Run creates. The permission and
    // destroy steps index with it directly, so they must be given 0 or 1 and never kMain.
    int stream;  // -1: main stream
    // Read by kSend steps alone, as is passes; the other step makers leave both at their defaults.
    uint64_t identifier = 0;
    bool passes = false;
};

constexpr int kMain = -1;

Step Send(int stream, uint64_t identifier, bool passes) {
    return {Step::kSend, stream, identifier, passes};
}
Step Allow(int stream) {
    return {Step::kAllow, stream};
}
Step Disallow(int stream) {
    return {Step::kDisallow, stream};
}
Step Destroy(int stream) {
    return {Step::kDestroy, stream};
}

struct Scenario {
    const char* name;
    std::vector<Step> steps;
};

class SwitcherTest : public ::testing::Test {
protected:
    void Run(const Scenario& scenario) {
        SCOPED_TRACE(scenario.name);
        Switcher switcher(logger_);
        // Both filters exist from the start, even in scripts that use one or none, so the main
        // stream cases also show that idle insertion filters do not block it.
        std::vector<std::shared_ptr<ISwitchableInsertionStreamFilter>> insertions = {
            switcher.AddInsertionStreamFilter(), switcher.AddInsertionStreamFilter()};
        int index = 0;
        for (const auto& step : scenario.steps) {
            SCOPED_TRACE("step " + std::to_string(index++));
            switch (step.kind) {
                case Step::kSend: {
                    bool passed = false;
                    const SharedSink sink([&passed](SharedFlow) { passed = true; });
                    const auto payload = MakePayload(MediaType::kVideo, MediaProtocol::kVp8, 1, step.identifier);
                    if (step.stream == kMain) {
                        switcher.GetMainStreamFilter()->ApplyFilter(payload, sink);
                    } else {
                        insertions[step.stream]->ApplyFilter(payload, sink);
                    }
                    // The flag is read straight after ApplyFilter returns, so the sink has to run
                    // within that call; a payload delivered later would count as dropped.
                    EXPECT_EQ(passed, step.passes);
                    break;
                }
                case Step::kAllow:
                    insertions[step.stream]->AllowSwitchingTo();
                    break;
                case Step::kDisallow:
                    insertions[step.stream]->DisallowSwitchingTo();
                    break;
                case Step::kDestroy:
                    // Gives up the test's reference and leaves a null entry behind, so a script
                    // must not address the stream again after destroying it.
                    insertions[step.stream].reset();
                    break;
            }
        }
    }

    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("SwitcherTest", boost::none, false);
};

TEST_F(SwitcherTest, HandsOverAndBack) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    // In the re-enable case Allow(0) alone changes nothing for main: its 5 still passes, and is
    // blocked once the next 10 has taken the slot. In the waiting case 20 is dropped while 10
    // holds the slot; after Disallow(0) the next 10 is dropped, and then 20 passes and blocks main
    // in its turn.
    const Scenario scenarios[] = {
        {"MainPassesWithoutInsertionPayloads", {Send(kMain, 5, true), Send(kMain, 5, true)}},
        {"InsertionTakesOverUntilDisallowedAndItsNextPayloadIsDropped",
         {Send(kMain, 5, true), Send(0, 10, true), Send(kMain, 5, false), Send(0, 10, true), Disallow(0),
          Send(kMain, 5, true), Send(0, 10, false), Send(0, 10, false), Send(kMain, 5, true)}},
        {"ReenabledStreamTakesTheSlotWithItsNextPayload",
         {Send(0, 10, true), Disallow(0), Send(0, 10, false), Allow(0), Send(kMain, 5, true), Send(0, 10, true),
          Send(kMain, 5, false)}},
        {"DestroyingTheInsertionFilterResumesTheMainStream",
         {Send(0, 10, true), Send(kMain, 5, false), Destroy(0), Send(kMain, 5, true)}},
        {"SecondInsertionWaitsForTheFirst",
         {Send(0, 10, true), Send(1, 20, false), Disallow(0), Send(0, 10, false), Send(1, 20, true),
          Send(kMain, 5, false), Send(0, 10, false)}},
        {"ZeroIdentifierIsAlwaysDropped", {Send(0, 0, false), Send(kMain, 5, true)}},
        {"AllOnesIdentifierPassesWithoutBlockingMain", {Send(0, UINT64_MAX, true), Send(kMain, 5, true)}},
        {"SecondIdentifierOnOneFilterUsesItsOwnAndDestructionFreesOnlyTheFirst",
         {Send(0, 10, true), Send(0, 11, false), Destroy(0), Send(1, 20, true), Send(kMain, 5, false)}},
        {"DisabledStreamDropsEverything", {Disallow(0), Send(0, 10, false), Send(0, 10, false), Send(kMain, 5, true)}},
    };
    tavrin::pipeline::test::ScopedUnthrottledChecks unthrottled;
    for (const auto& scenario : scenarios) {
        Run(scenario);
    }
}

// A stream that goes silent after being disallowed does not keep the main stream blocked.
TEST_F(SwitcherTest, DisallowingASilentStreamResumesTheMainStreamAtOnce) {
    Run({"SilentAfterDisallow", {Send(0, 10, true), Send(kMain, 5, false), Disallow(0), Send(kMain, 5, true)}});
}

TEST_F(SwitcherTest, PrintsFilterAndState) {
    Switcher switcher(logger_);
    auto insertion = switcher.AddInsertionStreamFilter();
    std::ostringstream printed;
    printed << *switcher.GetMainStreamFilter() << " " << *insertion;
    // The identifier prints as N/A until a payload has been applied, then as that payload's 42. No
    // payload follows the disallow, so the state is still the requested one when it is printed.
    insertion->ApplyFilter(MakePayload(MediaType::kVideo, MediaProtocol::kVp8, 1, 42), SharedSink([](SharedFlow) {}));
    insertion->DisallowSwitchingTo();
    // A value outside the named states has to print as unknown together with its number.
    printed << " " << *insertion << " " << static_cast<SwitchableInsertionStreamPermissionState>(7);
    EXPECT_EQ(
        printed.str(),
        "SwitchableMainStreamFilter[] "
        "SwitchableInsertionStreamFilter[streamPayloadIdentifier=N/A, switchingPermissionState=kEnabled] "
        "SwitchableInsertionStreamFilter[streamPayloadIdentifier=42, switchingPermissionState=kDisabledRequested] "
        "[Unknown tavrin::pipeline::SwitchableInsertionStreamPermissionState=7]");
}

// Main and insertion streams on their own threads, permission changed from a third: the main stream is
// never blocked once the insertion stream is disallowed and has gone quiet.
TEST_F(SwitcherTest, StreamsOnSeparateThreads) {
    Switcher switcher(logger_);
    auto insertion = switcher.AddInsertionStreamFilter();
    std::atomic<bool> done{false};
    // Atomic because sinks on two threads raise it: the one in mainThread and the one the test
    // thread passes near the end.
    std::atomic<uint64_t> mainPassed{0};
    std::thread insertionThread([&] {
        const SharedSink sink([](SharedFlow) {});
        for (uint64_t sn = 0; sn < 2000; ++sn) {
            insertion->ApplyFilter(MakePayload(MediaType::kVideo, MediaProtocol::kVp8, sn, 10), sink);
        }
    });
    std::thread toggler([&] {
        // Each round ends with Allow, so the stream is left enabled when this thread finishes.
        for (int i = 0; i < 200; ++i) {
            insertion->DisallowSwitchingTo();
            insertion->AllowSwitchingTo();
        }
    });
    std::thread mainThread([&] {
        const SharedSink sink([&mainPassed](SharedFlow) { ++mainPassed; });
        while (!done.load()) {
            switcher.GetMainStreamFilter()->ApplyFilter(MakePayload(MediaType::kVideo, MediaProtocol::kVp8, 1, 5),
                                                        sink);
        }
    });
    // Both threads must be done before the final Disallow: a later Allow or insertion payload
    // could take the slot again and block main. mainThread keeps running meanwhile, so the last
    // payload is sent alongside its traffic.
    insertionThread.join();
    toggler.join();
    insertion->DisallowSwitchingTo();
    const uint64_t before = mainPassed.load();
    switcher.GetMainStreamFilter()->ApplyFilter(MakePayload(MediaType::kVideo, MediaProtocol::kVp8, 1, 5),
                                                SharedSink([&mainPassed](SharedFlow) { ++mainPassed; }));
    // Set after the test's own payload has gone through; the join then makes the count final
    // before it is compared.
    done = true;
    mainThread.join();
    EXPECT_GT(mainPassed.load(), before);
}

}  // namespace
}  // namespace pipeline
}  // namespace tavrin
