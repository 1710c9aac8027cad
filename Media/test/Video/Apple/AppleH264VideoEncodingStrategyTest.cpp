#include "Platform/Apple/BlockBuffer.h"
#include "Platform/Apple/SampleBuffer.h"
#include "Platform/Apple/VideoFormatDescription.h"
#include "Video/Apple/AppleH264VideoEncodingStrategy.h"

#include "CommonTest/ExpectedDebugAssertions.h"

#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace apple {
namespace {

namespace platform = ::tavrin::media::platform::apple;
using Bytes = std::vector<uint8_t>;

const Bytes kSps{0x67, 0x42, 0xC0, 0x1F, 0xDA, 0x01};
const Bytes kPps{0x68, 0xCE, 0x3C, 0x80};

std::shared_ptr<const platform::VideoFormatDescription> Description() {
    const uint8_t* sets[] = {kSps.data(), kPps.data()};
    const size_t sizes[] = {kSps.size(), kPps.size()};
    std::shared_ptr<const platform::VideoFormatDescription> description;
    EXPECT_EQ(platform::VideoFormatDescription::CreateFromH264ParameterSets(sets, sizes, 2, 4, &description),
              platform::kNoError);
    return description;
}

Bytes ToBytes(const memory::Buffer& buffer) {
    const auto* data = static_cast<const uint8_t*>(buffer.GetDirectPointer()->GetPointer());
    return Bytes(data, data + buffer.GetSize());
}

class AppleH264VideoEncodingStrategyTest : public ::testing::Test {
protected:
    std::vector<Bytes> NalUnitsOf(std::vector<Bytes> regions) const {
        const platform::SampleBuffer sample(std::make_shared<platform::BlockBuffer>(std::move(regions)), nullptr);
        std::vector<Bytes> units;
        for (const auto& buffer : encoder_->GetNalUnitsFromSampleBuffer(&sample)) {
            units.push_back(ToBytes(*buffer));
        }
        return units;
    }

    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<AppleH264VideoEncodingStrategy> encoder_ =
        std::make_shared<AppleH264VideoEncodingStrategy>(bufferFactory_, nullptr, nullptr, nullptr, nullptr);
};

TEST_F(AppleH264VideoEncodingStrategyTest, SplitsLengthPrefixedSamplesIntoNalUnits) {
    struct Case {
        const char* name;
        std::vector<Bytes> regions;
        std::vector<Bytes> units;
        const char* fault;  // text of the reported fault, or null
    };
    const Case cases[] = {
        {"two records", {{0, 0, 0, 2, 0x65, 0x88, 0, 0, 0, 1, 0x06}}, {{0x65, 0x88}, {0x06}}, nullptr},
        {"single record", {{0, 0, 0, 3, 0x41, 0x9A, 0x02}}, {{0x41, 0x9A, 0x02}}, nullptr},
        {"zero-length record then one more", {{0, 0, 0, 0, 0, 0, 0, 1, 0x06}}, {{}, {0x06}}, nullptr},
        {"records in separate regions",
         {{0, 0, 0, 1, 0x65}, {0, 0, 0, 2, 0x41, 0x9A}},
         {{0x65}, {0x41, 0x9A}},
         nullptr},
        {"exactly four bytes left",
         {{0, 0, 0, 1, 0x65, 0, 0, 0, 1}},
         {{0x65}},
         "CoreMedia encoded buffer size too small for AVCC: [4]"},
        {"a lone length field", {{0, 0, 0, 1}}, {}, "CoreMedia encoded buffer size too small for AVCC: [4]"},
        {"record split across regions",
         {{0, 0, 0, 1, 0x65, 0, 0, 0, 3, 0x41}, {0x9A, 0x02}},
         {{0x65}},
         "runs past its [1] bytes"},
        {"length beyond the data", {{0, 0, 0, 0x10, 0x65, 0x88}}, {}, "runs past its [2] bytes"},
        {"empty data", {}, {}, "CMBlockBufferGetDataPointer failed for offset [0], status code [The operation"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ExpectedDebugAssertions checks;
        EXPECT_EQ(NalUnitsOf(c.regions), c.units);
        if (c.fault == nullptr) {
            EXPECT_EQ(checks.Count(), 0u);
        } else {
            EXPECT_EQ(checks.Count(), 1u);
            EXPECT_EQ(checks.CountContaining(c.fault), 1u);
        }
    }
}

TEST_F(AppleH264VideoEncodingStrategyTest, CopiesNalUnitsOutOfTheSample) {
    auto block = std::make_shared<platform::BlockBuffer>(std::vector<Bytes>{{0, 0, 0, 2, 0x65, 0x88}});
    std::vector<std::shared_ptr<memory::Buffer>> units;
    {
        const platform::SampleBuffer sample(block, nullptr);
        units = encoder_->GetNalUnitsFromSampleBuffer(&sample);
    }
    block.reset();
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(ToBytes(*units[0]), (Bytes{0x65, 0x88}));
    EXPECT_EQ(units[0]->GetCapacity(), bufferFactory_->CalculateBufferCapacity(2));
}

TEST_F(AppleH264VideoEncodingStrategyTest, ReadsParameterSetsFromTheFormatDescription) {
    const platform::SampleBuffer sample(nullptr, Description());
    {
        test::ExpectedDebugAssertions checks;
        const auto sps = encoder_->TryGetParameterSetAtIndexFromSampleBuffer(&sample, 0);
        const auto pps = encoder_->TryGetParameterSetAtIndexFromSampleBuffer(&sample, 1);
        ASSERT_TRUE(sps && pps);
        EXPECT_EQ(ToBytes(**sps), kSps);
        EXPECT_EQ(ToBytes(**pps), kPps);
        EXPECT_EQ(checks.Count(), 0u);
    }
    {
        test::ExpectedDebugAssertions checks;
        EXPECT_FALSE(encoder_->TryGetParameterSetAtIndexFromSampleBuffer(&sample, 2));
        EXPECT_EQ(
            checks.CountContaining("Failed to get Parameter Set at index [2], status [The operation couldn\u2019t "
                                   "be completed. (OSStatus error -12710.)]"),
            1u);
    }
}

TEST_F(AppleH264VideoEncodingStrategyTest, SamplesWithoutDataOrFormatAreReported) {
    const platform::SampleBuffer sample(nullptr, nullptr);
    test::ExpectedDebugAssertions checks;
    EXPECT_TRUE(encoder_->GetNalUnitsFromSampleBuffer(&sample).empty());
    EXPECT_FALSE(encoder_->TryGetParameterSetAtIndexFromSampleBuffer(&sample, 0));
    EXPECT_EQ(checks.CountContaining("CMSampleBufferGetDataBuffer() returned null"), 1u);
    EXPECT_EQ(checks.CountContaining(
                  "CMSampleBufferGetFormatDescription() returned null in TryGetParameterSetAtIndexFromSampleBuffer()"),
              1u);
}

}  // namespace
}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
