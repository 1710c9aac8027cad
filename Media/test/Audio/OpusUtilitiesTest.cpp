/*
 * Checks the stateless helpers that the other Opus parts build on: error texts, the identification
 * header, the step from a sample rate to the 48 kHz RTP clock, and what can be read from a packet
 * without decoding it. The packets are written by hand as a first byte plus filler, since these
 * queries need no valid audio behind it. A rate that Opus lacks is refused by an exception,
 * whereas an unreadable packet is answered by an empty optional.
 */
#include "OpusTestStreams.h"

#include "CommonTest/ExpectedDebugAssertions.h"

#include "Common/System/TavrinException.h"

#include <gtest/gtest.h>

#include <opus/opus.h>

#include <string>

namespace tavrin {
namespace media {
namespace audio {
namespace test {
namespace {

// The buffer itself is let go on return, so callers depend on the returned pointer to keep the
// bytes alive.
std::shared_ptr<const memory::DirectPointer> Packet(const memory::BufferFactory& factory,
                                                    const std::vector<uint8_t>& bytes) {
    return Bytes(factory, bytes.data(), bytes.size())->GetDirectPointer();
}

// Writes two digits for each byte, high half first, with single spaces between, so that a mismatch
// shows as readable text.
std::string Hex(const memory::Buffer& buffer) {
    std::string text;
    static const char* kDigits = "0123456789ABCDEF";
    const auto pointer = buffer.GetDirectPointer();
    for (size_t i = 0; i < pointer->GetLength(); ++i) {
        const uint8_t byte = pointer->GetPointer()[i];
        text += std::string(i == 0 ? "" : " ") + kDigits[byte >> 4] + kDigits[byte & 15];
    }
    return text;
}

TEST(OpusUtilitiesTest, TextsHeadersAndClockRatios) {
    const OpusParts parts;
    EXPECT_EQ(parts.utilities->FormatErrorCode(OPUS_INVALID_PACKET), "corrupted stream");
    EXPECT_EQ(parts.utilities->FormatErrorCode(0), "success");

    // The two headers differ in the channel count and the rate only. The rate is stored low byte
    // first: 48000 is BB80 in hex and appears as 80 BB, 16000 is 3E80 and appears as 80 3E.
    EXPECT_EQ(Hex(*parts.utilities->GenerateCodecHeader(48000, AudioChannels::kStereo)),
              "4F 70 75 73 48 65 61 64 01 02 00 00 80 BB 00 00 00 00 00");
    EXPECT_EQ(Hex(*parts.utilities->GenerateCodecHeader(16000, AudioChannels::kMono)),
              "4F 70 75 73 48 65 61 64 01 01 00 00 80 3E 00 00 00 00 00");

    // The multiplier is 48000 divided by the rate, so only rates that divide it evenly can have
    // one.
    const std::vector<std::pair<uint64_t, uint64_t>> multipliers = {
        {48000, 1}, {24000, 2}, {16000, 3}, {12000, 4}, {8000, 6}};
    for (const auto& [rate, multiplier] : multipliers) {
        EXPECT_EQ(parts.utilities->GetRtpTimeStampMultiplier(rate), multiplier) << rate;
    }
    try {
        parts.utilities->GetRtpTimeStampMultiplier(44100);
        // Reached when no exception came. FAIL records the failure and returns from the test, so
        // the handler below is not involved.
        FAIL() << "44100 Hz is no Opus rate";
    } catch (const system::TavrinException& exception) {
        EXPECT_NE(std::string(exception.what()).find("Opus does not support sample rate of 44100 Hz"),
                  std::string::npos);
    }
}

// The table-of-contents byte: configuration << 3 | stereo << 2 | frame-count code.
TEST(OpusUtilitiesTest, ReadsRateChannelsAndSamplesFromThePacket) {
    const OpusParts parts;
    const auto& utilities = *parts.utilities;
    struct Case {
        const char* name;
        std::vector<uint8_t> packet;
        std::optional<uint64_t> rate;
        std::optional<AudioChannels> channels;
        // The count depends on the rate asked for, not on the packet's own bandwidth: 20 ms are
        // 960 samples at 48 kHz and 320 at 16 kHz. Two frames of 60 ms add up to 120 ms, hence
        // 5760 and 1920.
        std::optional<uint64_t> samplesAt48k;
        std::optional<uint64_t> samplesAt16k;
    };
    const std::vector<Case> cases = {
        {"CELT fullband 20 ms", {31 << 3, 0, 0}, 48000, AudioChannels::kMono, 960, 320},
        {"CELT fullband 20 ms stereo", {31 << 3 | 4, 0, 0}, 48000, AudioChannels::kStereo, 960, 320},
        {"SILK narrowband 20 ms", {1 << 3, 0}, 8000, AudioChannels::kMono, 960, 320},
        {"SILK wideband 60 ms, two frames", {11 << 3 | 1, 0, 0}, 16000, AudioChannels::kMono, 5760, 1920},
        {"hybrid superwideband 10 ms", {12 << 3, 0}, 24000, AudioChannels::kMono, 480, 160},
        {"CELT superwideband 2.5 ms", {24 << 3, 0}, 24000, AudioChannels::kMono, 120, 40},
        {"frame code 3 without its count byte", {31 << 3 | 3}, 48000, AudioChannels::kMono, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto packet = Packet(*parts.bufferFactory, c.packet);
        // Rate and channels come from the first byte alone, so they are still known in the last
        // case, where the sample count is not.
        EXPECT_EQ(utilities.TryGetSampleRateFromEncodedPacket(packet), c.rate);
        EXPECT_EQ(utilities.TryGetChannelsFromEncodedPacket(packet), c.channels);
        // Created for all cases, but the reports are counted only where the sample count is
        // unreadable.
        const tavrin::test::ExpectedDebugAssertions reports;
        EXPECT_EQ(utilities.TryGetNumberOfSamplesFromEncodedPacket(packet, 48000), c.samplesAt48k);
        EXPECT_EQ(utilities.TryGetNumberOfSamplesFromEncodedPacket(packet, 16000), c.samplesAt16k);
        if (!c.samplesAt48k.has_value()) {
            // One report for each of the two queries above, at 48 kHz and at 16 kHz.
            EXPECT_EQ(
                reports.CountContaining("Unable to retrieve #samples from Opus packet. Error code [corrupted stream]"),
                2u);
        }
    }
}

// A packet without bytes has no table-of-contents byte to read: every query answers empty.
TEST(OpusUtilitiesTest, AnEmptyPacketTellsNothing) {
    const OpusParts parts;
    // Bytes makes a buffer of size 0 here, so the queries get a valid pointer object whose length
    // is 0, not a null one.
    const auto empty = Packet(*parts.bufferFactory, {});
    // Keeps assertions raised by these queries as expected ones; their number is left open, and
    // only the empty answers are fixed.
    const tavrin::test::ExpectedDebugAssertions reports;
    EXPECT_EQ(parts.utilities->TryGetSampleRateFromEncodedPacket(empty), std::nullopt);
    EXPECT_EQ(parts.utilities->TryGetChannelsFromEncodedPacket(empty), std::nullopt);
    EXPECT_EQ(parts.utilities->TryGetNumberOfSamplesFromEncodedPacket(empty, 48000), std::nullopt);
}

}  // namespace
}  // namespace test
}  // namespace audio
}  // namespace media
}  // namespace tavrin
