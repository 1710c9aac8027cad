// Our Opus against ffmpeg's: our packets in Ogg (muxed by libavformat) probed and decoded by ffmpeg,
// and libopus streams that ffmpeg wrote, demuxed by libavformat, decoded by ours.
#include "OpusTestStreams.h"

#include "CommonTest/ExternalProcess.h"
#include "CommonTest/ScratchDirectory.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <set>
#include <string>

namespace tavrin {
namespace media {
namespace audio {
namespace test {
namespace {

using tavrin::test::ExternalProcess;
using tavrin::test::ScratchDirectory;

// Writes Opus payloads (48 kHz clock) to an Ogg file with our identification header as extradata.
void WriteOgg(const std::string& path, const OpusParts& parts, const Payloads& packets, AudioChannels channels) {
    // The ASSERT macros return from this function only. A caller goes on after a failure here and
    // notices it when the file is probed.
    AVFormatContext* context = nullptr;
    ASSERT_GE(avformat_alloc_output_context2(&context, nullptr, "ogg", path.c_str()), 0);
    AVStream* stream = avformat_new_stream(context, nullptr);
    ASSERT_NE(stream, nullptr);
    // Packet stamps are given in this unit, which lets RTP ticks serve as pts without conversion.
    stream->time_base = AVRational{1, 48000};
    AVCodecParameters* parameters = stream->codecpar;
    parameters->codec_type = AVMEDIA_TYPE_AUDIO;
    parameters->codec_id = AV_CODEC_ID_OPUS;
    parameters->sample_rate = 48000;
    // Relies on the enumerator's value being the channel count.
    av_channel_layout_default(&parameters->ch_layout, static_cast<int>(channels));
    const auto header = parts.utilities->GenerateCodecHeader(48000, channels);
    // libavformat frees extradata along with the stream, so it has to come from the av_malloc
    // family. The zeroed padding behind the header is required by libavcodec and is not counted in
    // extradata_size.
    parameters->extradata = static_cast<uint8_t*>(av_mallocz(header->GetSize() + AV_INPUT_BUFFER_PADDING_SIZE));
    std::memcpy(parameters->extradata, header->GetDirectPointer()->GetPointer(), header->GetSize());
    parameters->extradata_size = static_cast<int>(header->GetSize());
    // The output is opened apart from the context and needs its own avio_closep below, since
    // freeing the context does not close it.
    ASSERT_GE(avio_open(&context->pb, path.c_str(), AVIO_FLAG_WRITE), 0);
    ASSERT_GE(avformat_write_header(context, nullptr), 0);
    AVPacket* packet = av_packet_alloc();
    for (const auto& payload : packets) {
        const auto bytes = payload->GetMediaData()->GetDirectPointer();
        // Allocates new data for each payload. The write call then takes over that reference and
        // leaves the packet blank, which is why one AVPacket serves the whole loop.
        ASSERT_GE(av_new_packet(packet, static_cast<int>(bytes->GetLength())), 0);
        std::memcpy(packet->data, bytes->GetPointer(), bytes->GetLength());
        packet->pts = packet->dts = static_cast<int64_t>(payload->GetRtpTimeStamp());
        // Brings the sample count onto the 48 kHz clock: 320 samples at 16 kHz become 320 * 3 =
        // 960 ticks. The division leaves no remainder for the rates Opus supports.
        packet->duration = static_cast<int64_t>(payload->GetPayloadInfo().GetAudioInfo().samples *
                                                (48000 / payload->GetPayloadInfo().GetAudioInfo().sampleRate));
        packet->stream_index = 0;
        ASSERT_GE(av_interleaved_write_frame(context, packet), 0);
    }
    av_packet_free(&packet);
    // Writes out packets still held for interleaving, so it has to come before the file is closed.
    ASSERT_GE(av_write_trailer(context), 0);
    avio_closep(&context->pb);
    avformat_free_context(context);
}

// The Opus packets of an Ogg file as payloads stamped on the 48 kHz clock from 0.
Payloads ReadOgg(const std::string& path, const OpusParts& parts, AudioChannels* channels) {
    Payloads payloads;
    AVFormatContext* context = nullptr;
    // EXPECT is used because ASSERT cannot return from a function with a result. A failed open
    // leaves the context null, and the caller gets an empty list with the channels unchanged.
    EXPECT_GE(avformat_open_input(&context, path.c_str(), nullptr, nullptr), 0);
    if (context == nullptr) {
        return payloads;
    }
    EXPECT_GE(avformat_find_stream_info(context, nullptr), 0);
    EXPECT_EQ(context->streams[0]->codecpar->codec_id, AV_CODEC_ID_OPUS);
    *channels = static_cast<AudioChannels>(context->streams[0]->codecpar->ch_layout.nb_channels);
    // Packet stamps are in the stream's own unit and are rescaled to 48 kHz ticks below.
    const AVRational timeBase = context->streams[0]->time_base;
    AVPacket* packet = av_packet_alloc();
    uint64_t sequence = 0;
    std::optional<int64_t> first;
    // Ends at the end of the file and also on a read error, so callers check how many packets they
    // got.
    while (av_read_frame(context, packet) >= 0) {
        // The first packet may start before 0 by its pre-skip: the time line starts at 0.
        const int64_t stamp = av_rescale_q(packet->pts, timeBase, AVRational{1, 48000});
        if (!first.has_value()) {
            first = stamp;
        }
        // Only the offset is removed; the distances between packets stay as the file has them.
        const int64_t pts = stamp - *first;
        // The sample count is left at 0, so it has to be found from the packet itself. Ticks
        // become microseconds by * 1000 / 48: 960 ticks are 20000 us.
        payloads.push_back(AudioPayload(MediaProtocol::kOpus, Bytes(*parts.bufferFactory, packet->data, packet->size),
                                        *channels, 48000, 0, static_cast<uint64_t>(pts), pts * 1000 / 48, sequence++));
        // The bytes were copied into a buffer of ours, so the packet can give up its data before
        // the next read.
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&context);
    return payloads;
}

// Takes the bytes in host order, which fits the s16le output of ffmpeg on a little-endian machine.
// A last odd byte is dropped.
std::vector<int16_t> ReadSamples(const std::string& contents) {
    std::vector<int16_t> samples(contents.size() / 2);
    std::memcpy(samples.data(), contents.data(), samples.size() * 2);
    return samples;
}

TEST(OpusOggInteropTest, FfmpegDecodesOurOpus) {
    struct Case {
        AudioChannels channels;
        const char* channelsText;
    };
    for (const auto& c : {Case{AudioChannels::kMono, "channels=1"}, Case{AudioChannels::kStereo, "channels=2"}}) {
        SCOPED_TRACE(c.channelsText);
        const OpusParts parts;
        const auto encoder = parts.Encoder();
        // 50 frames of 20 ms make one second, the part of the test signal in which the tone
        // sounds.
        const auto packets = Filter(*encoder, ToneFrames(parts, c.channels, 48000, 50));
        ASSERT_EQ(packets.size(), 50u);
        ScratchDirectory directory("opus-ours");
        const std::string ogg = directory.File("ours.ogg");
        WriteOgg(ogg, parts, packets, c.channels);

        const auto probe = ExternalProcess::Run({"ffprobe", "-v", "error", "-show_entries",
                                                 "stream=codec_name,sample_rate,channels", "-of", "default=nw=1", ogg});
        ASSERT_EQ(probe.exitCode, 0) << probe.errors;
        EXPECT_NE(probe.output.find("codec_name=opus"), std::string::npos) << probe.output;
        EXPECT_NE(probe.output.find("sample_rate=48000"), std::string::npos) << probe.output;
        EXPECT_NE(probe.output.find(c.channelsText), std::string::npos) << probe.output;

        const std::string raw = directory.File("decoded.raw");
        const auto decode = ExternalProcess::Run({"ffmpeg", "-hide_banner", "-loglevel", "error", "-i", ogg, "-f",
                                                  "s16le", "-ac", "1", "-ar", "48000", raw});
        ASSERT_EQ(decode.exitCode, 0) << decode.errors;
        const auto samples = ReadSamples(directory.ReadFile("decoded.raw"));
        // Allows one 20 ms frame more or less than the 48000 samples of a second. The tone check
        // after it leaves out the first and last 100 ms, where the codec starts up and the signal
        // ends.
        EXPECT_NEAR(static_cast<double>(samples.size()), 48000.0, 960.0);
        // Channel 0 holds the tone (the others are silent in the first second): mixed to mono it dominates.
        EXPECT_GT(ToneDominance(samples, 4800, 43200, 48000), 100.0);
    }
}

// Encodes 440 Hz with ffmpeg's libopus (20 ms frames, in-band FEC) into Ogg.
Payloads FfmpegTone(const OpusParts& parts, ScratchDirectory& directory, const std::string& layout,
                    AudioChannels* channels) {
    const std::string ogg = directory.File("libopus-" + layout + ".ogg");
    // One second at 20 ms per frame gives at least 50 packets. The expected loss is set along with
    // FEC because libopus adds recovery data only when it expects loss. Any layout text other than
    // "stereo" gives mono.
    const auto encode = ExternalProcess::Run({"ffmpeg",
                                              "-hide_banner",
                                              "-loglevel",
                                              "error",
                                              "-f",
                                              "lavfi",
                                              "-i",
                                              "sine=frequency=440:sample_rate=48000:duration=1",
                                              "-ac",
                                              layout == "stereo" ? "2" : "1",
                                              "-c:a",
                                              "libopus",
                                              "-b:a",
                                              "48k",
                                              "-frame_duration",
                                              "20",
                                              "-fec",
                                              "1",
                                              "-packet_loss",
                                              "10",
                                              ogg});
    // After a failed run the read below still happens; callers assert the number of packets before
    // using them.
    EXPECT_EQ(encode.exitCode, 0) << encode.errors;
    return ReadOgg(ogg, parts, channels);
}

TEST(OpusOggInteropTest, WeDecodeLibopusStreamsFromFfmpeg) {
    for (const std::string layout : {"mono", "stereo"}) {
        SCOPED_TRACE(layout);
        const OpusParts parts;
        ScratchDirectory directory("opus-libopus");
        AudioChannels channels = AudioChannels::kNone;
        const auto packets = FfmpegTone(parts, directory, layout, &channels);
        // Also guards the channel count: with no packets it could still be kNone, and FirstChannel
        // cannot step by 0. More than 50 are accepted because the encoder's delay can need another
        // packet.
        ASSERT_GE(packets.size(), 50u);
        EXPECT_EQ(channels, layout == "stereo" ? AudioChannels::kStereo : AudioChannels::kMono);
        const auto outputs = Filter(*parts.Decoder(), packets);
        ASSERT_EQ(outputs.size(), packets.size());
        const auto samples = FirstChannel(Concatenate(outputs), static_cast<size_t>(channels));
        // Each packet must give a full 20 ms, 960 samples per channel, so nothing is trimmed at
        // the start or the end.
        EXPECT_EQ(samples.size(), packets.size() * 960);
        EXPECT_GT(ToneDominance(samples, 4800, 43200, 48000), 100.0);
    }
}

// Lost packets are left out of the input, and the decoder has to notice them by the jump in the
// RTP time stamps. The last packet is in neither list, because a loss after the last arrival could
// not be noticed.
TEST(OpusOggInteropTest, LibopusStreamsThroughLossPatterns) {
    struct Case {
        const char* name;
        std::set<size_t> lost;
    };
    const std::vector<Case> cases = {
        {"10 % spread", {4, 14, 24, 34, 44}},
        {"bursts of two and four", {8, 9, 25, 26, 27, 28}},
    };
    const OpusParts parts;
    ScratchDirectory directory("opus-loss");
    AudioChannels channels = AudioChannels::kNone;
    // Encoded once for both cases, while the decoder is new for each, so no state from one pattern
    // reaches the other.
    const auto packets = FfmpegTone(parts, directory, "mono", &channels);
    ASSERT_GE(packets.size(), 50u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Payloads arrivals;
        for (size_t i = 0; i < packets.size(); ++i) {
            if (c.lost.count(i) == 0) {
                arrivals.push_back(packets[i]);
            }
        }
        const auto outputs = Filter(*parts.Decoder(), arrivals);
        // Walks the outputs and demands that each starts where the one before ended. With packets
        // 8 and 9 lost, packet 7 ends at 7680 and packet 10 starts at 9600, so 1920 ticks have to
        // be filled in between.
        uint64_t rtp = packets[0]->GetRtpTimeStamp();
        for (const auto& output : outputs) {
            ASSERT_EQ(output->GetRtpTimeStamp(), rtp);
            rtp += output->GetPayloadInfo().GetAudioInfo().samples;
        }
        // Shows that the filled-in parts add up to the true length: the line ends one frame after
        // the last packet's stamp.
        EXPECT_EQ(rtp, packets.back()->GetRtpTimeStamp() + 960);
        const auto samples = Concatenate(outputs);
        // Looks at each full 100 ms on its own so that a hole cannot hide in an average. The burst
        // of four covers samples 24000 to 27839, which is four of the five frames in the window
        // from 24000 to 28799; hence the lower bar of 50.
        for (size_t begin = 4800; begin + 4800 <= samples.size(); begin += 4800) {
            EXPECT_GT(ToneDominance(samples, begin, begin + 4800, 48000), 50.0) << "at sample " << begin;
        }
    }
}

}  // namespace
}  // namespace test
}  // namespace audio
}  // namespace media
}  // namespace tavrin
