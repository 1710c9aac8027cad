/*
 * Exercises a renderer wrapper that forwards operations to the renderer inside it, mutes audio
 * after a successful start, and gives application callbacks the wrapper instead of the inner
 * renderer. A FakeRenderer takes the inner place: it records each forwarded operation as text,
 * returns preset values and raises events on demand. Operations travel from decorator_ to inner_,
 * while events travel from inner_ through decorator_ to the callback, so the tests check both ends
 * of each path. Callback checks run from one shared table of callback kinds. The last two tests
 * cover lifetime: events raised after the wrapper is destroyed, and a wrapper that has no shared
 * owner.
 */
#include "FakeRenderer.h"

#include "Api/Kovra/DefaultAudioMutedRendererDecorator.h"

#include "Sdk/Kovra/MediaStreamTrack.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

using api::kovra::DefaultAudioMutedRendererDecorator;
using tavrin::kovra::DataQualityReason;
using tavrin::kovra::DataQualityStatus;
using tavrin::kovra::Dimensions;
using tavrin::kovra::Renderer;
using tavrin::kovra::RendererStartStatus;

// Serves only as an address: the test passes the track through SetFrameReadyCallback and compares
// the printed pointer, so the overrides need no behavior.
class NoTrack : public tavrin::kovra::MediaStreamTrack {
public:
    void SetEnabled(bool) override {}
    bool IsEnabled() const override { return true; }
    std::unique_ptr<tavrin::common::Disposable> LimitBandwidth(uint64_t) override { return nullptr; }
};

// Nothing reads this frame. The test compares its address to show that the very same notification
// object arrives.
class NoFrame : public tavrin::kovra::FrameNotification {
public:
    void Read(const std::function<void(media::NativeFrame*)>&) const override {}
    void Read(tavrin::kovra::MediaFormat, const std::function<void(media::NativeFrame*)>&) const override {}
    void Write(media::NativeFrame* const&) const override {}
    void Drop() const override {}
};

class DefaultAudioMutedRendererDecoratorTest : public ::testing::Test {
protected:
    // Declared before decorator_ because members are initialized in declaration order and
    // decorator_ is built from it. The fixture's own reference also keeps the inner renderer
    // usable after a test resets decorator_.
    std::shared_ptr<FakeRenderer> inner_ = std::make_shared<FakeRenderer>();
    // Has to be owned by a shared_ptr, since setting callbacks on a decorator without a shared
    // owner throws std::bad_weak_ptr.
    std::shared_ptr<DefaultAudioMutedRendererDecorator> decorator_ =
        std::make_shared<DefaultAudioMutedRendererDecorator>(inner_);
};

