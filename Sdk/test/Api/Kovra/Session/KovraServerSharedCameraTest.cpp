/*
 * Checks that two publishers fed by one synthetic camera do not depend on each other: ending one
 * must not cut off the other's pictures. A table supplies the ways of stopping, and each row runs
 * with two fresh publishing sessions and one subscribing session that is started once for the
 * whole table. The first presenter is stopped before the subscription is made, so the pictures
 * judged are ones rendered after that stop was called.
 */
#include "MediaSessionFixture.h"
#include "PictureMatching.h"
#include "RenderedPictures.h"

#include "Sdk/Kovra/MediaStream.h"
#include "Sdk/Kovra/Publisher.h"
#include "Sdk/Kovra/UserMediaStream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

class KovraServerSharedCameraTest : public MediaSessionFixture {};

constexpr size_t kSharedCameraPicturesToRender = 30;

// Two sessions of one process publish the one synthetic camera; when the first presenter stops, however
// it stops, a subscriber of the second presenter's stream still sees the camera's pictures.
TEST_F(KovraServerSharedCameraTest, OnePresenterStoppingLeavesTheSharedCameraToTheOther) {
    struct Case {
        const char* name;
        std::function<void(const std::shared_ptr<tavrin::kovra::Publisher>&,
                           const std::shared_ptr<tavrin::kovra::UserMediaStream>&)>
            stop;
    };
    const Case cases[] = {
        {"publisher stopped",
         [](const std::shared_ptr<tavrin::kovra::Publisher>& publisher,
            const std::shared_ptr<tavrin::kovra::UserMediaStream>&) {
             // Stop alone is not taken as the end: the main queue is pumped until HasEnded, so the
             // subscription that follows starts with this publisher already gone.
             publisher->Stop("done");
             EXPECT_TRUE(PumpMainQueueUntil([&] { return publisher->HasEnded(); }));
         }},
        {"user-media stream stopped",
         [](const std::shared_ptr<tavrin::kovra::Publisher>&,
            const std::shared_ptr<tavrin::kovra::UserMediaStream>& capture) {
             // Just the captured stream is stopped here; the publisher on top of it gets its own
             // Stop in the loop that closes the case.
             capture->GetMediaStream()->Stop("done");
         }},
    };
    ASSERT_TRUE(StartMediaBackend()) << "the backend program did not start";
    std::string subscribingId;
    const auto subscribing = StartedMediaSession(&subscribingId);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string firstId;
        const auto first = StartedMediaSession(&firstId);
        std::string secondId;
        const auto second = StartedMediaSession(&secondId);
        const auto firstCapture = Capture(first, SyntheticCapture(false, true));
        const auto secondCapture = Capture(second, SyntheticCapture(false, true));
        ASSERT_TRUE(firstCapture && secondCapture);
        const auto firstPublisher = PublishCapture(first, firstId, firstCapture);
        const auto secondPublisher = PublishCapture(second, secondId, secondCapture);
        ASSERT_TRUE(firstPublisher && secondPublisher);

        c.stop(firstPublisher, firstCapture);
        const auto stream = SubscribeTo(subscribing, subscribingId, secondPublisher->GetStreamId());
        ASSERT_TRUE(stream);
        ASSERT_EQ(stream->GetVideoTracks().size(), 1U);
        const auto pictures = FirstRenderedPictures(stream, kSharedCameraPicturesToRender);
        ASSERT_FALSE(pictures.empty());
        const size_t matching = CountCameraPictures(pictures);
        // An integer form of "at least 95 percent": with 30 pictures, 29 matches give 2900 against
        // 2850 and pass, while 28 give 2800 and fail.
        EXPECT_GE(matching * 100, pictures.size() * 95) << matching << " of " << pictures.size() << " at 30 dB or more";
        stream->Stop("done");
        // In the first case firstPublisher has ended already, so this also calls Stop on an ended
        // publisher and expects HasEnded to stay true.
        for (const auto& publisher : {firstPublisher, secondPublisher}) {
            publisher->Stop("done");
            EXPECT_TRUE(PumpMainQueueUntil([&] { return publisher->HasEnded(); }));
        }
    }
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
