/*
 * Checks the search for a control of a wanted kind on a media source. MediaSourceHelper takes the
 * source's control and unwraps decorators until one offers the requested interface, then hands it
 * out through the pointer argument and returns true. If the chain ends without a match it returns
 * false.
 */
#include "Sdk/Media/MediaSourceHelper.h"

#include "SdkTest/RecordingSourceControls.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using tavrin::media::IMediaSourceControl;
using tavrin::media::MediaSourceHelper;
using tavrin::media::audio::IAudioSourceControl;
using tavrin::media::video::IVideoSourceControl;
using tavrin::sdk::test::DecoratingSourceControl;
using tavrin::sdk::test::RecordingAudioSourceControl;
using tavrin::sdk::test::RecordingVideoSourceControl;
using tavrin::sdk::test::SourceWithControls;

TEST(MediaSourceHelperTest, FindsAControlOfTheKindThroughItsDecorators) {
    const auto camera = std::make_shared<RecordingVideoSourceControl>();
    const auto microphone = std::make_shared<RecordingAudioSourceControl>();
    // Two decorator layers show that unwrapping repeats instead of stopping after the first one.
    const auto decoratedCamera = std::make_shared<SourceWithControls>(
        std::make_shared<DecoratingSourceControl>(std::make_shared<DecoratingSourceControl>(camera)));

    std::shared_ptr<IVideoSourceControl> video;
    EXPECT_TRUE(MediaSourceHelper::TryGetControlInterface(decoratedCamera, &video));
    // Pointer equality: the result is the camera's control itself, not a wrapper around it.
    EXPECT_EQ(video, camera);

    std::shared_ptr<IAudioSourceControl> audio;
    // The camera's control unwraps to nothing: no microphone behind it.
    EXPECT_FALSE(MediaSourceHelper::TryGetControlInterface(decoratedCamera, &audio));
    EXPECT_FALSE(audio);
    EXPECT_TRUE(MediaSourceHelper::TryGetControlInterface(
        std::shared_ptr<tavrin::media::IMediaSource>(std::make_shared<SourceWithControls>(microphone)), &audio));
    EXPECT_EQ(audio, microphone);
}

// The three cases fail at successive stages: no source, a source without a control, and a
// decorator with nothing inside. The last must end the search rather than unwrap forever, and the
// output pointer stays empty throughout.
TEST(MediaSourceHelperTest, GivesFalseForNoSourceNoControlOrAControlThatUnwrapsToItself) {
    std::shared_ptr<IVideoSourceControl> video;
    EXPECT_FALSE(MediaSourceHelper::TryGetControlInterface(nullptr, &video));
    EXPECT_FALSE(MediaSourceHelper::TryGetControlInterface(
        std::shared_ptr<tavrin::media::IMediaSource>(std::make_shared<SourceWithControls>(nullptr)), &video));
    EXPECT_FALSE(MediaSourceHelper::TryGetControlInterface(
        std::shared_ptr<tavrin::media::IMediaSource>(
            std::make_shared<SourceWithControls>(std::make_shared<DecoratingSourceControl>(nullptr))),
        &video));
    EXPECT_FALSE(video);
}

}  // namespace
