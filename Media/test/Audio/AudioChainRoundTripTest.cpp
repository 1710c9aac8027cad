// Audio end to end through the codec stages the audio pipelines use: PCM through the Opus encoding
// chain (on its "Audio" thread) into RTP packets, which GStreamer's rtpopusdepay and opusdec decode
// on their own, and which our decoding chain (thread, info, time-stamp check, concealment trigger,
// decoder) turns back into PCM that matches the source once the codec delay is taken out, with
// packets lost on the way or not.
#include "AudioChainTestServices.h"
#include "OpusTestStreams.h"

#include "CommonTest/ExternalProcess.h"
#include "CommonTest/ScratchDirectory.h"
#include "CommonTest/WaitUntil.h"

#include "Media/Audio/Apple/CoreAudioResamplerBuilder.h"
#include "Media/Audio/Apple/IosAudioSession.h"
#include "Pipeline/PayloadBuilder.h"
#include "Platform/AudioToolbox/AudioSession.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace audio {
namespace {

using pipeline::MediaProtocol;
using pipeline::MediaType;
using pipeline::Payload;
using pipeline::audio::AudioChannels;
using tavrin::test::ExternalProcess;
using tavrin::test::ScratchDirectory;
using Bytes = std::vector<uint8_t>;
using Filters = IPipelineFiltersFactory::Filters;

// Opus uses a 48000 Hz RTP clock whatever rate is coded, so at this rate a sample offset is also
// an RTP time stamp.
constexpr uint64_t kRate = 48000;
// Not a multiple of the 960 samples in a 20 ms Opus frame, so the encoding chain has to regroup
// samples across payloads.
constexpr size_t kInputPayloadSamples = 1024;
// Two seconds, 96000 samples. Source scales this for other rates, for example to 32000 at 16000
// Hz.
constexpr size_t kSourceSamples = 2 * kRate;
// Must equal the payload type in the caps given to GStreamer.
constexpr uint8_t kPayloadType = 111;
// The time stamp of the first sample, in microseconds.
constexpr int64_t kStart = 5000000;

// The parts of an RTP packet that differ between packets. The payload is the bare Opus packet; the
// fixed header is added only where a stream for GStreamer is written.
struct RtpPacket {
    uint16_t sequenceNumber;
    uint32_t timeStamp;
    Bytes payload;
};

// 440 Hz under a slow swell, so that one delay lines the decoded signal up with it; at any rate, for
// the decoder's output rate follows the coded bandwidth.
std::vector<int16_t> Source(uint64_t rate = kRate) {
    std::vector<int16_t> samples(kSourceSamples * rate / kRate);
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(rate);
        // Swings between 0.3 and 0.9, so the peak is 14400 and stays well inside 16 bits.
        const double envelope = 0.6 + 0.3 * std::sin(2 * M_PI * 1.5 * t);
        samples[i] = static_cast<int16_t>(std::lround(16000 * envelope * std::sin(2 * M_PI * 440 * t)));
    }
    return samples;
}

// Runs a payload down the chain from filter index; the last filter's output goes to sink.
void RunChain(const Filters& filters, size_t index, const std::shared_ptr<Payload>& payload,
              const std::function<void(const std::shared_ptr<Payload>&)>& sink) {
    // Reaching the end of the list stops the recursion. A filter may emit nothing, one payload or
    // several, and the rest of the chain runs once for each.
    if (index == filters.size()) {
        sink(payload);
        return;
    }
    // The list of filters is captured by reference and the callback may run later on another
    // thread, so the list must outlive the last output. The sink is copied; callers pass std::ref
    // so that the copies all feed the same Collector, which its mutex makes uncopyable.
    filters[index]->ApplyFilter(payload, [&filters, index, sink](const std::shared_ptr<Payload>& out) {
        RunChain(filters, index + 1, out, sink);
    });
}

// Collects what leaves a chain, from whichever thread.
class Collector {
public:
    void operator()(const std::shared_ptr<Payload>& payload) {
        std::lock_guard<std::mutex> lock(mutex_);
        payloads_.push_back(payload);
    }
    size_t Count() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return payloads_.size();
    }
    // Returns a copy, so the caller can walk it while the chain's thread goes on adding.
    test::Payloads Payloads() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return payloads_;
    }

