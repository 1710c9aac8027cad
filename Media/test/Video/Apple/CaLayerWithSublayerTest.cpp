#include "Video/Apple/CaLayerWithSublayer.h"

#include "Platform/Display/Layer.h"

#include "CommonTest/FailureOf.h"

#include "Common/Threading/Apple/MainQueue.h"
#include "Media/Video/NativeRenderLayerReference.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace tavrin {
namespace media {
namespace video {
namespace apple {
namespace {

using platform::display::Layer;
using platform::display::Rect;

class CaLayerWithSublayerTest : public testing::Test {
protected:
    CaLayerWithSublayerTest() {
        threading::apple::MainQueue::Instance().BindToCallingThread();
        threading::apple::MainQueue::Instance().RunPending();
    }
    ~CaLayerWithSublayerTest() override { threading::apple::MainQueue::Instance().RunPending(); }
};

// The application hands its layer over and lets go of it: the reference keeps it, the host works on
// it, and the layer goes with the last of the two, whichever order they are released in.
TEST_F(CaLayerWithSublayerTest, AHostWorksOnTheLayerOfAReferenceWhoseCreatorLetGo) {
    for (const bool referenceFirst : {true, false}) {
        SCOPED_TRACE(referenceFirst ? "reference released first" : "host released first");
        auto application = std::make_shared<Layer>();
        application->SetBounds({0, 0, 100, 50});
        const std::weak_ptr<Layer> watched = application;
        auto reference = std::make_shared<NativeRenderLayerReference>(application.get());
        application.reset();
        ASSERT_FALSE(watched.expired());
        EXPECT_EQ(reference->GetRetainedLayer(), watched.lock());

        int changes = 0;
        auto host = CaLayerWithSublayer::Create(reference, [&changes] { ++changes; });
        const auto sublayer = std::make_shared<Layer>();
        host->AttachSublayer(sublayer);
        threading::apple::MainQueue::Instance().RunPending();
        EXPECT_EQ(sublayer->GetSuperlayer(), watched.lock());
        EXPECT_EQ(sublayer->GetFrame(), (Rect{0, 0, 100, 50}));
        watched.lock()->SetBounds({0, 0, 60, 40});
        EXPECT_EQ(sublayer->GetFrame(), (Rect{0, 0, 60, 40}));
        EXPECT_EQ(changes, 1);

        if (referenceFirst) {
            reference.reset();
            ASSERT_FALSE(watched.expired());
            watched.lock()->SetBounds({0, 0, 30, 20});
            EXPECT_EQ(changes, 2);
            host.reset();
        } else {
            host.reset();
            ASSERT_FALSE(watched.expired());
            // The host's observation ended with it.
            EXPECT_EQ(watched.lock()->GetBoundsObserverCount(), 0u);
            watched.lock()->SetBounds({0, 0, 30, 20});
            EXPECT_EQ(changes, 1);
            reference.reset();
        }
        EXPECT_TRUE(watched.expired());
        EXPECT_EQ(sublayer->GetSuperlayer(), nullptr);
    }
}

// A pointer that names no layer a shared pointer owns is never followed: the reference holds no
// layer and the host refuses it with the check's text.
TEST_F(CaLayerWithSublayerTest, AReferenceToNoOwnedLiveLayerHoldsNoneAndTheHostRefusesIt) {
    Layer unowned;
    const int notALayer = 0;
    const void* destroyed = nullptr;
    {
        const auto gone = std::make_shared<Layer>();
        destroyed = gone.get();
    }
    const struct {
        const char* name;
        const void* pointer;
    } cases[] = {{"null", nullptr},
                 {"a layer no shared pointer owns", &unowned},
                 {"no layer", &notALayer},
                 {"a destroyed layer", destroyed}};
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto reference = std::make_shared<NativeRenderLayerReference>(testCase.pointer);
        EXPECT_EQ(reference->GetLayer(), testCase.pointer);
        EXPECT_EQ(reference->GetRetainedLayer(), nullptr);
        EXPECT_THAT(tavrin::test::FailureOf([&] { CaLayerWithSublayer::Create(reference); }),
                    testing::EndsWith("Native render layer reference cannot be null"));
    }
    EXPECT_THAT(tavrin::test::FailureOf([] { CaLayerWithSublayer::Create(nullptr); }),
                testing::EndsWith("Native render layer reference cannot be null"));
}

}  // namespace
}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
