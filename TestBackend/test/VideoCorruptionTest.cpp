// The backend's video corruption: which bytes of a packet it alters, which packets it leaves, the same
// packets for the same seed, and its settings as the program reads them.
#include "VideoCorruption.h"

#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "CommonTest/FragmentedBytes.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Rtp/RtpPayloadInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrin {
namespace testbackend {
namespace {

// The three sizes fix the layout that the tests count on: 12 + 8 = 20 bytes stand before the
// payload and 10 after it, so a 200-byte packet has payload at indexes 20 to 189.
constexpr uint32_t kCorruptionHeader = 12;
constexpr uint32_t kCorruptionExtension = 8;
constexpr uint32_t kCorruptionFooter = 10;

// The size must be at least 16, because the bytes are split at that index to make the two
// fragments. The sizes and the RTP info stay the same whatever the media type, so a test can vary
// the type alone.
std::shared_ptr<pipeline::Payload> CorruptionPacket(size_t size, uint16_t sequenceNumber,
                                                    pipeline::MediaType type = pipeline::MediaType::kRtp) {
    std::vector<uint8_t> bytes(size);
    for (size_t index = 0; index < size; ++index) {
        // The step of 7 makes neighbouring bytes differ, and the sequence number shifts the whole
        // pattern, so a moved or swapped byte shows up; values wrap at 256.
        bytes[index] = static_cast<uint8_t>(index * 7 + sequenceNumber);
    }
    pipeline::rtp::RtpPayloadInfo info;
    info.type = 96;
    info.headerSize = kCorruptionHeader;
    info.extensionHeaderSize = kCorruptionExtension;
    info.footerSize = kCorruptionFooter;
    pipeline::PayloadBuilder builder;
    // Two fragments, as packets that crossed a reassembly arrive.
    builder
        .WithMediaData(tavrin::crypto::test::MakeFragmented({std::vector<uint8_t>(bytes.begin(), bytes.begin() + 16),
                                                             std::vector<uint8_t>(bytes.begin() + 16, bytes.end())}))
        .WithMediaType(type)
        .WithSequenceNumber(sequenceNumber)
        .WithPayloadIdentifier(pipeline::PayloadIdentifier(0x01020304))
        .WithPayloadInfo(pipeline::PayloadInfo(info, type));
    return builder.BuildPayloadWithMoving();
}

// Copies the fragments into one run of bytes, so that tests can compare by index wherever the
// fragments meet.
std::vector<uint8_t> BytesOf(const pipeline::Payload& packet) {
    const memory::Buffer2View<const uint8_t*> view(packet.GetBuffer2());
    std::vector<uint8_t> bytes(view.GetSize());
    memory::Buffer2ViewAccessor::ReadBytes(view, bytes.data(), 0, bytes.size());
    return bytes;
}

TEST(VideoCorruptionTest, AltersEveryFourthPayloadBytePastTheKeptOnesAndKeepsTheRest) {
    VideoCorruption corruption;
    // A rate of 1 leaves nothing to the draw: a packet that can be altered is altered.
    corruption.Set({1.0f, 1});
    const auto packet = CorruptionPacket(200, 5);
    const std::vector<uint8_t> before = BytesOf(*packet);
    const auto altered = corruption.Apply(packet);
    // Apply hands back the same pointer for a packet it leaves alone, so a different pointer is
    // the sign of an altered copy.
    ASSERT_NE(altered, packet);
    const std::vector<uint8_t> after = BytesOf(*altered);
    ASSERT_EQ(after.size(), before.size());
    const size_t from = kCorruptionHeader + kCorruptionExtension + VideoCorruption::kKeptPayloadBytes;
    for (size_t index = 0; index < before.size(); ++index) {
        // The footer is outside the range: with 200 bytes the last index that may change is 189,
        // and only from, from + 4, from + 8 and so on are inverted.
        const bool inverted = index >= from && index < before.size() - kCorruptionFooter && (index - from) % 4 == 0;
        // The operator ~ widens the byte to int, so the cast is needed to compare bytes: for 0x05
        // it gives -6, which the cast turns into 0xFA.
        EXPECT_EQ(after[index], inverted ? static_cast<uint8_t>(~before[index]) : before[index]) << "byte " << index;
    }
    EXPECT_EQ(BytesOf(*packet), before) << "the publisher's packet itself stays as it was";
    EXPECT_EQ(altered->GetSequenceNumber(), 5u);
    EXPECT_EQ(altered->GetPayloadIdentifier(), packet->GetPayloadIdentifier());
    EXPECT_EQ(altered->GetPayloadInfo().GetRtpInfo().headerSize, kCorruptionHeader);
    EXPECT_EQ(corruption.GetAlteredPackets(), 1u);
}

TEST(VideoCorruptionTest, PacketsItCannotOrNeedNotAlterGoOnAsTheyAre) {
    VideoCorruption corruption;
    const auto packet = CorruptionPacket(200, 1);
    EXPECT_EQ(corruption.Apply(packet), packet) << "off until set";
    corruption.Set({0.0f, 1});
    EXPECT_EQ(corruption.Apply(packet), packet);
    corruption.Set({1.0f, 1});
    const size_t kept = kCorruptionHeader + kCorruptionExtension + VideoCorruption::kKeptPayloadBytes;
    // The size puts the start of the footer exactly at the first byte that could be altered, so
    // the range is empty even at rate 1.
    const auto shortPacket = CorruptionPacket(kept + kCorruptionFooter, 2);
    EXPECT_EQ(corruption.Apply(shortPacket), shortPacket) << "nothing past the kept bytes";
    // As long as the packet of the first test, which is altered at the same settings, so only the
    // media type can be what holds it back.
    const auto notRtp = CorruptionPacket(200, 3, pipeline::MediaType::kRtcp);
    EXPECT_EQ(corruption.Apply(notRtp), notRtp);
    EXPECT_EQ(corruption.GetAlteredPackets(), 0u);
}

TEST(VideoCorruptionTest, TheSameSeedAltersTheSamePacketsAtAboutTheRate) {
    // Each call starts a new VideoCorruption, so a run depends on the seed alone and not on draws
    // made by an earlier run.
    const auto draws = [](uint32_t seed) {
        VideoCorruption corruption;
        corruption.Set({0.2f, seed});
        std::vector<bool> altered;
        for (uint16_t index = 0; index < 1000; ++index) {
            const auto packet = CorruptionPacket(100, index);
            altered.push_back(corruption.Apply(packet) != packet);
        }
        return altered;
    };
    const std::vector<bool> first = draws(7);
    EXPECT_EQ(draws(7), first);
    EXPECT_NE(draws(8), first);
    const auto count = std::count(first.begin(), first.end(), true);
    // A rate of 0.2 over 1000 packets gives about 200 altered ones, and the bounds leave 50 on
    // either side. The seed is fixed, so the count does not vary from run to run.
    EXPECT_GT(count, 150);
    EXPECT_LT(count, 250);
}

TEST(VideoCorruptionTest, SettingsAreReadAsTheProgramTakesThem) {
    struct Case {
        std::string text;
        bool read;
    };
    // Both ends of each range are tried: rates 0 and 1 are read, and 4294967295 is the largest
    // 32-bit seed while 4294967296 is one too many. A missing, extra, negative or non-numeric
    // field is refused.
    const Case cases[] = {
        {"0.2 7", true}, {"1 0", true},      {"0 4294967295", true}, {"1.5 1", false},  {"-0.1 1", false},
        {"0.2", false},  {"0.2 7 9", false}, {"x 1", false},         {"0.2 -1", false}, {"0.2 4294967296", false}};
    for (const auto& c : cases) {
        VideoCorruption::Settings settings;
        std::string error;
        EXPECT_EQ(VideoCorruption::TryParse(c.text, &settings, &error), c.read) << c.text;
        // The error text is filled exactly when parsing fails; both variables are new in each
        // round, so no message carries over from an earlier case.
        EXPECT_EQ(error.empty(), c.read) << c.text;
    }
    VideoCorruption::Settings settings;
    std::string error;
    ASSERT_TRUE(VideoCorruption::TryParse("0.25 9", &settings, &error));
    EXPECT_EQ(VideoCorruption::Describe(settings), "rate=0.25 seed=9");
    VideoCorruption corruption;
    // Set checks the rate itself, so settings that did not come through TryParse are held to the
    // same range.
    EXPECT_THROW(corruption.Set({1.5f, 1}), std::invalid_argument);
}

}  // namespace
}  // namespace testbackend
}  // namespace tavrin
