#include "ChannelMediaFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

using ChannelExpressMediaTest = ChannelMediaFixture;

TEST_F(ChannelExpressMediaTest, AViewerOfTheChannelPlaysThePresentersCamera) {
    std::string presenterId;
    std::string viewerId;
    const auto presenter = NewChannelExpress(&presenterId);
    const auto viewer = NewChannelExpress(&viewerId);
    const std::string channelId = CreateChannel(presenter);
    ASSERT_FALSE(channelId.empty());
    const auto publisher = PublishCamera(presenter, presenterId, channelId, "presenter");
    ASSERT_TRUE(publisher);

    // The viewer gives no token: the presenter's announced stream carries the wildcard tokens.
    ChannelSubscriptions subscriptions;
    const auto service = JoinChannel(viewer, channelId, subscriptions);
    ASSERT_TRUE(service);
    ASSERT_TRUE(PumpMainQueueUntil([&] { return subscriptions.FirstPlaying() > 0; }));
    const auto first = subscriptions.Get(subscriptions.FirstPlaying());
    ASSERT_TRUE(first.subscriber);
    ASSERT_TRUE(service->GetCurrentSubscription());
    EXPECT_EQ(service->GetCurrentSubscription()->streamId, publisher->GetStreamId());

    const auto pictures = RenderPictures(first.subscriber);
    ASSERT_FALSE(pictures.empty());
    const size_t matching = CountCameraPictures(pictures);
    EXPECT_GE(matching * 100, pictures.size() * 95) << matching << " of " << pictures.size() << " at 30 dB or more";
    subscriptions.Release();
}

// The milestone: with the primary presenter's stream gone, the viewer plays the alternate within 3 s, and what
// it shows is the alternate's camera; with both gone, nothing plays.
TEST_F(ChannelExpressMediaTest, TheViewerFailsOverToTheAlternatesCamera) {
    std::string primaryId;
    std::string alternateId;
    std::string viewerId;
    const auto primaryPresenter = NewChannelExpress(&primaryId);
    const auto alternatePresenter = NewChannelExpress(&alternateId);
    const auto viewer = NewChannelExpress(&viewerId);
    const std::string channelId = CreateChannel(primaryPresenter);
    ASSERT_FALSE(channelId.empty());
    // The alternate comes first, so that the order the viewer plays in is its own.
    RoomServicePointer alternateRoom;
    const auto alternate = PublishCamera(alternatePresenter, alternateId, channelId, "alternate", true, &alternateRoom);
    // The primary publishes sound only, so that every picture the viewer shows is the alternate's.
    const auto primary = PublishCamera(primaryPresenter, primaryId, channelId, "primary", false);
    ASSERT_TRUE(alternate && primary && alternateRoom);
    ASSERT_TRUE(WaitUntilAnnounced(alternateRoom, primaryId));

    ChannelSubscriptions subscriptions;
    const auto service = JoinChannel(viewer, channelId, subscriptions);
    ASSERT_TRUE(service);
    ASSERT_TRUE(PumpMainQueueUntil([&] { return subscriptions.FirstPlaying() > 0; }));
    ASSERT_TRUE(service->GetCurrentSubscription());
    const std::string primaryStreamId = primary->GetStreamId();
    ASSERT_EQ(service->GetCurrentSubscription()->streamId, primaryStreamId);
    EXPECT_TRUE(subscriptions.Get(subscriptions.FirstPlaying()).subscriber->GetVideoTracks().empty());
    const auto before = subscriptions.Count();

    const auto ended = std::chrono::steady_clock::now();
    primary->Stop("ended");
    size_t alternateAt = 0;
    EXPECT_TRUE(PumpMainQueueUntil(
        [&] {
            for (size_t n = before + 1; n <= subscriptions.Count() && alternateAt == 0; ++n) {
                alternateAt = subscriptions.Get(n).status == RequestStatus::kOk ? n : 0;
            }
            return alternateAt != 0;
        },
        std::chrono::seconds(10)));
    ASSERT_NE(alternateAt, 0u);
    const auto delivered = subscriptions.Get(alternateAt);
    EXPECT_LE(delivered.at - ended, std::chrono::seconds(3));
    ASSERT_TRUE(service->GetCurrentSubscription());
    EXPECT_EQ(service->GetCurrentSubscription()->streamId, alternate->GetStreamId());
    ASSERT_TRUE(delivered.subscriber);

    // The primary's upload is gone: whatever the alternate's subscription shows came from the alternate.
    const auto pictures = RenderPictures(delivered.subscriber);
    ASSERT_FALSE(pictures.empty());
    const size_t matching = CountCameraPictures(pictures);
    EXPECT_GE(matching * 100, pictures.size() * 95) << matching << " of " << pictures.size() << " at 30 dB or more";

    const size_t playing = subscriptions.Count();
    alternate->Stop("ended");
    EXPECT_TRUE(PumpMainQueueUntil(
        [&] {
            for (size_t n = playing + 1; n <= subscriptions.Count(); ++n) {
                if (subscriptions.Get(n).status == RequestStatus::kNoStreamPlaying) {
                    return true;
                }
            }
            return false;
        },
        std::chrono::seconds(15)));
    subscriptions.Release();
}

// Two presenters in one process publish the one synthetic camera, each from its own session, so that
// the process shares the capture between their uploads: the one the viewer plays carries the camera's
// pictures, though it was published second.
TEST_F(ChannelExpressMediaTest, TheCameraOfASecondPresenterInTheProcessPlays) {
    std::string primaryId;
    std::string alternateId;
    std::string viewerId;
    const auto primaryPresenter = NewChannelExpress(&primaryId);
    const auto alternatePresenter = NewChannelExpress(&alternateId);
    const auto viewer = NewChannelExpress(&viewerId);
    const std::string channelId = CreateChannel(primaryPresenter);
    ASSERT_FALSE(channelId.empty());
    RoomServicePointer alternateRoom;
    const auto alternate = PublishCamera(alternatePresenter, alternateId, channelId, "alternate", true, &alternateRoom);
    const auto primary = PublishCamera(primaryPresenter, primaryId, channelId, "primary", true);
    ASSERT_TRUE(alternate && primary && alternateRoom);
    ASSERT_TRUE(WaitUntilAnnounced(alternateRoom, primaryId));

    ChannelSubscriptions subscriptions;
    const auto service = JoinChannel(viewer, channelId, subscriptions);
    ASSERT_TRUE(service);
    ASSERT_TRUE(PumpMainQueueUntil([&] { return subscriptions.FirstPlaying() > 0; }));
    const auto first = subscriptions.Get(subscriptions.FirstPlaying());
    ASSERT_TRUE(service->GetCurrentSubscription());
    ASSERT_EQ(service->GetCurrentSubscription()->streamId, primary->GetStreamId());
    const auto pictures = RenderPictures(first.subscriber);
    ASSERT_FALSE(pictures.empty());
    const size_t matching = CountCameraPictures(pictures);
    EXPECT_GE(matching * 100, pictures.size() * 95) << matching << " of " << pictures.size() << " at 30 dB or more";
    subscriptions.Release();
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
