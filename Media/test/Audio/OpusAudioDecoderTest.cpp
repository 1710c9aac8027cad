/*
 * Checks an Opus decoder filter by encoding a 440 Hz tone, then dropping, repeating, damaging or
 * re-stamping packets and examining the PCM that comes out. The decoder keeps an RTP time line:
 * each packet is compared with the next expected time stamp, a gap before it is filled first, and
 * a packet behind it is dropped. That state and the codec's own history carry over from packet to
 * packet, so the order of calls matters and independent cases use a new decoder. Helpers turn the
 * outputs and the decoder's state into strings, so that a whole time line can be compared at once.
 */
#include "OpusTestStreams.h"

#include "CommonTest/ExpectedDebugAssertions.h"
#include "MediaTest/CountedDrops.h"
#include "PipelineTest/TestPayloads.h"

#include "Common/System/TavrinException.h"
#include "Pipeline/Control/ControlPayloadInfo.h"

#include <gtest/gtest.h>

#include <cstring>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

namespace tavrin {
namespace media {
namespace audio {
namespace test {
namespace {

// The printed text is how these tests see the decoder's state, such as the RTP time stamp it
// expects next.
std::string Printed(const pipeline::ISharedPayloadFilter& filter) {
    std::ostringstream stream;
    filter.Print(&stream);
    return stream.str();
}

// Opus packets of the 440 Hz tone from our encoder, re-stamped: packet i at RTP first + 960 i and
// media time 20 ms x i.
Payloads OpusTone(const OpusParts& parts, AudioChannels channels, size_t frames, uint64_t first = 0,
                  unsigned long lossPercent = 5) {
    const auto encoder = parts.Encoder();
    // The expected loss makes the encoder spend bits on in-band FEC data; at 0 it adds none, and a
    // lost frame can then only be concealed.
    encoder->SetPacketLossPercent(lossPercent);
    Payloads packets;
    for (const auto& packet : Filter(*encoder, ToneFrames(parts, channels, 48000, frames))) {
        pipeline::PayloadBuilder builder(packet);
        // The offset goes into the RTP time stamp alone. With first = 96000, packet 1 gets RTP
        // 96960 but media time 960 * 1000 / 48 = 20000 us.
        packets.push_back(
            builder.WithRtpTimeStamp(first + packet->GetRtpTimeStamp())
                .WithTimeStamp(Payload::TimeStamp(static_cast<int64_t>(packet->GetRtpTimeStamp()) * 1000 / 48))
                .BuildPayload());
    }
    return packets;
}

// Moves a packet to another place on the time line while its encoded data stays the same. Both
// clocks follow the RTP value, so 3840 gives 80000 us; a value that is no whole number of
// microseconds is rounded down.
std::shared_ptr<Payload> Restamped(const std::shared_ptr<Payload>& packet, uint64_t rtp) {
    pipeline::PayloadBuilder builder(packet);
    return builder.WithRtpTimeStamp(rtp)
        .WithTimeStamp(Payload::TimeStamp(static_cast<int64_t>(rtp) * 1000 / 48))
        .BuildPayload();
}

// Exact zeros mark inserted silence, as opposed to decoded or concealed audio. A payload without
// samples also counts as all zero.
bool AllZero(const Payload& payload) {
    for (int16_t sample : Samples(payload)) {
        if (sample != 0) {
            return false;
        }
    }
    return true;
}

// "<rtp>:<samples>" per output, with "z" for silence written as zeros.
std::string Describe(const Payloads& outputs) {
    std::string text;
    for (const auto& output : outputs) {
        text += (text.empty() ? "" : " ") + std::to_string(output->GetRtpTimeStamp()) + ":" +
                std::to_string(output->GetPayloadInfo().GetAudioInfo().samples) + (AllZero(*output) ? "z" : "");
    }
    return text;
}

// The output protocol is checked in the constructor, so a wrong one fails before any packet
// arrives.
TEST(OpusAudioDecoderTest, OnlyDecodesToSixteenBitPcm) {
    const OpusParts parts;
    EXPECT_THROW(
        std::make_shared<OpusAudioDecoder>(
            OpusUtilities::kWebRtcOpusMaxEncodeFrameSize, MediaProtocol::kPcmFloat, parts.bufferFactory, nullptr,
            parts.utilities, std::make_shared<SilenceAudioSignalGeneratorFactory>(parts.bufferFactory), parts.logger),
        system::TavrinException);
}

TEST(OpusAudioDecoderTest, DecodesTheFirstPacketAndPassesOtherMedia) {
    const OpusParts parts;
    const auto decoder = parts.Decoder();
    const auto video = pipeline::test::MakeVideo(3);
    const auto play = pipeline::test::MakeControl(4);
    // Both must come out as the same objects, and neither may start the time line: the printed
    // state still shows no decoder and an expected time stamp of 0.
    const auto passed = Filter(*decoder, {video, play});
    ASSERT_EQ(passed.size(), 2u);
    EXPECT_EQ(passed[0], video);
    EXPECT_EQ(passed[1], play);
    EXPECT_EQ(Printed(*decoder),
              "OpusAudioDecoder[CurrentDecoderSampleRate=N/A, CurrentDecoderAudioChannels=N/A, "
              "NextRtpTimeStampExpectedToBeReceived=0, RtpTimeStampMultiplier=N/A, lastOutputRtpTimeStamp=N/A]");

    const auto packets = OpusTone(parts, AudioChannels::kStereo, 2, 96000);
    // The first packet starts the time line wherever it lies, so 96000 is not taken for a gap
    // after 0. After it the decoder expects 96960, which puts the repeated packet in the past.
    const auto outputs = Filter(*decoder, {packets[0], packets[0]});
    ASSERT_EQ(outputs.size(), 1u) << "a repeated time stamp lies behind the time line";
    const auto& pcm = *outputs[0];
    EXPECT_EQ(pcm.GetMediaType(), MediaType::kAudio);
    EXPECT_EQ(pcm.GetMediaProtocol(), MediaProtocol::kPcm);
    // The decoder numbers its outputs itself, starting at 0.
    EXPECT_EQ(pcm.GetSequenceNumber(), 0u);
    EXPECT_EQ(pcm.GetRtpTimeStamp(), 96000u);
    EXPECT_EQ(pcm.GetTimeStamp(), packets[0]->GetTimeStamp());
    EXPECT_EQ(pcm.GetDuration(), std::chrono::microseconds(20000));
    // 960 samples of two channels and two bytes each are 3840 bytes.
    EXPECT_EQ(pcm.GetMediaData()->GetSize(), 3840u);
    EXPECT_EQ(pcm.GetPayloadInfo().GetAudioInfo().samples, 960u);
    EXPECT_EQ(pcm.GetPayloadInfo().GetAudioInfo().channels, AudioChannels::kStereo);
    EXPECT_EQ(Printed(*decoder),
              "OpusAudioDecoder[CurrentDecoderSampleRate=48000Hz, CurrentDecoderAudioChannels=kStereo, "
              "NextRtpTimeStampExpectedToBeReceived=96960, RtpTimeStampMultiplier=1, lastOutputRtpTimeStamp=96000]");
}

// Each row: the RTP time stamps at which packets of a 440 Hz stream arrive (the packet sent for that
// time), and what comes out.
TEST(OpusAudioDecoderTest, FillsGapsWithSilenceConcealmentAndForwardErrorCorrection) {
    struct Case {
        const char* name;
        std::vector<uint64_t> arrivals;
        std::string outputs;
        size_t reports;
    };
    // A gap is split into whole frames counted back from the packet that ends it, and what is left
    // over comes first as silence. For arrival 3960 after an end of 960 the gap is 3000 samples:
    // 120 of silence, then two concealed frames of 960 and one from the packet's FEC data.
    const std::vector<Case> cases = {
        {"no loss", {0, 960, 1920}, "0:960 960:960 1920:960", 0},
        {"one frame lost: FEC alone", {0, 1920}, "0:960 960:960 1920:960", 0},
        {"three frames lost: two concealed, one from FEC", {0, 3840}, "0:960 960:960 1920:960 2880:960 3840:960", 0},
        {"a gap of three frames and 120 samples: silence first",
         {0, 960 + 3000},
         "0:960 960:120z 1080:960 2040:960 3000:960 3960:960",
         0},
        {"less than a frame: silence only", {0, 960 + 480}, "0:960 960:480z 1440:960", 0},
        {"late and repeated packets are dropped", {0, 960, 960, 0, 1920}, "0:960 960:960 1920:960", 0},
        // 3 samples make no whole microsecond: the gap cannot be filled, the packet is dropped and
        // the next one starts the time line afresh.
        {"an unfillable remainder drops the packet and resets",
         {0, 960 + 963, 960 + 963 + 960},
         "0:960 960:960 2883:960",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OpusParts parts;
        const auto decoder = parts.Decoder();
        const auto tone = OpusTone(parts, AudioChannels::kMono, 8);
        Payloads arrivals;
        for (uint64_t rtp : c.arrivals) {
            // Picks the packet encoded for that time, so 3960 / 960 gives packet 4 and its FEC
            // data describes the frame just before it. The bound keeps later time stamps inside
            // the eight packets.
            arrivals.push_back(Restamped(tone[std::min<size_t>(rtp / 960, tone.size() - 1)], rtp));
        }
        // Created before the packets are filtered, so that reports made while decoding are
        // counted.
        const tavrin::test::CountedDrops reports;
        const auto outputs = Filter(*decoder, arrivals);
        EXPECT_EQ(Describe(outputs), c.outputs);
        EXPECT_EQ(reports.Count(), c.reports);
        // One time line: consecutive sequence numbers, media time following RTP time.
        for (size_t i = 0; i < outputs.size(); ++i) {
            // The numbering counts outputs, not packets, and goes on across a reset: the output at
            // 2883 still has number 2.
            EXPECT_EQ(outputs[i]->GetSequenceNumber(), i);
            // Filled frames must follow the same clock as decoded ones. At 2883 the division gives
            // 60062, with the half microsecond cut off.
            EXPECT_EQ(outputs[i]->GetTimeStamp().count(),
                      static_cast<int64_t>(outputs[i]->GetRtpTimeStamp()) * 1000 / 48)
                << i;
            const auto samples = outputs[i]->GetPayloadInfo().GetAudioInfo().samples;
            EXPECT_EQ(outputs[i]->GetDuration().count(), static_cast<int64_t>(samples * 1000 / 48)) << i;
        }
    }
}

TEST(OpusAudioDecoderTest, GapsUpToThirtySecondsAreFilled) {
    struct Case {
        const char* name;
        uint64_t gapSamples;
        size_t outputs;
    };
    // 30 s are 1500 frames: 1499 concealed, one from FEC, then the packet itself.
    const std::vector<Case> cases = {{"exactly 30 s", 30 * 48000, 1 + 1500 + 1},
                                     {"one frame more", 30 * 48000 + 960, 1}};
    // The first packet ends at 960 and the second starts gapSamples later. When the gap is too
    // large the second packet is dropped without any filling, and the third starts a new time
    // line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OpusParts parts;
        const auto decoder = parts.Decoder();
        const auto tone = OpusTone(parts, AudioChannels::kMono, 3);
        const tavrin::test::CountedDrops drops;
        const auto outputs = Filter(
            *decoder, {tone[0], Restamped(tone[1], 960 + c.gapSamples), Restamped(tone[2], 960 + c.gapSamples + 960)});
        // The table counts what the first two packets yield; the added one is the third packet,
        // which decodes in both rows.
        EXPECT_EQ(outputs.size(), c.outputs + 1);
        EXPECT_EQ(drops.Of("opus-gap-too-large"), c.outputs == 1 ? 1u : 0u);
        // Measured from the old end, the third packet would lie even further away than the refused
        // one, so its arrival here shows that the drop reset the time line.
        EXPECT_EQ(outputs.back()->GetRtpTimeStamp(), 960 + c.gapSamples + 960);
    }
}

// Concealment and FEC keep the tone going through losses: the output has every sample of the
// stream on one time line, and 440 Hz dominates every 100 ms of it.
TEST(OpusAudioDecoderTest, LossPatternsKeepTheTone) {
    struct Case {
        const char* name;
        std::set<size_t> lost;
    };
    // A single loss is covered by the next packet's FEC data. In a burst that data reaches only
    // the last frame, so the 200 ms burst has nine concealed frames and one recovered. The last
    // packet is not lost in any row, since a gap is filled only when a later packet arrives.
    const std::vector<Case> cases = {
        {"every fifth packet", {5, 10, 15, 20, 25, 30, 35, 40}},
        {"bursts of three", {6, 7, 8, 20, 21, 22, 34, 35, 36}},
        {"a 200 ms burst", {10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OpusParts parts;
        const auto decoder = parts.Decoder();
        // Encoded for 20 percent loss, so that the packets carry FEC data.
        const auto tone = OpusTone(parts, AudioChannels::kMono, 48, 0, 20);
        Payloads arrivals;
        for (size_t i = 0; i < tone.size(); ++i) {
            if (c.lost.count(i) == 0) {
                arrivals.push_back(tone[i]);
            }
        }
        const auto outputs = Filter(*decoder, arrivals);
        uint64_t rtp = 0;
        for (const auto& output : outputs) {
            // Each output must start where the one before it ended, with neither hole nor overlap.
            // The loop stops at the first break, as the running sum would mean nothing after it.
            ASSERT_EQ(output->GetRtpTimeStamp(), rtp);
            rtp += output->GetPayloadInfo().GetAudioInfo().samples;
        }
        EXPECT_EQ(rtp, 48u * 960);
        const auto samples = Concatenate(outputs);
        // The first 100 ms are left out, as is the incomplete window at the end. The long burst
        // covers samples 9600 to 19199, so two of these windows consist of filled audio alone.
        for (size_t begin = 4800; begin + 4800 <= samples.size(); begin += 4800) {
            EXPECT_GT(ToneDominance(samples, begin, begin + 4800, 48000), 50.0) << "at sample " << begin;
        }
    }
}

// Sums the squared differences over the length that both have. Extra samples in the longer one are
// ignored, so callers must compare the sizes first.
double ErrorEnergy(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
    double energy = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        const double d = static_cast<double>(a[i]) - b[i];
        energy += d * d;
    }
    return energy;
}

// A lost frame recovered from the next packet's in-band FEC data is nearer the lossless decode than
// concealment alone (a stream coded for no loss carries no FEC data, so recovery falls back on it).
TEST(OpusAudioDecoderTest, ForwardErrorCorrectionBeatsConcealment) {
    // Index 0 holds the error with FEC data in the stream, index 1 the error without it.
    double errors[2] = {0, 0};
    const unsigned long lossPercents[2] = {20, 0};
    for (size_t k = 0; k < 2; ++k) {
        const OpusParts parts;
        const auto encoder = parts.Encoder();
        encoder->SetPacketLossPercent(lossPercents[k]);
        encoder->SetBitRate(32000);
        const auto packets = Filter(*encoder, ToneFrames(parts, AudioChannels::kMono, 16000, 40));
        // The reference is decoded from the same packets as the lossy run, so differences between
        // the two encodings do not enter the error. Each run has a decoder of its own, because the
        // codec's state depends on what it decoded before.
        const auto lossless = Concatenate(Filter(*parts.Decoder(), packets));
        Payloads arrivals;
        for (size_t i = 0; i < packets.size(); ++i) {
            // Drops packets 2, 6, 10 and so on up to 38. The losses stand alone and the packet
            // after each one arrives, so every lost frame could be recovered from FEC data.
            if (i % 4 != 2) {
                arrivals.push_back(packets[i]);
            }
        }
        const auto recovered = Concatenate(Filter(*parts.Decoder(), arrivals));
        // Packet 39 arrives, so the last gap is filled too and both runs have the same length.
        // Otherwise the error would cover only part of the audio.
        ASSERT_EQ(recovered.size(), lossless.size());
        errors[k] = ErrorEnergy(recovered, lossless);
    }
    // The factor of two leaves a margin, so a small chance difference does not pass for a gain.
    EXPECT_LT(errors[0] * 2, errors[1]) << "FEC error " << errors[0] << ", concealment error " << errors[1];
}

TEST(OpusAudioDecoderTest, APlcTriggerConcealsAtTheCurrentPoint) {
    const OpusParts parts;
    const auto decoder = parts.Decoder();
    const auto tone = OpusTone(parts, AudioChannels::kMono, 4);
    // Builds a control payload that asks for the given number of samples to be concealed. It has a
    // media time but sets no RTP time stamp, so the decoder must use its own position.
    const auto trigger = [](uint64_t samples) {
        pipeline::PayloadBuilder builder;
        return builder.WithMediaType(MediaType::kControl)
            .WithMediaProtocol(MediaProtocol::kTavrin)
            .WithTimeStamp(Payload::TimeStamp(777))
            .WithPayloadInfo(pipeline::PayloadInfo(
                pipeline::control::ControlPayloadInfo(pipeline::control::ControlPayloadType::kPLCTrigger, samples)))
            .BuildPayload();
    };
    {
        // Before any decoder exists nothing can be concealed.
        const tavrin::test::ExpectedDebugAssertions reports;
        // The trigger is consumed rather than passed on, unlike other control payloads. The
        // decoder is created by the first audio packet, so there is no history to continue from
        // and 0 samples are recovered.
        EXPECT_TRUE(Filter(*decoder, {trigger(960)}).empty());
        EXPECT_EQ(reports.CountContaining("Expected PLC to recover [960] samples, but instead got [0]"), 1u);
    }
    // Packet 0 ends at 960, the trigger adds 480 samples there, and the next packet at 1440 then
    // follows without a gap.
    auto outputs = Filter(*decoder, {tone[0], trigger(480), Restamped(tone[1], 1440)});
    EXPECT_EQ(Describe(outputs), "0:960 960:480 1440:960");
    // The media time comes from the trigger, while the RTP time stamp comes from the decoder's
    // time line.
    EXPECT_EQ(outputs[1]->GetTimeStamp(), Payload::TimeStamp(777));
    EXPECT_FALSE(AllZero(*outputs[1])) << "concealment continues the tone";
    // Later gaps are cut into frames of the trigger's size.
    outputs = Filter(*decoder, {Restamped(tone[2], 1440 + 960 + 960)});
    EXPECT_EQ(Describe(outputs), "2400:480 2880:480 3360:960");
    {
        // More than the longest frame would overrun the output: a trigger made from the peer's time
        // stamps, refused and counted.
        const tavrin::test::CountedDrops reports;
        // The limit of 5760 samples is 120 ms at 48 kHz. The refusal yields no output and must
        // leave the time line where it was.
        EXPECT_TRUE(Filter(*decoder, {trigger(100000)}).empty());
        EXPECT_EQ(reports.CountContaining("exceeds the longest frame of [5760]"), 1u);
        EXPECT_EQ(reports.Of("opus-frame-too-long"), 1u);
        EXPECT_EQ(reports.Count(), 1u);
    }
    // The last packet ended at 3360 + 960 = 4320. Had the refused trigger moved this value, the
    // next packet would count as late.
    EXPECT_NE(Printed(*decoder).find("NextRtpTimeStampExpectedToBeReceived=4320"), std::string::npos);
    EXPECT_EQ(Describe(Filter(*decoder, {Restamped(tone[3], 4320)})), "4320:960") << "the next packet decodes";
}

TEST(OpusAudioDecoderTest, AnEmptyPacketDecodesToNothing) {
    const OpusParts parts;
    const auto decoder = parts.Decoder();
    const auto tone = OpusTone(parts, AudioChannels::kMono, 2);
    // The empty packet has the RTP and media time of the second tone packet, whose place it takes
    // first.
    const auto empty = AudioPayload(MediaProtocol::kOpus, parts.bufferFactory->CreateBuffer(0, 0), AudioChannels::kMono,
                                    48000, 960, 960, 20000);
    const tavrin::test::CountedDrops reports;
    const auto outputs = Filter(*decoder, {tone[0], empty, tone[1]});
    // The empty packet does not advance the time line. If it did, the real packet at 960 would be
    // dropped as late.
    EXPECT_EQ(Describe(outputs), "0:960 960:960") << "the next packet decodes";
    EXPECT_EQ(reports.CountContaining("empty packet"), 1u);
    EXPECT_EQ(reports.Of("opus-empty-packet"), 1u);
}

// Packets that libopus refuses (RFC 6716 section 3.4): each one is counted and decodes to nothing,
// nothing asserts, and the next packet decodes in its place on the time line.
TEST(OpusAudioDecoderTest, UndecodablePacketsAreCountedAndTheNextOneDecodes) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // One header byte and 1300 bytes of frame data, 25 more than a single frame may hold.
    std::vector<uint8_t> oversized(1 + 1300, 0x55);
    oversized[0] = 0x00;
    const Case cases[] = {
        {"truncated: two frames of equal size in an odd length", {0x01, 0xaa}},
        {"garbage: an arbitrary frame count without its count byte", {0x03}},
        {"oversized: one frame longer than 1275 bytes", oversized},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OpusParts parts;
        const auto decoder = parts.Decoder();
        const auto tone = OpusTone(parts, AudioChannels::kMono, 2);
        auto buffer = parts.bufferFactory->CreateBuffer(c.bytes.size(), c.bytes.size());
        std::memcpy(buffer->GetDirectPointer()->GetPointer(), c.bytes.data(), c.bytes.size());
        // Layout, rate and time stamps match the stream, so the bytes alone cause the failure and
        // no new decoder is needed for a changed layout.
        const auto bad = AudioPayload(MediaProtocol::kOpus, buffer, AudioChannels::kMono, 48000, 960, 960, 20000);
        const tavrin::test::CountedDrops drops;
        const auto outputs = Filter(*decoder, {tone[0], bad, tone[1]});
        // Nothing is concealed in place of the bad packet: the good one at the same time stamp
        // fills its slot.
        EXPECT_EQ(Describe(outputs), "0:960 960:960");
        EXPECT_EQ(drops.Of("opus-undecodable-packet"), 1u);
        // The total is checked as well, so that one bad packet is not also counted under a second
        // reason.
        EXPECT_EQ(drops.Count(), 1u);
        EXPECT_EQ(drops.CountContaining("Opus Audio Decode Error. Error correction mode ["), 1u);
    }
}

TEST(OpusAudioDecoderTest, TheOverrideRateDecodesOnTheSameRtpClock) {
    const OpusParts parts;
    const auto decoder = parts.Decoder();
    const auto tone = OpusTone(parts, AudioChannels::kMono, 3);
    ::setenv("TAVRIN_AUDIO_PLAYBACK_SAMPLE_RATE_OVERRIDE", "16000", 1);
    // The decoder object already exists when the variable is set, so the rate must be read while
    // packets are filtered. The variable belongs to the whole process and is removed right after,
    // so that other tests do not see it.
    const auto outputs = Filter(*decoder, tone);
    ::unsetenv("TAVRIN_AUDIO_PLAYBACK_SAMPLE_RATE_OVERRIDE");
    // 20 ms at 16 kHz are 320 samples, yet the RTP time stamps still step by 960, because the RTP
    // clock stays at 48 kHz. Without scaling by 3, a gap would appear after each packet.
    EXPECT_EQ(Describe(outputs), "0:320 960:320 1920:320");
    EXPECT_EQ(outputs[0]->GetPayloadInfo().GetAudioInfo().sampleRate, 16000u);
    EXPECT_EQ(outputs[0]->GetMediaData()->GetSize(), 640u);
}

TEST(OpusAudioDecoderTest, ALayoutChangeMakesANewDecoder) {
    const OpusParts parts;
    const auto decoder = parts.Decoder();
    const auto mono = OpusTone(parts, AudioChannels::kMono, 1);
    const auto stereo = OpusTone(parts, AudioChannels::kStereo, 2);
    // The stereo packet comes straight after the mono one, at the expected time stamp. Exactly two
    // outputs show that changing decoders neither drops the packet nor inserts filling.
    const auto outputs = Filter(*decoder, {mono[0], Restamped(stereo[1], 960)});
    ASSERT_EQ(outputs.size(), 2u);
    EXPECT_EQ(outputs[1]->GetPayloadInfo().GetAudioInfo().channels, AudioChannels::kStereo);
    // Twice the bytes of a mono frame: 960 samples, two channels and two bytes each.
    EXPECT_EQ(outputs[1]->GetMediaData()->GetSize(), 3840u);
}

}  // namespace
}  // namespace test
}  // namespace audio
}  // namespace media
}  // namespace tavrin