private:
    mutable std::mutex mutex_;
    test::Payloads payloads_;
};

// The best normalised correlation of decoded against source over delays up to 2000 samples, and
// the signal-to-noise ratio at that delay.
struct Match {
    size_t delay = 0;
    double correlation = 0;
    double snrDecibels = 0;
};

// The limits begin and end are indexes into source, chosen by callers to leave out the start and
// end of the signal. If no delay gives a positive correlation, the result stays all zero.
Match BestMatch(const std::vector<int16_t>& source, const std::vector<int16_t>& decoded, size_t begin, size_t end) {
    Match best;
    // A 440 Hz tone repeats about every 109 samples at 48000 Hz, so some 18 periods fall in this
    // range. Only the swell makes one of them fit better than its neighbours.
    for (size_t delay = 0; delay < 2000; ++delay) {
        double product = 0;
        double sourceEnergy = 0;
        double decodedEnergy = 0;
        double noise = 0;
        for (size_t i = begin; i < end && i + delay < decoded.size(); ++i) {
            const double s = source[i];
            const double d = decoded[i + delay];
            product += s * d;
            sourceEnergy += s * s;
            decodedEnergy += d * d;
            // The decoded signal is not scaled to the source, so a mere difference in level lowers
            // the signal-to-noise ratio but not the correlation.
            noise += (s - d) * (s - d);
        }
        // The small constant avoids dividing zero by zero when a range is empty or silent.
        const double correlation = product / std::sqrt(sourceEnergy * decodedEnergy + 1e-9);
        // Strictly greater, so the smallest of equally good delays is kept.
        if (correlation > best.correlation) {
            best = {delay, correlation, 10 * std::log10(sourceEnergy / (noise + 1e-9))};
        }
    }
    return best;
}

class AudioChainRoundTripTest : public ::testing::Test {
protected:
    // The source through the PCM-to-Opus chain, as RTP packets.
    std::vector<RtpPacket> Encode(const boost::optional<uint64_t>& fecPercentage) {
        const auto chain = services_.Keep(
            services_.Factory(true, boost::none, fecPercentage)
                ->CreateCodecFilters(MediaProtocol::kPcm, {MediaProtocol::kOpus}, pipeline::PayloadIdentifier(1234)));
        Collector encoded;
        const auto source = Source();
        size_t sent = 0;
        // Only whole payloads are sent: 93 of them, or 95232 samples, and the last 768 samples of
        // the source are left out.
        for (size_t offset = 0; offset + kInputPayloadSamples <= source.size(); offset += kInputPayloadSamples) {
            auto payload = test::AudioPayload(
                MediaProtocol::kPcm,
                test::Bytes(*services_.bufferFactory, source.data() + offset, kInputPayloadSamples * 2),
                AudioChannels::kMono, kRate, kInputPayloadSamples, offset,
                kStart + static_cast<int64_t>(offset * 1000000 / kRate), sent++);
            // 1024 samples last 21333 microseconds after truncation. The time stamps are computed
            // from the offset and not by adding durations, so this rounding does not build up.
            payload = pipeline::PayloadBuilder(payload)
                          .WithDuration(Payload::Duration(static_cast<int64_t>(kInputPayloadSamples * 1000000 / kRate)))
                          .BuildPayload();
            RunChain(chain, 0, payload, std::ref(encoded));
        }
        // 95232 samples hold 99 full frames of 960; the remaining 192 do not fill another packet.
        const size_t frames = sent * kInputPayloadSamples / 960;
        // The chain delivers on its own thread. Waiting for the exact count gives a complete list
        // and also keeps the local collector alive for as long as the chain still writes to it.
        EXPECT_TRUE(tavrin::test::WaitUntil([&] { return encoded.Count() == frames; })) << encoded.Count();
        std::vector<RtpPacket> packets;
        for (const auto& payload : encoded.Payloads()) {
            EXPECT_EQ(payload->GetMediaProtocol(), MediaProtocol::kOpus);
            const auto bytes = payload->GetMediaData();
            Bytes data(bytes->GetSize());
            memory::BufferUtilities::CopyIBuffer(data.data(), 0, bytes, 0, data.size());
            // Sequence numbers start at 1000 and time stamps at 90000, so a payload at RTP time
            // 960 leaves as 90960. Decode relies on the time stamps being non-zero, since it reads
            // 0 as "no payload yet".
            packets.push_back({static_cast<uint16_t>(1000 + packets.size()),
                               static_cast<uint32_t>(90000 + payload->GetRtpTimeStamp()), std::move(data)});
        }
        return packets;
    }

