/*
 * Checks that two sessions capturing the one synthetic camera each deliver its pictures to a
 * third, subscribing session. The media fixture supplies the backend, sessions, captures,
 * publications and subscriptions, while separate helpers collect the rendered pictures and count
 * those that match the camera's. The body runs once for each order of second capture and first
 * publication, with new publishing sessions each time and the one subscribing session kept across
 * both.
 */
#include "MediaSessionFixture.h"
#include "PictureMatching.h"
#include "RenderedPictures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

class KovraServerTwoCamerasTest : public MediaSessionFixture {};

constexpr size_t kTwoCamerasPicturesToRender = 30;

// Two sessions of one process capture the synthetic camera, which the process then shares between the two
// user-media streams, and publish it: a subscriber of either stream sees the camera's pictures, whether the
// second capture came before or after the first stream was published.
TEST_F(KovraServerTwoCamerasTest, TwoSessionsPublishingTheOneSyntheticCameraBothCarryItsPictures) {
    ASSERT_TRUE(StartMediaBackend()) << "the backend program did not start";
    std::string subscribingId;
    const auto subscribing = StartedMediaSession(&subscribingId);
    for (const bool secondCapturedAfterFirstPublished : {false, true}) {
        SCOPED_TRACE(secondCapturedAfterFirstPublished ? "second captured after the first was published"
                                                       : "both captured first");
        std::string firstId;
        const auto first = StartedMediaSession(&firstId);
        std::string secondId;
        const auto second = StartedMediaSession(&secondId);
        const auto firstCapture = Capture(first, SyntheticCapture(false, true));
        ASSERT_TRUE(firstCapture);
        // Filled at one of the two places below, depending on the round, so it can only be checked
        // once both have been passed.
        std::shared_ptr<tavrin::kovra::UserMediaStream> secondCapture;
        if (!secondCapturedAfterFirstPublished) {
            secondCapture = Capture(second, SyntheticCapture(false, true));
        }
        const auto firstPublisher = PublishCapture(first, firstId, firstCapture);
        if (secondCapturedAfterFirstPublished) {
            secondCapture = Capture(second, SyntheticCapture(false, true));
        }
        ASSERT_TRUE(secondCapture);
        const auto secondPublisher = PublishCapture(second, secondId, secondCapture);
        ASSERT_TRUE(firstPublisher && secondPublisher);

        // Both streams are published before either is subscribed to, so each is checked while the
        // other is also out.
        const std::shared_ptr<tavrin::kovra::Publisher> publishers[] = {firstPublisher, secondPublisher};
        for (const auto& publisher : publishers) {
            SCOPED_TRACE(publisher == firstPublisher ? "first" : "second");
            const auto stream = SubscribeTo(subscribing, subscribingId, publisher->GetStreamId());
            ASSERT_TRUE(stream);
            ASSERT_EQ(stream->GetVideoTracks().size(), 1U);
            const auto pictures = FirstRenderedPictures(stream, kTwoCamerasPicturesToRender);
            // Without this an empty result would pass the share check below, as 0 >= 0.
            ASSERT_FALSE(pictures.empty());
            const size_t matching = CountCameraPictures(pictures);
            // A 95 % share in whole numbers, free of rounding: of 30 pictures, 29 pass (2900 >=
            // 2850) and 28 fail (2800 < 2850).
            EXPECT_GE(matching * 100, pictures.size() * 95)
                << matching << " of " << pictures.size() << " at 30 dB or more";
            stream->Stop("done");
        }
        // Both publications end within the round, so the next one does not start beside them.
        for (const auto& publisher : publishers) {
            publisher->Stop("done");
            EXPECT_TRUE(PumpMainQueueUntil([&] { return publisher->HasEnded(); }));
        }
    }
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
