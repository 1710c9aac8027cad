/*
 * Tests how a media type is mapped to a new mute strategy, using doubles that carry a tag. A
 * request goes through MuteStrategyFactory to the Create of the entry listed for the type, and
 * TagOf then reads from the result which entry answered. The call counts show which entries were
 * asked.
 */
#include "Media/MuteStrategyFactory.h"

#include "Media/NullMuteStrategy.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace {

// DoMute hands its argument back untouched, since the tests look only at the tag.
class TaggedMuteStrategy final : public IMuteStrategy {
public:
    explicit TaggedMuteStrategy(std::string tag) : tag(std::move(tag)) {}
    std::shared_ptr<pipeline::Payload> DoMute(const std::shared_ptr<pipeline::Payload>& payload) const override {
        return payload;
    }
    const std::string tag;
};

// Makes a new strategy carrying its tag at every call and counts the calls.
class TaggedMuteStrategyFactory final : public MuteStrategyFactory::StrategyFactory {
public:
    explicit TaggedMuteStrategyFactory(std::string tag) : tag_(std::move(tag)) {}

    std::shared_ptr<IMuteStrategy> Create() const override {
        ++calls;
        return std::make_shared<TaggedMuteStrategy>(tag_);
    }

    // Mutable because Create is const. The tests keep their own pointer to the factory and read
    // the count through it after the requests.
    mutable int calls = 0;

private:
    const std::string tag_;
};

// The tag of the strategy, "null" for the null strategy.
std::string TagOf(const std::shared_ptr<IMuteStrategy>& strategy) {
    // An empty pointer fails both casts and ends as "empty", so a missing strategy is not mistaken
    // for the null strategy. "other" is a strategy of neither type.
    if (const auto tagged = std::dynamic_pointer_cast<TaggedMuteStrategy>(strategy)) {
        return tagged->tag;
    }
    if (std::dynamic_pointer_cast<NullMuteStrategy>(strategy)) {
        return "null";
    }
    return strategy ? "other" : "empty";
}

TEST(MuteStrategyFactoryTest, AnswersEachMediaTypeFromItsEntryAndWithTheNullStrategyWithoutOne) {
    const auto audio = std::make_shared<TaggedMuteStrategyFactory>("audio");
    const auto video = std::make_shared<TaggedMuteStrategyFactory>("video");
    const MuteStrategyFactory factory{{pipeline::MediaType::kAudio, audio}, {pipeline::MediaType::kVideo, video}};

    const struct {
        pipeline::MediaType mediaType;
        std::string expected;
    } cases[] = {
        {pipeline::MediaType::kAudio, "audio"},      {pipeline::MediaType::kVideo, "video"},
        {pipeline::MediaType::kApplication, "null"}, {pipeline::MediaType::kText, "null"},
        {pipeline::MediaType::kUndefined, "null"},   {pipeline::MediaType::kRtp, "null"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.mediaType);
        const auto first = factory.CreateMuteStrategy(testCase.mediaType);
        const auto second = factory.CreateMuteStrategy(testCase.mediaType);
        EXPECT_EQ(TagOf(first), testCase.expected);
        EXPECT_EQ(TagOf(second), testCase.expected);
        // Both pointers are still held here, so the second object cannot have reused the first
        // one's address. This covers the null strategy too.
        EXPECT_NE(first, second) << "every request gets a new strategy";
    }
    // Two requests for the type itself make 2. A higher count would mean that one of the four
    // unlisted types had reached this entry.
    EXPECT_EQ(audio->calls, 2);
    EXPECT_EQ(video->calls, 2);
}

TEST(MuteStrategyFactoryTest, AnEmptyTableAnswersNullAndATypeListedTwiceKeepsItsFirstEntry) {
    const MuteStrategyFactory empty{};
    EXPECT_EQ(TagOf(empty.CreateMuteStrategy(pipeline::MediaType::kAudio)), "null");
    EXPECT_EQ(TagOf(empty.CreateMuteStrategy(pipeline::MediaType::kVideo)), "null");

    const auto first = std::make_shared<TaggedMuteStrategyFactory>("first");
    const auto second = std::make_shared<TaggedMuteStrategyFactory>("second");
    // The duplicate is dropped without an error: one entry is left, and the order of the list
    // decides which.
    const MuteStrategyFactory twice{{pipeline::MediaType::kAudio, first}, {pipeline::MediaType::kAudio, second}};
    EXPECT_EQ(twice.GetStrategyFactories().size(), 1u);
    EXPECT_EQ(TagOf(twice.CreateMuteStrategy(pipeline::MediaType::kAudio)), "first");
    EXPECT_EQ(second->calls, 0);
}

}  // namespace
}  // namespace media
}  // namespace tavrin