    // An Opus packet as the receiving side hands it to a decoding chain.
    std::shared_ptr<Payload> Received(const RtpPacket& packet) const {
        // Widened to 64 bits because the conversion to microseconds multiplies by a million, which
        // would overflow 32 bits after 4294 ticks, less than five packets.
        const uint64_t rtp = packet.timeStamp;
        return pipeline::PayloadBuilder()
            .WithMediaType(MediaType::kAudio)
            .WithMediaProtocol(MediaProtocol::kOpus)
            .WithMediaData(test::Bytes(*services_.bufferFactory, packet.payload.data(), packet.payload.size()))
            .WithSequenceNumber(packet.sequenceNumber)
            .WithRtpTimeStamp(rtp)
            .WithTimeStamp(Payload::TimeStamp(kStart + static_cast<int64_t>((rtp - 90000) * 1000000 / kRate)))
            .WithLocalTimeStamp(Payload::TimeStamp(static_cast<int64_t>((rtp - 90000) * 1000000 / kRate)))
            .WithSegmentStartTimeStamp(Payload::TimeStamp(0))
            .WithTimeStampRepresentation(pipeline::TimeStampRepresentation::kPresentation)
            .WithDuration(Payload::Duration(20000))
            .WithPayloadIdentifier(pipeline::PayloadIdentifier(1234))
            .BuildPayload();
    }

    // The packets, less the lost ones, through the Opus-to-PCM chain; the samples in order.
    std::vector<int16_t> Decode(const std::vector<RtpPacket>& packets, const std::set<size_t>& lost, uint64_t* rate) {
        // A fresh chain for each call, so no decoder state or rate carries over from one decode to
        // the next.
        const auto chain = services_.Keep(services_.Factory(true)->CreateCodecFilters(
            MediaProtocol::kOpus, {MediaProtocol::kPcm}, pipeline::PayloadIdentifier(1234)));
        Collector decoded;
        uint64_t lastRtp = 0;
        for (size_t i = 0; i < packets.size(); ++i) {
            // A lost packet is simply never fed in. The chain learns of it from the gap in
            // sequence number and time stamp when the next packet arrives, so the final packet has
            // to be delivered for every gap to be filled.
            if (lost.count(i) != 0) {
                continue;
            }
            RunChain(chain, 0, Received(packets[i]), std::ref(decoded));
            lastRtp = packets[i].timeStamp;
        }
        // With losses the number of outputs depends on the concealment, so the wait looks for the
        // time stamp of the last packet fed instead of a count.
        EXPECT_TRUE(tavrin::test::WaitUntil([&] {
            const auto out = decoded.Payloads();
            return !out.empty() && out.back()->GetRtpTimeStamp() == lastRtp;
        }));
        std::vector<int16_t> samples;
        uint64_t expectedRtp = 0;
        const auto out = decoded.Payloads();
        *rate = out.empty() ? 0 : out.back()->GetPayloadInfo().GetAudioInfo().sampleRate;
        for (const auto& payload : out) {
            EXPECT_EQ(payload->GetMediaProtocol(), MediaProtocol::kPcm);
            // One rate must hold for the whole stream, because the samples are joined into one
            // vector that is later indexed by time.
            EXPECT_EQ(payload->GetPayloadInfo().GetAudioInfo().sampleRate, *rate);
            if (expectedRtp != 0) {
                EXPECT_EQ(payload->GetRtpTimeStamp(), expectedRtp) << "the time line has no hole";
            }
            // Output samples are converted to 48000 Hz ticks: 320 samples at 16000 Hz advance the
            // time by 320 * 3 = 960. This is exact for the Opus output rates, which all divide
            // 48000.
            expectedRtp =
                payload->GetRtpTimeStamp() + payload->GetPayloadInfo().GetAudioInfo().samples * (kRate / *rate);
            const auto pcm = test::Samples(*payload);
            samples.insert(samples.end(), pcm.begin(), pcm.end());
        }
        return samples;
    }