// Brings results of different types to one string type so that they fit a single table column.
// Without boolalpha a bool prints as "1" or "0", which is why the expected results below use those
// digits.
template <typename T>
std::string Text(const T& value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

TEST_F(DefaultAudioMutedRendererDecoratorTest, OperationsReachTheRendererInsideWithTheirArgumentsAndResults) {
    // Preset what the getters should hand back. The values are read through the decorator later,
    // so Dimensions{640, 360} and lag=17ms in a result must have come from the inner renderer.
    inner_->dimensions = Dimensions{640, 360};
    inner_->statistics.lag = std::chrono::milliseconds(17);
    inner_->seekable = true;
    inner_->muted = true;
    const std::shared_ptr<tavrin::kovra::MediaStreamTrack> track = std::make_shared<NoTrack>();
    // A time point 1500 microseconds after the clock's epoch, which the fake records as
    // "Seek(1500us)".
    const Renderer::TimePoint timePoint{std::chrono::microseconds(1500)};

    // One forwarded operation: expectedCall is the exact text the fake records, and expectedResult
    // is empty for operations that return nothing.
    struct Case {
        const char* name;
        std::function<std::string(Renderer&)> call;
        std::string expectedCall;
        std::string expectedResult;
    };
    // The cases share one inner renderer and run in this order. IsAudioMuted gives "0" only
    // because UnmuteAudio ran before it; placed first, it would give "1", as muted starts out
    // true.
    const std::vector<Case> cases{
        {"Stop",
         [](Renderer& r) {
             r.Stop();
             return std::string();
         },
         "Stop", ""},
        {"MuteAudio",
         [](Renderer& r) {
             r.MuteAudio();
             return std::string();
         },
         "MuteAudio", ""},
        {"UnmuteAudio",
         [](Renderer& r) {
             r.UnmuteAudio();
             return std::string();
         },
         "UnmuteAudio", ""},
        // The state left by UnmuteAudio comes back unchanged.
        {"IsAudioMuted", [](Renderer& r) { return Text(r.IsAudioMuted()); }, "IsAudioMuted", "0"},
        {"RequestLastVideoFrameRendered",
         [](Renderer& r) {
             r.RequestLastVideoFrameRendered();
             return std::string();
         },
         "RequestLastVideoFrameRendered", ""},
        {"GetVideoDisplayDimensions", [](Renderer& r) { return Text(r.GetVideoDisplayDimensions()); },
         "GetVideoDisplayDimensions", Text(Dimensions{640, 360})},
        {"GetStats", [](Renderer& r) { return Text(r.GetStats()); }, "GetStats", "RendererStatistics[lag=17ms]"},
        {"GetObservablePlayoutDelay",
         [this](Renderer& r) { return Text(r.GetObservablePlayoutDelay() == inner_->playoutDelay); },
         "GetObservablePlayoutDelay", "1"},
        {"OverridePlayoutDelay",
         [this](Renderer& r) {
             // The handle is compared while this lambda still owns it. The null check matters
             // because two null pointers would compare equal and let the case pass with no handle
             // at all.
             const auto handle = r.OverridePlayoutDelay(std::chrono::milliseconds(250));
             return Text(handle != nullptr && handle.get() == inner_->lastOverride);
         },
         "OverridePlayoutDelay(250ms)", "1"},
        {"IsSeekable", [](Renderer& r) { return Text(r.IsSeekable()); }, "IsSeekable", "1"},
        {"Seek to a time", [&](Renderer& r) { return Text(r.Seek(timePoint) == nullptr); }, "Seek(1500us)", "1"},
        {"Seek by an offset",
         [](Renderer& r) {
             // A negative offset with an origin shows that both the sign and the second argument
             // survive the forwarding.
             return Text(r.Seek(std::chrono::milliseconds(-30), tavrin::kovra::SeekOrigin::End) == nullptr);
         },
         "Seek(-30ms, End)", "1"},
        {"SetFrameReadyCallback",
         [&](Renderer& r) {
             // Only the arrival of a non-empty callback is checked here; the next test invokes
             // one.
             r.SetFrameReadyCallback(track, [](const tavrin::kovra::FrameNotification&) {});
             return Text(static_cast<bool>(inner_->frameReady));
         },
         "SetFrameReadyCallback(" + FakeRenderer::Address(track.get()) + ")", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the previous case's record. The comparison with a one-element vector then also
        // fails on an extra call, such as a mute that nobody asked for.
        inner_->calls.clear();
        EXPECT_EQ(c.call(*decorator_), c.expectedResult);
        EXPECT_EQ(inner_->calls, std::vector<std::string>{c.expectedCall});
    }
}

TEST_F(DefaultAudioMutedRendererDecoratorTest, FrameReadyCallbackIsForwardedUnchanged) {
    int frames = 0;
    const NoFrame frame;
    // Keeps the address instead of a copy, so a decorator that passed on a copied notification
    // would fail the comparison with &frame.
    const tavrin::kovra::FrameNotification* seen = nullptr;
    decorator_->SetFrameReadyCallback(nullptr, [&](const tavrin::kovra::FrameNotification& notification) {
        ++frames;
        seen = &notification;
    });
    // Fatal on failure, because invoking an empty std::function on the next line would throw
    // std::bad_function_call.
    ASSERT_TRUE(inner_->frameReady);
    inner_->frameReady(frame);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(seen, &frame);
}

// Crosses four ways to start with five statuses, 20 combinations in all. With Ok, Start() must
// leave the calls "Start()" and then "MuteAudio"; with Failed it must leave "Start()" alone.
TEST_F(DefaultAudioMutedRendererDecoratorTest, EveryStartMutesOnlyWhenItSucceeds) {
    // Only its address is used, as an opaque surface pointer. The lambdas capture it by reference,
    // so &surface inside them equals the address written into expectedCall.
    const int surface = 0;
    struct Start {
        const char* name;
        std::function<RendererStartStatus(Renderer&)> call;
        std::string expectedCall;
    };
    const std::vector<Start> starts{
        {"Start()", [](Renderer& r) { return r.Start(); }, "Start()"},
        {"Start(surface)", [&](Renderer& r) { return r.Start(&surface); },
         "Start(" + FakeRenderer::Address(&surface) + ")"},
        {"StartSuspended()", [](Renderer& r) { return r.StartSuspended(); }, "StartSuspended()"},
        {"StartSuspended(surface)", [&](Renderer& r) { return r.StartSuspended(&surface); },
         "StartSuspended(" + FakeRenderer::Address(&surface) + ")"},
    };
    const std::vector<RendererStartStatus> statuses{RendererStartStatus::Ok, RendererStartStatus::BadRequest,
                                                    RendererStartStatus::Conflict, RendererStartStatus::Failed,
                                                    RendererStartStatus::Timeout};
    for (const auto status : statuses) {
        for (const auto& start : starts) {
            SCOPED_TRACE(Text(status) + " " + start.name);
            inner_->startStatus = status;
            // Resets the state from the previous round. Otherwise the mute left by an Ok start
            // would still be set when the failing statuses are checked.
            inner_->muted = false;
            inner_->calls.clear();
            // The caller must get the inner renderer's status back, also when a mute call follows
            // the start.
            EXPECT_EQ(start.call(*decorator_), status);
            std::vector<std::string> expected{start.expectedCall};
            if (status == RendererStartStatus::Ok) {
                // The order in the vector matters: muting has to come after the start call, not
                // before it.
                expected.push_back("MuteAudio");
            }
            EXPECT_EQ(inner_->calls, expected);
            EXPECT_EQ(inner_->muted, status == RendererStartStatus::Ok);
        }
    }
}

TEST_F(DefaultAudioMutedRendererDecoratorTest, UnmuteLastsUntilTheNextSuccessfulStart) {
    EXPECT_EQ(decorator_->Start(), RendererStartStatus::Ok);
    EXPECT_TRUE(decorator_->IsAudioMuted());
    decorator_->UnmuteAudio();
    EXPECT_FALSE(decorator_->IsAudioMuted());

    // A failed start must not touch the mute state, so the user's earlier unmute stays in force.
    inner_->startStatus = RendererStartStatus::Failed;
    EXPECT_EQ(decorator_->StartSuspended(), RendererStartStatus::Failed);
    EXPECT_FALSE(decorator_->IsAudioMuted());

    // A successful start mutes again, even though the user had unmuted in between. StartSuspended
    // is used here and Start above, so the rule is seen to hold across different start methods.
    inner_->startStatus = RendererStartStatus::Ok;
    EXPECT_EQ(decorator_->StartSuspended(), RendererStartStatus::Ok);
    EXPECT_TRUE(decorator_->IsAudioMuted());
}

// Each kind of callback: set it on the decorator, raise the event on the renderer inside, and say what the
// application saw (empty when its callback was not called).
struct CallbackKind {
    const char* name;
    // Installs a callback that appends the event's text to the vector and stores the address of
    // the renderer it was given. Both pointers are kept in the callback and must stay valid as
    // long as events can reach it.
    std::function<void(Renderer&, std::vector<std::string>*, const Renderer** who)> set;
    std::function<void(Renderer&)> setEmpty;
    std::function<void(FakeRenderer&)> raise;
    std::string expected;
};

std::vector<CallbackKind> CallbackKinds() {
    // Static, so the captureless lambdas below can use them and their addresses outlive this
    // function. Each call of CallbackKinds() therefore yields the same expected addresses.
    static int surface = 0;
    static int frame = 0;
    return {
        {"render surface ready",
         [](Renderer& r, std::vector<std::string>* seen, const Renderer** who) {
             // The renderer is remembered as a raw pointer on purpose of ownership: keeping the
             // shared_ptr would keep the decorator alive and spoil the expiry check in the
             // lifetime test.
             r.SetRenderSurfaceReadyCallback([seen, who](const std::shared_ptr<Renderer>& renderer, const void* s) {
                 seen->push_back(FakeRenderer::Address(s));
                 *who = renderer.get();
             });
         },
         [](Renderer& r) { r.SetRenderSurfaceReadyCallback(nullptr); },
         [](FakeRenderer& f) { f.RaiseRenderSurfaceReady(&surface); }, FakeRenderer::Address(&surface)},
        {"data quality changed",
         [](Renderer& r, std::vector<std::string>* seen, const Renderer** who) {
             r.SetDataQualityChangedCallback([seen, who](const std::shared_ptr<Renderer>& renderer,
                                                         const DataQualityStatus& status,
                                                         const DataQualityReason& reason) {
                 // Joins status and reason into one string, so a change to either of them shows up
                 // in a single comparison.
                 seen->push_back(Text(status) + "/" + Text(reason));
                 *who = renderer.get();
             });
         },
         [](Renderer& r) { r.SetDataQualityChangedCallback(nullptr); },
         [](FakeRenderer& f) {
             f.RaiseDataQualityChanged(DataQualityStatus::AudioOnly, DataQualityReason::NetworkLimited);
         },
         Text(DataQualityStatus::AudioOnly) + "/" + Text(DataQualityReason::NetworkLimited)},
        {"last video frame rendered",
         [](Renderer& r, std::vector<std::string>* seen, const Renderer** who) {
             r.SetLastVideoFrameRenderedReceivedCallback(
                 [seen, who](const std::shared_ptr<Renderer>& renderer, void* f) {
                     seen->push_back(FakeRenderer::Address(f));
                     *who = renderer.get();
                 });
         },
         [](Renderer& r) { r.SetLastVideoFrameRenderedReceivedCallback(nullptr); },
         [](FakeRenderer& f) { f.RaiseLastVideoFrameRendered(&frame); }, FakeRenderer::Address(&frame)},
        {"video display dimensions changed",
         [](Renderer& r, std::vector<std::string>* seen, const Renderer** who) {
             r.SetVideoDisplayDimensionsChangedCallback(
                 [seen, who](const std::shared_ptr<Renderer>& renderer, const Dimensions& dimensions) {
                     seen->push_back(Text(dimensions));
                     *who = renderer.get();
                 });
         },
         [](Renderer& r) { r.SetVideoDisplayDimensionsChangedCallback(nullptr); },
         [](FakeRenderer& f) {
             f.RaiseVideoDisplayDimensionsChanged(Dimensions{1280, 720});
         },
         Text(Dimensions{1280, 720})},
    };
}

TEST_F(DefaultAudioMutedRendererDecoratorTest, CallbacksReceiveTheDecoratorAndTheEventUnchanged) {
    for (const auto& kind : CallbackKinds()) {
        SCOPED_TRACE(kind.name);
        std::vector<std::string> seen;
        const Renderer* who = nullptr;
        kind.set(*decorator_, &seen, &who);
        kind.raise(*inner_);
        EXPECT_EQ(seen, std::vector<std::string>{kind.expected});
        // The callback must see the decorator, not the inner renderer; otherwise an application
        // that calls Start() on the renderer it was handed would bypass the muting. The cast
        // compares both addresses as the same base type.
        EXPECT_EQ(who, static_cast<const Renderer*>(decorator_.get()));
    }
}

TEST_F(DefaultAudioMutedRendererDecoratorTest, EmptyCallbackSilencesAndALaterOneTakesOver) {
    for (const auto& kind : CallbackKinds()) {
        SCOPED_TRACE(kind.name);
        std::vector<std::string> first;
        std::vector<std::string> second;
        const Renderer* who = nullptr;
        kind.set(*decorator_, &first, &who);
        // Clears the callback before any event is raised, so the first vector has to stay empty
        // from here to the end.
        kind.setEmpty(*decorator_);
        kind.raise(*inner_);
        EXPECT_TRUE(first.empty());

        kind.set(*decorator_, &second, &who);
        kind.raise(*inner_);
        // Checked again after the second callback is set: it must replace the first one, not join
        // it.
        EXPECT_TRUE(first.empty());
        EXPECT_EQ(second, std::vector<std::string>{kind.expected});
    }
}

TEST_F(DefaultAudioMutedRendererDecoratorTest, EventsAfterTheDecoratorHasGoneReachNobody) {
    std::vector<std::string> seen;
    const Renderer* who = nullptr;
    for (const auto& kind : CallbackKinds()) {
        kind.set(*decorator_, &seen, &who);
    }
    // The renderer inside holds the decorator only weakly: no cycle keeps it.
    const std::weak_ptr<DefaultAudioMutedRendererDecorator> weak = decorator_;
    // Releases the only strong reference the test holds. Had the inner renderer or a stored
    // callback kept another, the weak pointer would not expire.
    decorator_.reset();
    EXPECT_TRUE(weak.expired());
    // The callbacks set earlier are still installed in the inner renderer, so raising each event
    // must cope with a decorator that no longer exists. The table is built anew, but its events
    // use the same static addresses.
    for (const auto& kind : CallbackKinds()) {
        kind.raise(*inner_);
    }
    EXPECT_TRUE(seen.empty());
}

// Uses no fixture because the decorator has to live on the stack, where no shared_ptr owns it.
TEST(DefaultAudioMutedRendererDecoratorOwnershipTest, CallbackSettersNeedASharedOwner) {
    const auto inner = std::make_shared<FakeRenderer>();
    DefaultAudioMutedRendererDecorator unowned(inner);
    // The exception comes even for an empty callback, so clearing a callback needs a shared owner
    // just as setting one does.
    EXPECT_THROW(unowned.SetDataQualityChangedCallback(nullptr), std::bad_weak_ptr);
    EXPECT_THROW(unowned.SetRenderSurfaceReadyCallback(nullptr), std::bad_weak_ptr);
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
