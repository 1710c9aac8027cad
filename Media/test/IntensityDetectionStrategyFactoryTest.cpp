/*
 * Checks that separate requests give separate strategy factories, that separate Create calls give
 * separate strategies, and that these strategies share the one buffer factory passed in at the
 * start.
 */
#include "Media/IntensityDetectionStrategyFactory.h"

#include "Common/Memory/BufferFactory.h"
#include "Media/Audio/AudioIntensityDetectionStrategy.h"

#include <gtest/gtest.h>

#include <memory>

namespace tavrin {
namespace media {
namespace {

TEST(IntensityDetectionStrategyFactoryTest, HandsOutANewAudioStrategyFactoryAtEachRequestOverItsBufferFactory) {
    const auto bufferFactory = std::make_shared<const memory::BufferFactory>();
    const IntensityDetectionStrategyFactory factory(bufferFactory);

    const auto first = factory.CreateAudioIntensityDetectionStrategyFactory();
    const auto second = factory.CreateAudioIntensityDetectionStrategyFactory();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);

    const auto one = first->Create();
    const auto other = first->Create();
    EXPECT_NE(one, other) << "every Create makes a new strategy";
    // Takes strategies from both factories, so the sharing is checked across them. The cast yields
    // null for another strategy type, and the assertion stops the test before that pointer is
    // used.
    for (const auto& strategy : {one, other, second->Create()}) {
        const auto audio = std::dynamic_pointer_cast<const audio::AudioIntensityDetectionStrategy>(strategy);
        ASSERT_NE(audio, nullptr);
        EXPECT_EQ(audio->GetBufferFactory(), bufferFactory);
    }
}

}  // namespace
}  // namespace media
}  // namespace tavrin