    test::AudioChainTestServices services_;
    ScratchDirectory scratch_{"audio-round-trip"};
};

// An independent decoder must recover the source from our packets, and our own chain must then
// recover it with the same delay. This separates an encoder fault from one that encoder and
// decoder share.
TEST_F(AudioChainRoundTripTest, OurOpusRtpIsDecodedByGStreamerToTheSource) {
    const auto packets = Encode(boost::none);
    ASSERT_GT(packets.size(), 90u);
    std::string stream;
    for (const auto& packet : packets) {
        // In this stream format a two-byte big-endian length precedes each RTP packet. It counts
        // the 12 header bytes and the payload but not itself, so a 100-byte payload gives 112.
        const size_t length = 12 + packet.payload.size();
        // After the length, 0x80 means RTP version 2 with no padding, extension or contributing
        // sources. The multi-byte fields are big-endian, and the last four bytes are the SSRC,
        // 0x04D2 or 1234.
        const uint8_t header[14] = {static_cast<uint8_t>(length >> 8),
                                    static_cast<uint8_t>(length),
                                    0x80,
                                    kPayloadType,
                                    static_cast<uint8_t>(packet.sequenceNumber >> 8),
                                    static_cast<uint8_t>(packet.sequenceNumber),
                                    static_cast<uint8_t>(packet.timeStamp >> 24),
                                    static_cast<uint8_t>(packet.timeStamp >> 16),
                                    static_cast<uint8_t>(packet.timeStamp >> 8),
                                    static_cast<uint8_t>(packet.timeStamp),
                                    0x00,
                                    0x00,
                                    0x04,
                                    0xD2};
        stream.append(reinterpret_cast<const char*>(header), sizeof(header));
        stream.append(packet.payload.begin(), packet.payload.end());
    }
    scratch_.WriteFile("ours.rtp", stream);
    // The file carries only lengths and packets, so the caps have to state the clock rate,
    // encoding and payload type. The output is fixed to mono 16-bit samples at 48000 Hz to be
    // comparable with the source index by index.
    const auto result =
        ExternalProcess::Run({"gst-launch-1.0", "-q", "filesrc", "location=" + scratch_.File("ours.rtp"), "!",
                              "application/x-rtp-stream,media=audio,clock-rate=48000,encoding-name=OPUS,payload=111",
                              "!", "rtpstreamdepay", "!", "rtpopusdepay", "!", "opusdec", "!", "audioconvert", "!",
                              "audio/x-raw,format=S16LE,channels=1,rate=48000", "!", "filesink",
                              "location=" + scratch_.File("gstreamer.pcm")});
    ASSERT_EQ(result.exitCode, 0) << result.output << result.errors;
    const std::string raw = scratch_.ReadFile("gstreamer.pcm");
    std::vector<int16_t> gstreamer(raw.size() / 2);
    std::memcpy(gstreamer.data(), raw.data(), gstreamer.size() * 2);
    // One frame of tolerance: 99 packets must give at least 94080 samples. That also covers the
    // comparison below, which reads up to about 93200, so the longest delay is not cut short.
    EXPECT_GE(gstreamer.size(), packets.size() * 960 - 960);
    const auto source = Source();
    // 100 ms are left out at both ends, where the codec is still settling or the signal runs out.
    const auto match = BestMatch(source, gstreamer, 4800, source.size() - 4800);
    EXPECT_GT(match.correlation, 0.99) << "delay " << match.delay << ", SNR " << match.snrDecibels << " dB";
    EXPECT_GT(test::ToneDominance(gstreamer, 4800, gstreamer.size() - 4800, kRate), 100.0);
    RecordProperty("GStreamerCorrelation", std::to_string(match.correlation));
    RecordProperty("GStreamerSnrDb", std::to_string(match.snrDecibels));

    // Our decoding chain gives the source too, at the rate the coded bandwidth calls for.
    uint64_t rate = 0;
    const auto ours = Decode(packets, {}, &rate);
    // The rate is 0 if nothing was decoded. Stopping here protects the divisions by it further
    // down.
    ASSERT_NE(rate, 0u);
    // The reference is generated at the decoder's rate instead of resampled, so no resampler's
    // delay or loss enters the comparison.
    const auto atRate = Source(rate);
    const size_t margin = rate / 10;
    const auto against = BestMatch(atRate, ours, margin, atRate.size() - margin);
    EXPECT_GT(against.correlation, 0.99) << "delay " << against.delay << ", SNR " << against.snrDecibels << " dB";
    // The delay is converted to 48000 Hz samples before comparing: 100 samples at 16000 Hz would
    // be 300.
    EXPECT_EQ(against.delay * kRate / rate, match.delay) << "the same codec delay";
    std::cout << "round trip: GStreamer correlation " << match.correlation << ", SNR " << match.snrDecibels
              << " dB, delay " << match.delay << " at 48000 Hz; ours " << against.correlation << ", SNR "
              << against.snrDecibels << " dB, delay " << against.delay << " at " << rate << " Hz" << std::endl;
}

