// The in-band FEC flag read from Opus packets, against libopus itself: a packet read as carrying FEC for its
// predecessor gives other audio than concealment when the lost predecessor is decoded from it, and one read
// as carrying none gives concealment (but for libopus's own slips, rare).
#include "OpusInBandFec.h"

#include <gtest/gtest.h>
#include <opus/opus.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace tavrin {
namespace testbackend {
namespace {

struct EncoderDeleter {
    void operator()(OpusEncoder* encoder) const { opus_encoder_destroy(encoder); }
};
struct DecoderDeleter {
    void operator()(OpusDecoder* decoder) const { opus_decoder_destroy(decoder); }
};

// Speech-like sound, 48 kHz, interleaved: a voiced tone whose pitch glides between 120 and 240 Hz, in
// syllables of a quarter second with pauses, over a little noise. A steady tone would not do: the encoder's
// voice-activity detector takes it for background, and codes no FEC for it.
std::vector<int16_t> Signal(size_t frames, int channels, size_t from) {
    std::mt19937 noise(static_cast<uint32_t>(from));
    std::uniform_int_distribution<int> spread(-300, 300);
    std::vector<int16_t> samples(frames * static_cast<size_t>(channels));
    for (size_t frame = 0; frame < frames; ++frame) {
        const double t = static_cast<double>(from + frame) / 48000.0;
        const double pitch = 180.0 + 60.0 * std::sin(2.0 * M_PI * 0.7 * t);
        const double syllable = std::max(0.0, std::sin(2.0 * M_PI * 2.0 * t));
        double voiced = 0;
        for (int harmonic = 1; harmonic <= 8; ++harmonic) {
            voiced += std::sin(2.0 * M_PI * pitch * harmonic * t) / harmonic;
        }
        for (int channel = 0; channel < channels; ++channel) {
            samples[frame * static_cast<size_t>(channels) + static_cast<size_t>(channel)] =
                static_cast<int16_t>(6000.0 * syllable * voiced + spread(noise) * (channel + 1));
        }
    }
    return samples;
}

struct Case {
    const char* name;
    int application;
    int channels;
    int milliseconds;
    int bitRate;
    int fec;
    int lossPercent;
    // How many of the packets must carry FEC: a third or more (the syllables' pauses carry none), none, or any
    // number (only the agreement is checked).
    enum { kSome, kNone, kAny } carrying;
};

TEST(OpusInBandFecTest, TheFlagReadAgreesWithWhatLibopusDecodesFromThePacket) {
    const std::vector<Case> cases = {
        {"voice, 20 ms, mono", OPUS_APPLICATION_VOIP, 1, 20, 24000, 1, 20, Case::kSome},
        {"voice, 40 ms: two SILK frames", OPUS_APPLICATION_VOIP, 1, 40, 24000, 1, 20, Case::kSome},
        {"voice, 60 ms, stereo", OPUS_APPLICATION_VOIP, 2, 60, 24000, 1, 20, Case::kSome},
        {"voice, 20 ms, stereo, hybrid rate", OPUS_APPLICATION_VOIP, 2, 20, 40000, 1, 20, Case::kSome},
        {"voice without FEC", OPUS_APPLICATION_VOIP, 1, 20, 24000, 0, 20, Case::kNone},
        {"CELT only", OPUS_APPLICATION_RESTRICTED_LOWDELAY, 2, 20, 64000, 1, 20, Case::kNone},
        // The publisher's settings: mostly CELT at 5 % expected loss, hybrid (with FEC) at 10 %.
        {"audio, fullband, 5 %", OPUS_APPLICATION_AUDIO, 2, 20, 0, 1, 5, Case::kAny},
        {"audio, fullband, 10 %", OPUS_APPLICATION_AUDIO, 2, 20, 0, 1, 10, Case::kSome},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int error = 0;
        std::unique_ptr<OpusEncoder, EncoderDeleter> encoder(
            opus_encoder_create(48000, c.channels, c.application, &error));
        ASSERT_EQ(error, OPUS_OK);
        if (c.bitRate != 0) {
            opus_encoder_ctl(encoder.get(), OPUS_SET_BITRATE(c.bitRate));
        } else {
            opus_encoder_ctl(encoder.get(), OPUS_SET_BANDWIDTH(OPUS_BANDWIDTH_FULLBAND));
            opus_encoder_ctl(encoder.get(), OPUS_SET_COMPLEXITY(9));
        }
        opus_encoder_ctl(encoder.get(), OPUS_SET_INBAND_FEC(c.fec));
        opus_encoder_ctl(encoder.get(), OPUS_SET_PACKET_LOSS_PERC(c.lossPercent));
        // The decoder that receives every packet; before each, copies of its state conceal the packet as lost
        // or decode it from the next packet's FEC.
        std::unique_ptr<OpusDecoder, DecoderDeleter> receiving(opus_decoder_create(48000, c.channels, &error));
        ASSERT_EQ(error, OPUS_OK);
        const size_t stateSize = static_cast<size_t>(opus_decoder_get_size(c.channels));
        std::unique_ptr<OpusDecoder, decltype(&free)> concealing(static_cast<OpusDecoder*>(malloc(stateSize)), &free);
        std::unique_ptr<OpusDecoder, decltype(&free)> recovering(static_cast<OpusDecoder*>(malloc(stateSize)), &free);
        const int frame = 48 * c.milliseconds;
        std::vector<uint8_t> previous;
        std::vector<int16_t> concealed(static_cast<size_t>(frame * c.channels));
        std::vector<int16_t> recovered(concealed.size());
        size_t carrying = 0;
        size_t packets = 0;
        size_t otherwiseConcealed = 0;
        for (size_t index = 0; index < 100; ++index) {
            const auto input = Signal(static_cast<size_t>(frame), c.channels, index * static_cast<size_t>(frame));
            std::vector<uint8_t> packet(1500);
            const int size =
                opus_encode(encoder.get(), input.data(), frame, packet.data(), static_cast<opus_int32>(packet.size()));
            ASSERT_GT(size, 0);
            packet.resize(static_cast<size_t>(size));
            // From the sixth packet on: a new decoder conceals its first losses otherwise than it decodes them.
            if (index > 5) {
                memcpy(concealing.get(), receiving.get(), stateSize);
                memcpy(recovering.get(), receiving.get(), stateSize);
                ASSERT_EQ(opus_decode(concealing.get(), nullptr, 0, concealed.data(), frame, 0), frame);
                ASSERT_EQ(opus_decode(recovering.get(), packet.data(), size, recovered.data(), frame, 1), frame);
                const bool carries = OpusInBandFec::Carries(packet.data(), packet.size());
                if (carries) {
                    EXPECT_NE(concealed, recovered) << "packet " << index << ", TOC " << int{packet[0]};
                } else {
                    // Without FEC data libopus conceals the loss, on a path of its own that now and then
                    // gives slightly other samples than concealment without the packet.
                    otherwiseConcealed += concealed != recovered ? 1 : 0;
                }
                carrying += carries ? 1 : 0;
                ++packets;
            }
            if (!previous.empty()) {
                ASSERT_GT(opus_decode(receiving.get(), previous.data(), static_cast<opus_int32>(previous.size()),
                                      concealed.data(), frame, 0),
                          0);
            }
            previous = packet;
        }
        EXPECT_LE(otherwiseConcealed, packets / 50) << "packets read as carrying no FEC, decoded otherwise";
        if (c.carrying == Case::kSome) {
            EXPECT_GE(carrying, packets / 3) << carrying << " of " << packets;
        } else if (c.carrying == Case::kNone) {
            EXPECT_EQ(carrying, 0u);
        }
    }
}

TEST(OpusInBandFecTest, EmptyShortAndMalformedPacketsCarryNone) {
    struct Bytes {
        const char* name;
        std::vector<uint8_t> packet;
    };
    // 0x08: SILK, narrowband, 20 ms, mono, one frame; 0xFF as the first frame's byte sets every flag.
    const std::vector<Bytes> cases = {
        {"empty", {}},
        {"a TOC byte alone", {0x08}},
        {"two equal frames of odd total", {0x09, 0xFF}},
        {"a first frame longer than the packet", {0x0A, 0x05, 0xFF}},
        {"a two-byte length cut off", {0x0A, 0xFC}},
        {"no frame count", {0x0B}},
        {"zero frames", {0x0B, 0x00, 0xFF}},
        {"padding past the end", {0x0B, 0x41, 0xFF}},
        {"a first frame of zero bytes", {0x0A, 0x00, 0xFF}},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(OpusInBandFec::Carries(c.packet.data(), c.packet.size())) << c.name;
    }
    EXPECT_TRUE(OpusInBandFec::Carries(std::vector<uint8_t>{0x08, 0xFF}.data(), 2)) << "the flag, well framed";
    EXPECT_TRUE(OpusInBandFec::Carries(std::vector<uint8_t>{0x0A, 0x01, 0xFF, 0x00}.data(), 4)) << "code 2";
    EXPECT_TRUE(OpusInBandFec::Carries(std::vector<uint8_t>{0x0B, 0x82, 0x01, 0xFF, 0x00}.data(), 5)) << "code 3";
    EXPECT_FALSE(OpusInBandFec::Carries(std::vector<uint8_t>{0x08, 0xBF}.data(), 2)) << "the flag clear";
}

}  // namespace
}  // namespace testbackend
}  // namespace tavrin