// Sets an environment variable while it lives.
class EnvironmentVariable {
public:
    // An existing value is overwritten. The name is kept as a pointer, so it must outlive this
    // object, as a string literal does; the destructor removes the variable instead of putting an
    // earlier value back.
    EnvironmentVariable(const char* name, const char* value) : name_(name) { setenv(name, value, 1); }
    ~EnvironmentVariable() { unsetenv(name_); }

private:
    const char* const name_;
};

TEST_F(AudioChainRoundTripTest, LostPacketsAreFilledOnAnUnbrokenTimeLineKeepingTheToneAndFecRecoversSingleLosses) {
    // With FEC the encoder narrows the band mid-stream; decoding at one rate lines the decodes up.
    const EnvironmentVariable playbackRate("TAVRIN_AUDIO_PLAYBACK_SAMPLE_RATE_OVERRIDE", "48000");
    // Packet indexes: 10 and 70 are single losses, 30 and 31 a burst of two, 50 to 53 a burst of
    // four. Packets after them arrive, so there is always something to trigger the filling.
    const std::set<size_t> lost = {10, 30, 31, 50, 51, 52, 53, 70};
    struct Case {
        const char* name;
        boost::optional<uint64_t> fec;
    };
    // Filled in the order of the cases: index 0 is concealment only, index 1 is FEC.
    std::vector<double> singleLossSnr;
    for (const Case& c : {Case{"concealment only", boost::none}, Case{"in-band FEC", uint64_t{20}}}) {
        SCOPED_TRACE(c.name);
        const auto packets = Encode(c.fec);
        uint64_t rate = 0;
        const auto clean = Decode(packets, {}, &rate);
        uint64_t lossyRate = 0;
        const auto lossy = Decode(packets, lost, &lossyRate);
        EXPECT_EQ(lossyRate, rate);
        // Equal length means that a sample index stands for the same moment in both decodes, which
        // the frame comparison below needs.
        EXPECT_EQ(lossy.size(), clean.size()) << "every lost frame is filled";
        const auto atRate = Source(rate);
        const auto match = BestMatch(atRate, clean, rate / 10, atRate.size() - rate / 10);
        // Each 100 ms window keeps the tone.
        const size_t window = rate / 10;
        // Starts at the second window to leave out the decoder's start, and ignores an incomplete
        // window at the end.
        for (size_t begin = window; begin + window <= lossy.size(); begin += window) {
            EXPECT_GT(test::ToneDominance(lossy, begin, begin + window, static_cast<double>(rate)), 20.0)
                << "window at " << begin;
        }
        // How close the lost frames come to the clean decode: single losses, and bursts of 2 and 4.
        const size_t frame = rate / 50;
        // The reference is the clean decode and not the source, so coding loss and codec delay
        // drop out and only the effect of the lost packets is left. The energies of the given
        // frames are summed before the ratio is taken.
        const auto snrOf = [&](const std::vector<size_t>& frames) {
            double signal = 0;
            double noise = 0;
            for (size_t index : frames) {
                for (size_t i = index * frame; i < (index + 1) * frame && i < clean.size(); ++i) {
                    signal += double(clean[i]) * clean[i];
                    noise += (double(clean[i]) - lossy[i]) * (double(clean[i]) - lossy[i]);
                }
            }
            return 10 * std::log10(signal / (noise + 1e-9));
        };
        // Only single losses are judged; bursts are just printed. In-band FEC in a packet
        // describes the one before it, so in a burst of four only the last frame can be recovered
        // that way.
        singleLossSnr.push_back(snrOf({10, 70}));
        std::cout << c.name << ": clean correlation " << match.correlation
                  << "; lost frames against the clean decode: single " << singleLossSnr.back() << " dB, burst of 2 "
                  << snrOf({30, 31}) << " dB, burst of 4 " << snrOf({50, 51, 52, 53}) << " dB" << std::endl;
    }
    EXPECT_GT(singleLossSnr[1], singleLossSnr[0]) << "the next packet's FEC beats concealment for a single loss";
    EXPECT_GT(singleLossSnr[1], 30.0);
}

// Random loss of 5 to 30 % of the packets (the same packets with and without FEC): the time line stays
// whole and the tone stays in every 100 ms window up to 20 % loss. How close the lost frames come to
// the clean decode is printed; for a pure tone the encoder does not send FEC data with every packet, so
// only this is required: FEC brings more of them back within 30 dB than concealment does.
TEST_F(AudioChainRoundTripTest, RandomLossFromFiveToThirtyPercent) {
    const EnvironmentVariable playbackRate("TAVRIN_AUDIO_PLAYBACK_SAMPLE_RATE_OVERRIDE", "48000");
    // Encoded once, before the loop, so the loss rates are compared on the same packets.
    const auto plain = Encode(boost::none);
    const auto withFec = Encode(uint64_t{20});
    // Both streams must have the same number of packets for one set of lost indexes to fit both.
    ASSERT_EQ(plain.size(), withFec.size());
    for (const int percent : {5, 10, 20, 30}) {
        SCOPED_TRACE(percent);
        // The last packets arrive: a loss at the very end has nothing after it to be filled from.
        std::mt19937 random(static_cast<uint32_t>(percent));
        // Draws 0 to 99, so "less than percent" is true in exactly that share of cases. The seed
        // is the percentage itself, which makes the pattern repeatable.
        std::uniform_int_distribution<int> draw(0, 99);
        std::set<size_t> lost;
        // The first five packets also arrive, so the decoder has started before anything is
        // missing. With 99 packets the last index that can be lost is 96.
        for (size_t i = 5; i + 2 < plain.size(); ++i) {
            if (draw(random) < percent) {
                lost.insert(i);
            }
        }
        size_t recovered[2] = {0, 0};
        for (int fec = 0; fec < 2; ++fec) {
            const auto& packets = fec ? withFec : plain;
            uint64_t rate = 0;
            const auto clean = Decode(packets, {}, &rate);
            const auto lossy = Decode(packets, lost, &rate);
            // Fatal, unlike most checks here, because the loops below index lossy with limits
            // taken from clean.
            ASSERT_EQ(lossy.size(), clean.size()) << "every lost frame is filled";
            double signal = 0;
            double noise = 0;
            size_t close = 0;
            for (size_t index : lost) {
                double frameSignal = 0;
                double frameNoise = 0;
                // The fixed 960 holds only because the override above makes the chain decode at
                // 48000 Hz.
                for (size_t i = index * 960; i < (index + 1) * 960 && i < clean.size(); ++i) {
                    frameSignal += double(clean[i]) * clean[i];
                    frameNoise += (double(clean[i]) - lossy[i]) * (double(clean[i]) - lossy[i]);
                }
                signal += frameSignal;
                noise += frameNoise;
                // 30 dB means that the error has at most a thousandth of the frame's energy.
                close += 10 * std::log10(frameSignal / (frameNoise + 1e-9)) >= 30 ? 1 : 0;
            }
            double weakest = 1e300;
            for (size_t begin = 4800; begin + 4800 <= lossy.size(); begin += 4800) {
                weakest = std::min(weakest, test::ToneDominance(lossy, begin, begin + 4800, kRate));
            }
            // At 30 % loss the weakest window is printed but not judged.
            if (percent <= 20) {
                EXPECT_GT(weakest, 10.0) << (fec ? "with FEC" : "concealment only");
            }
            recovered[fec] = close;
            std::cout << percent << " % loss (" << lost.size() << " of " << packets.size() << " packets), "
                      << (fec ? "FEC" : "concealment") << ": lost frames against the clean decode "
                      << 10 * std::log10(signal / (noise + 1e-9)) << " dB, " << close << " of them within 30 dB"
                      << ", weakest 100 ms window's tone dominance " << weakest << std::endl;
        }
        // Only the order of the two counts is required, not a share of the lost frames.
        EXPECT_GT(recovered[1], recovered[0]) << "frames brought back within 30 dB of the clean decode";
    }
}

// The converter the media object factory gives audio pipelines: the device layer's resampler.
class ResamplerBuilders final : public AudioPipelineFiltersFactory::ConverterBuilderFactory {
public:
    // The services are held by reference and must outlive this object. The services in turn own it
    // through their converters member, so owning them here would make a cycle.
    ResamplerBuilders(const test::AudioChainTestServices& services, std::shared_ptr<apple::IAudioSession> session)
        : services_(services), session_(std::move(session)) {}
    // Each call makes a new builder on the same session.
    std::shared_ptr<IAudioConverterBuilder> Create() const override {
        return std::make_shared<apple::CoreAudioResamplerBuilder>(services_.bufferFactory, services_.payloadFactory,
                                                                  session_, services_.logger);
    }

private:
    const test::AudioChainTestServices& services_;
    const std::shared_ptr<apple::IAudioSession> session_;
};

// u-law leaves at 8 kHz in one channel, whatever the rate and channels of the audio it is made from: ffmpeg,
// told it is G.711 at 8 kHz, reads it as the source's duration of the tone.
TEST_F(AudioChainRoundTripTest, ULawLeavesAtEightKilohertzInOneChannelAsFfmpegReadsIt) {
    // The platform session is shared by the whole process, so it is reset before a session is
    // built on it.
    platform::audiotoolbox::AudioSession::SharedInstance().Reset();
    const auto session = std::make_shared<apple::IosAudioSession>(services_.streams.eventHandlerFactory,
                                                                  services_.observableFactory, services_.logger);
    ASSERT_EQ(session->SetupPlaybackOnly(50), MediaStatus::OK);
    ASSERT_EQ(session->AllowActive(), MediaStatus::OK);
    // Encoded before the converters are replaced, so the device resampler takes part only in the
    // u-law chains below.
    const auto opus = Encode(boost::none);
    // From here on the services also hold the session, through the builders, so it lives beyond
    // the end of this test body.
    services_.converters = std::make_shared<ResamplerBuilders>(services_, session);

    // The rate and channels describe the generated PCM; the Opus row does not read them, as its
    // input is the packets already encoded.
    struct Case {
        const char* name;
        MediaProtocol input;
        uint64_t rate;
        AudioChannels channels;
    };
    for (const Case& c : {Case{"Opus", MediaProtocol::kOpus, kRate, AudioChannels::kMono},
                          Case{"PCM at 48 kHz", MediaProtocol::kPcm, kRate, AudioChannels::kMono},
                          Case{"PCM at 16 kHz in stereo", MediaProtocol::kPcm, 16000, AudioChannels::kStereo}}) {
        SCOPED_TRACE(c.name);
        const auto chain = services_.Keep(services_.Factory(false)->CreateCodecFilters(
            c.input, {MediaProtocol::kPcmu}, pipeline::PayloadIdentifier(1234)));
        Collector encoded;
        double seconds = 0;
        if (c.input == MediaProtocol::kOpus) {
            for (const auto& packet : opus) {
                RunChain(chain, 0, Received(packet), std::ref(encoded));
            }
            // A packet holds 20 ms, so 99 packets make 1.98 seconds.
            seconds = static_cast<double>(opus.size()) * 0.02;
        } else {
            const size_t channels = static_cast<size_t>(c.channels);
            const auto source = Source(c.rate);
            const size_t frame = c.rate / 50;
            for (size_t offset = 0; offset + frame <= source.size(); offset += frame) {
                std::vector<int16_t> interleaved;
                for (size_t i = offset; i < offset + frame; ++i) {
                    // Inserts the same sample once for each channel, which gives interleaved audio
                    // with identical channels. At 16000 Hz in stereo a frame is 320 samples per
                    // channel and 640 values.
                    interleaved.insert(interleaved.end(), channels, source[i]);
                }
                const auto payload = test::AudioPayload(
                    MediaProtocol::kPcm,
                    test::Bytes(*services_.bufferFactory, interleaved.data(), interleaved.size() * 2), c.channels,
                    c.rate, frame, offset, kStart + static_cast<int64_t>(offset * 1000000 / c.rate), offset / frame);
                RunChain(chain, 0,
                         pipeline::PayloadBuilder(payload).WithDuration(Payload::Duration(20000)).BuildPayload(),
                         std::ref(encoded));
            }
            // The integer division drops an incomplete last frame, matching what the loop has
            // sent.
            seconds = static_cast<double>(source.size() / frame * frame) / static_cast<double>(c.rate);
        }
        std::string ulaw;
        // Deviating payloads are counted and checked once, so one wrong layout does not report a
        // failure for every payload.
        size_t otherLayouts = 0;
        for (const auto& payload : encoded.Payloads()) {
            const auto& info = payload->GetPayloadInfo().GetAudioInfo();
            const auto bytes = payload->GetMediaData();
            // Mono u-law is one byte per sample, so the sample count must equal the number of
            // bytes.
            otherLayouts += payload->GetMediaProtocol() != MediaProtocol::kPcmu || info.sampleRate != 8000 ||
                                    info.channels != AudioChannels::kMono || info.samples != bytes->GetSize()
                                ? 1
                                : 0;
            std::string data(bytes->GetSize(), '\0');
            memory::BufferUtilities::CopyIBuffer(reinterpret_cast<uint8_t*>(&data[0]), 0, bytes, 0, data.size());
            ulaw += data;
        }
        EXPECT_EQ(otherLayouts, 0u) << "payloads not declared as one channel of u-law at 8000 Hz";
        scratch_.WriteFile("out.ulaw", ulaw);
        // The file is headerless, so ffmpeg has to be told the format, rate and channel count. The
        // samples come back on standard output, with logging limited to errors.
        const auto decoded = ExternalProcess::Run({"ffmpeg", "-v", "error", "-f", "mulaw", "-ar", "8000", "-ac", "1",
                                                   "-i", scratch_.File("out.ulaw"), "-f", "s16le", "-"});
        ASSERT_EQ(decoded.exitCode, 0) << decoded.errors;
        // ffmpeg yields one 16-bit sample per u-law byte, so two seconds should give 16000; the
        // check allows 160 either way.
        std::vector<int16_t> samples(decoded.output.size() / 2);
        std::memcpy(samples.data(), decoded.output.data(), samples.size() * 2);
        // The resampler holds back a few milliseconds.
        EXPECT_NEAR(static_cast<double>(samples.size()), seconds * 8000, 8000 * 0.02) << samples.size();
        double weakest = 1e300;
        // 800 samples are 100 ms at 8000 Hz. The first window is left out, as the resampler and
        // decoder are still starting.
        for (size_t begin = 800; begin + 800 <= samples.size(); begin += 800) {
            weakest = std::min(weakest, test::ToneDominance(samples, begin, begin + 800, 8000));
        }
        EXPECT_GT(weakest, 100.0) << "the tone in every 100 ms window";
        std::cout << c.name << " to u-law: " << samples.size() << " samples for " << seconds
                  << " s, weakest 100 ms window's tone dominance " << weakest << std::endl;
    }
    // Ends the chains' threads while the test's local objects still exist.
    services_.StopThreads();
}

}  // namespace
}  // namespace audio
}  // namespace media
}  // namespace tavrin
