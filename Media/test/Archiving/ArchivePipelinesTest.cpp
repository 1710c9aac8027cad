// The receive pipelines an archive is fed by, driven with RTP of streams that ffmpeg encoded (libopus,
// libvpx) and checked against the sources: audio against its sine, video frames decoded by libvpx
// against the raw pictures ffmpeg encoded from.
#include "Common/Environment/ITimeProvider.h"
#include "Common/Math/IntervalExponentialMovingAverageFactory.h"
#include "Common/Memory/Buffer.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/ScratchDirectory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/WaitUntil.h"
#include "Media/ArchivePipelineFactory.h"
#include "Media/Audio/SilenceAudioSignalGeneratorFactory.h"
#include "Media/ClockRateResolverFactory.h"
#include "Media/IRenderDevice.h"
#include "Media/ISynchronizationService.h"
#include "Media/RenderDeviceState.h"
#include "MediaTest/TranscoderTestServices.h"
#include "Pipeline/KeyFrameRequestThrottlingPayloadFilterFactory.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/StreamManager.h"

#include <gtest/gtest.h>
#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using pipeline::Payload;
using std::chrono::microseconds;
using tavrin::test::ExternalProcess;
using tavrin::test::ScratchDirectory;

constexpr uint32_t kArchiveAudioSsrc = 1111;
// The expected log text in the last test spells this number out, so the two have to change
// together.
constexpr uint32_t kArchiveVideoSsrc = 2222;
// Both payload types are repeated as literals in the session descriptions below and have to match
// them.
constexpr uint8_t kArchiveOpusPayloadType = 111;
constexpr uint8_t kArchiveVp8PayloadType = 100;
constexpr size_t kArchiveOpusFrameSamples = 960;  // 20 ms at 48 kHz
// Has to equal the frequency in the ffmpeg command of the audio test, as the sine fit is made at
// exactly this frequency.
constexpr double kArchiveToneFrequency = 440.0;
// Both dimensions are even, so the chroma planes are exactly half as wide and high: 80 by 60.
constexpr int kArchiveWidth = 160;
constexpr int kArchiveHeight = 120;
// Bytes of a frame per packet. It has to be small enough that a key frame takes at least two
// packets, which the video test checks before swapping them.
constexpr size_t kArchiveVp8Fragment = 400;
// A thirtieth of a second cut to whole microseconds. RTP time advances by exactly 3000 ticks of 90
// kHz per frame, so at frame 39 the two differ by 13 microseconds.
constexpr microseconds kArchiveFrameInterval{33333};

// Passes payloads through unchanged: the archive's common time base is the senders' own.
class PassThroughSynchronization final : public ISynchronizationService {
public:
    // Hands back the same pointer, so time stamps seen at the device can be compared exactly with
    // those that were sent.
    std::shared_ptr<Payload> Synchronize(const std::shared_ptr<Payload>& payload) override { return payload; }
    const ContextMap& GetContextMap() const override { return contexts_; }
    boost::optional<std::shared_ptr<const SynchronizationTimeBase>> GetTimeBase() const override { return boost::none; }

private:
    ContextMap contexts_;
};

// Stands in for the device that writes the archive: keeps what it is given, from any thread.
class RecordingArchiveDevice final : public IRenderDevice {
public:
    explicit RecordingArchiveDevice(const std::shared_ptr<const event::EventHandlerFactory>& events)
        : state_(std::make_shared<RenderDeviceState>(events)) {}
    // Stores the pointer, not a copy of the media, and does so under the lock because pipeline
    // threads call this while the test thread reads.
    void Render(const std::shared_ptr<Payload>& payload) override {
        std::lock_guard<std::mutex> lock(mutex_);
        payloads_.push_back(payload);
    }
    std::shared_ptr<IRenderDeviceState> GetState() const override { return state_; }
    std::shared_ptr<IRenderDeviceControl> GetRenderDeviceControls() override { return nullptr; }

    // Returns a new vector in order of arrival. The caller can walk it without the lock while more
    // payloads come in, but has to call again to see them.
    std::vector<std::shared_ptr<Payload>> Of(pipeline::MediaType type) const {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::shared_ptr<Payload>> selected;
        for (const auto& payload : payloads_) {
            if (payload->GetMediaType() == type) {
                selected.push_back(payload);
            }
        }
        return selected;
    }

private:
    const std::shared_ptr<IRenderDeviceState> state_;
    // Mutable because Of is const and still has to lock.
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Payload>> payloads_;
};

// Reads up to four bytes, lowest first: the bytes 0x20 0x00 give 32. The caller makes sure that
// offset plus size lies within the string.
uint32_t ArchiveLittleEndian(const std::string& bytes, size_t offset, size_t size) {
    uint32_t value = 0;
    for (size_t i = 0; i < size; ++i) {
        // The step through uint8_t matters where char is signed: 0xff would otherwise widen to
        // 0xffffffff and set the higher bytes as well.
        value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + i])) << (8 * i);
    }
    return value;
}

// The packets of the first logical stream of an Ogg file: segments joined until one shorter than 255.
std::vector<std::string> ArchiveOggPackets(const std::string& file) {
    std::vector<std::string> packets;
    // Lives outside the page loop, because a packet can start on one page and go on in the next.
    std::string current;
    size_t offset = 0;
    // A page starts with 27 fixed bytes, the last of which counts the entries of the segment table
    // that follows. The loop ends at the first place that does not look like a page.
    while (offset + 27 <= file.size() && file.compare(offset, 4, "OggS") == 0) {
        const size_t segments = static_cast<uint8_t>(file[offset + 26]);
        size_t data = offset + 27 + segments;
        if (data > file.size()) {
            break;
        }
        for (size_t i = 0; i < segments; ++i) {
            const size_t length = static_cast<uint8_t>(file[offset + 27 + i]);
            // Cut-off data ends the walk. Packets completed so far are returned and the partial
            // one is dropped.
            if (data + length > file.size()) {
                return packets;
            }
            current.append(file, data, length);
            data += length;
            // Segments of 255, 255 and 10 bytes form one packet of 520. A packet of exactly 255
            // bytes is closed by a segment of length 0, which passes this test too.
            if (length < 255) {
                packets.push_back(current);
                current.clear();
            }
        }
        offset = data;
    }
    return packets;
}

// The frames of an IVF file.
std::vector<std::string> ArchiveIvfFrames(const std::string& file) {
    std::vector<std::string> frames;
    // Input that is too short or has another signature yields no frames, which the callers notice
    // by asserting the frame count.
    if (file.size() < 32 || file.compare(0, 4, "DKIF") != 0) {
        return frames;
    }
    // The header states its own length in two bytes at offset 6, so the first frame is found from
    // the file rather than from a constant.
    size_t offset = ArchiveLittleEndian(file, 6, 2);
    while (offset + 12 <= file.size()) {
        // Each frame has a 12-byte header: four bytes of size, then a time stamp that is skipped
        // here. A frame that runs past the end of the file is left out.
        const size_t size = ArchiveLittleEndian(file, offset, 4);
        if (offset + 12 + size > file.size()) {
            break;
        }
        frames.push_back(file.substr(offset + 12, size));
        offset += 12 + size;
    }
    return frames;
}

// Splits at white space and knows no quoting. An argument that may contain a space, such as a
// scratch path, has to be added to the list separately.
std::vector<std::string> ArchiveWords(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream stream(text);
    for (std::string word; stream >> word;) {
        words.push_back(word);
    }
    return words;
}

// Copies through the buffer's byte accessor, so that frames can be compared as strings.
std::string ArchiveBytesOf(const memory::IBuffer& buffer) {
    std::string bytes(buffer.GetSize(), '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(buffer.GetUInt8(i));
    }
    return bytes;
}

// Mean squared error of the Y, U and V planes of a decoded picture against an I420 source frame, as PSNR.
double ArchivePicturePsnr(const vpx_image_t& image, const std::string& source) {
    // The error is summed over the three planes together, so each sample weighs the same and luma
    // makes up two thirds of the result.
    double squared = 0;
    size_t count = 0;
    size_t offset = 0;
    for (int plane = 0; plane < 3; ++plane) {
        const int width = plane == 0 ? kArchiveWidth : kArchiveWidth / 2;
        const int height = plane == 0 ? kArchiveHeight : kArchiveHeight / 2;
        for (int y = 0; y < height; ++y) {
            // Decoded rows lie stride bytes apart, which can be more than the width, whereas the
            // source is packed without padding. Hence the two sides are indexed differently.
            const uint8_t* row = image.planes[plane] + static_cast<ptrdiff_t>(y) * image.stride[plane];
            for (int x = 0; x < width; ++x) {
                const double difference = static_cast<double>(row[x]) -
                                          static_cast<uint8_t>(source[offset + static_cast<size_t>(y) * width + x]);
                squared += difference * difference;
                ++count;
            }
        }
        // Moves to the next plane of the source: 0 for Y, 19200 for U and 24000 for V, with the
        // picture ending at 28800.
        offset += static_cast<size_t>(width) * height;
    }
    const double mse = squared / static_cast<double>(count);
    // Identical pictures have no error and would divide by zero, so they get a fixed high value.
    // As a measure, an error of 6.5 gives about 40 dB.
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// Builds the archive pipeline factory on shared test services and a clock set by hand. A test
// subscribes to a described stream, attaches pipelines that end in a recording device, publishes
// RTP at the origin and then reads what the device got.
class ArchivePipelinesTest : public testing::Test {
protected:
    // Replaces origin_ on each call. A test with two streams has to save the first origin before
    // it subscribes again.
    std::shared_ptr<webrtc::IStreamSubscription> Subscribe(const std::string& section) {
        origin_ = services_.streams.streamManager->CreateStream(
            services_.streams.Read(webrtc::test::StreamTestServices::SessionLines() + section));
        return services_.streams.streamManager->SubscribeToStream(origin_);
    }
    // With an empty argument the section declares no SSRC, which the refusal test makes use of.
    static std::string OpusSection(const std::string& ssrcLines) {
        return "m=audio 9 UDP/TLS/RTP/SAVPF 111\nc=IN IP4 0.0.0.0\na=rtpmap:111 opus/48000/2\n" + ssrcLines;
    }

    // One RTP packet as the connection hands it on: the header parsed, its bytes still in front, its time
    // stamp already on the playback time line.
    std::shared_ptr<Payload> Rtp(uint8_t payloadType, uint32_t ssrc, uint64_t sequenceNumber, uint32_t rtpTimeStamp,
                                 const Payload::TimeStamp& timeStamp, bool marker, const std::string& body) const {
        std::string packet(12, '\0');
        // RTP version 2 with no padding, extension or contributing sources, so the header is
        // exactly 12 bytes.
        packet[0] = static_cast<char>(0x80);
        // The marker is the top bit and the type takes the lower seven: type 100 gives 0xe4 with
        // the marker and 0x64 without.
        packet[1] = static_cast<char>((marker ? 0x80 : 0) | payloadType);
        // Header fields go out highest byte first, so 500 becomes 0x01 0xf4. The header has room
        // for the low 16 bits of the sequence number; the payload below carries it whole.
        for (int i = 0; i < 2; ++i) {
            packet[2 + i] = static_cast<char>((sequenceNumber >> (8 * (1 - i))) & 0xff);
        }
        for (int i = 0; i < 4; ++i) {
            packet[4 + i] = static_cast<char>((rtpTimeStamp >> (8 * (3 - i))) & 0xff);
            packet[8 + i] = static_cast<char>((ssrc >> (8 * (3 - i))) & 0xff);
        }
        packet += body;
        auto buffer = services_.bufferFactory->CreateBuffer(packet.size(), packet.size());
        buffer->CopyDataToBuffer(0, packet.data(), packet.size());
        pipeline::rtp::RtpPayloadInfo info;
        info.type = payloadType;
        // Has to equal the length of the header written above, since it marks where the body
        // begins.
        info.headerSize = 12;
        // Repeats the header's values as payload properties, taken from the same arguments so that
        // the two cannot disagree.
        return pipeline::PayloadBuilder()
            .WithMediaType(pipeline::MediaType::kRtp)
            .WithMediaProtocol(pipeline::MediaProtocol::kTavrin)
            .WithMediaData(std::shared_ptr<const memory::IBuffer>(std::move(buffer)))
            .WithSequenceNumber(sequenceNumber)
            .WithRtpTimeStamp(rtpTimeStamp)
            .WithTimeStamp(timeStamp)
            .WithTimeStampRepresentation(pipeline::TimeStampRepresentation::kPresentation)
            .WithLocalTimeStamp(timeStamp)
            .WithMarker(marker ? pipeline::MediaMarker::kLastPacketInFrame : pipeline::MediaMarker::kNone)
            .WithPayloadIdentifier(pipeline::PayloadIdentifier(ssrc))
            .WithPayloadInfo(pipeline::PayloadInfo(info, pipeline::MediaType::kRtp))
            .BuildPayload();
    }

    // Reads the settable clock, not the real one, so the value moves when a test advances it.
    Payload::TimeStamp Now() const { return clock_->GetSteadyClockTimePoint().time_since_epoch(); }

    // Puts the common options first and the output path last, where ffmpeg expects it, and returns
    // the bytes of the written file. A failed run is recorded but does not stop the test here;
    // callers assert on what they parsed from the result.
    static std::string Ffmpeg(const ScratchDirectory& scratch, const std::vector<std::string>& arguments,
                              const std::string& output) {
        std::vector<std::string> command{"ffmpeg", "-hide_banner", "-loglevel", "error", "-y"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        command.push_back(scratch.File(output));
        const auto result = ExternalProcess::Run(command, "", std::chrono::seconds(60));
        EXPECT_EQ(result.exitCode, 0) << result.errors;
        return scratch.ReadFile(output);
    }

    media::test::TranscoderTestServices services_;
    // The archive's clock: holds and gap-fill triggers fall due only when the test says.
    const std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ =
        std::make_shared<tavrin::test::SettableTimeProvider>();
    // The origin of the latest Subscribe call; publishing to it feeds that stream.
    std::shared_ptr<webrtc::IStreamOrigin> origin_;
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("WebM", boost::none, false);
    const std::shared_ptr<ISynchronizationService> synchronization_ = std::make_shared<PassThroughSynchronization>();
    // Takes services_, clock_ and nothing else of the fixture, so these have to be built before
    // it.
    const std::shared_ptr<ArchivePipelineFactory> factory_ = std::make_shared<ArchivePipelineFactory>(
        services_.bufferFactory, services_.payloadFactory, services_.payloadPipelineFactory,
        services_.renderDeviceFactory,
        std::make_shared<pipeline::video::KeyFrameRequestThrottlingPayloadFilterFactory>(clock_),
        services_.controlPackets, clock_, services_.threads, nullptr, nullptr, services_.streams.disposableFactory,
        services_.eventHandlerFactory, services_.observables, nullptr,
        std::make_shared<audio::SilenceAudioSignalGeneratorFactory>(services_.bufferFactory), nullptr, nullptr, nullptr,
        std::make_shared<math::IntervalExponentialMovingAverageFactory>(), nullptr, nullptr,
        std::make_shared<ClockRateResolverFactory>());
};

// A 440 Hz tone through libopus, with 100 ms of packets lost and two packets swapped on the way: the archive
// gets PCM on one unbroken time line, the lost run filled, the tone where it belongs before and after it.
TEST_F(ArchivePipelinesTest, AudioReachesTheArchiveDecodedInOrderWithItsGapFilled) {
    ScratchDirectory scratch("archive-audio");
    const auto packets =
        ArchiveOggPackets(Ffmpeg(scratch,
                                 ArchiveWords("-f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 "
                                              "-ac 2 -c:a libopus -b:a 96k -frame_duration 20 "
                                              "-application audio"),
                                 "tone.ogg"));
    ASSERT_GT(packets.size(), 90u) << "identification and comment headers, then 20 ms packets";
    // Skips the two header packets and keeps 90 audio packets, which is 1.8 s of tone.
    const std::vector<std::string> opus(packets.begin() + 2, packets.begin() + 92);
    // Packets 40 to 44 are left out, which is the time from 800 to 900 ms.
    const size_t lostBegin = 40;
    const size_t lostEnd = 45;  // 100 ms lost
    const microseconds bufferDuration(2000000);

    auto subscription = Subscribe(OpusSection("a=ssrc:" + std::to_string(kArchiveAudioSsrc) + " cname:archive\n"));
    const auto device = std::make_shared<RecordingArchiveDevice>(services_.eventHandlerFactory);
    // The pipelines are attached before the first packet is published, so that the start of the
    // stream is not missed.
    factory_->CreateAudioArchivePipelines(device, {subscription}, synchronization_, bufferDuration, logger_);

    // The stream starts 100 ms ahead of the clock, which stands still while the packets are sent.
    const Payload::TimeStamp base = Now() + microseconds(100000);
    std::vector<size_t> order;
    for (size_t index = 0; index < opus.size(); ++index) {
        if (index < lostBegin || index >= lostEnd) {
            order.push_back(index);
        }
    }
    // Positions 10 and 11 lie before the loss, so they are packets 10 and 11 themselves.
    std::swap(order[10], order[11]);
    // Sequence number and both times follow from the source index, so the lost packets leave a
    // real hole: numbers 41 to 45 and 4800 ticks of RTP time are missing.
    const auto publish = [&](size_t index) {
        origin_->PublishRtpMessage(Rtp(kArchiveOpusPayloadType, kArchiveAudioSsrc, 1 + index,
                                       static_cast<uint32_t>(index * kArchiveOpusFrameSamples),
                                       base + microseconds(20000 * index), false, opus[index]));
    };
    for (const size_t index : order) {
        publish(index);
        // Paced so that the queues, bounded by media duration, never overflow.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // An RTP packet of another SSRC is not archived.
    origin_->PublishRtpMessage(Rtp(kArchiveOpusPayloadType, kArchiveAudioSsrc + 1, 500, 0, base, false, opus[0]));
    // Waits until the last payload recorded ends at or after the given time. The check for an
    // empty list has to come first, as there is no last element to ask then.
    const auto archivedUpTo = [&](const Payload::TimeStamp& end) {
        return tavrin::test::WaitUntil([&] {
            const auto audio = device->Of(pipeline::MediaType::kAudio);
            return !audio.empty() && audio.back()->GetTimeStamp() + audio.back()->GetDuration() >= end;
        });
    };
    ASSERT_TRUE(archivedUpTo(base + microseconds(20000 * lostBegin))) << "what precedes the loss flows at once";

    // The audio after the loss is held for the buffer duration, waiting for what is missing; then the
    // decoder fills the loss. That is before the gap-fill trigger falls due (1.1 buffer durations after the
    // last audio). A late copy of an early packet wakes the reordering stage to look again.
    clock_->Advance(base + microseconds(20000 * lostEnd) + bufferDuration + microseconds(1000) - Now());
    publish(20);
    const Payload::TimeStamp end = base + microseconds(20000 * opus.size());
    ASSERT_TRUE(archivedUpTo(end)) << device->Of(pipeline::MediaType::kAudio).size();

    // Place every sample of the archive on the source's sample clock.
    const size_t total = opus.size() * kArchiveOpusFrameSamples;
    // One slot for each of the 86400 source samples. A slot that nothing writes keeps 0, and
    // written tells it apart from a true zero.
    std::vector<double> signal(total, 0.0);
    std::vector<int> written(total, 0);
    Payload::TimeStamp previousEnd(0);
    for (const auto& payload : device->Of(pipeline::MediaType::kAudio)) {
        EXPECT_EQ(payload->GetMediaProtocol(), pipeline::MediaProtocol::kPcm);
        EXPECT_EQ(payload->GetPayloadIdentifier(), pipeline::PayloadIdentifier(kArchiveAudioSsrc));
        const auto& info = payload->GetPayloadInfo().GetAudioInfo();
        ASSERT_EQ(info.sampleRate, 48000u);
        ASSERT_EQ(info.channels, pipeline::audio::AudioChannels::kStereo);
        // Zero marks that no payload came before. Payloads outside the sent time span are not held
        // to the 1 ms limit.
        if (previousEnd.count() != 0 && payload->GetTimeStamp() >= base && payload->GetTimeStamp() < end) {
            EXPECT_LE(std::abs((payload->GetTimeStamp() - previousEnd).count()), 1000)
                << "the archive's audio has no hole and no overlap: " << *payload;
        }
        previousEnd = payload->GetTimeStamp() + payload->GetDuration();
        const auto& data = payload->GetMediaData();
        // Turns a time into a source sample index: 20000 microseconds give 960. Rounding absorbs
        // times cut to microseconds, since 19999 gives 959.95 and would otherwise land one sample
        // early.
        const int64_t first = static_cast<int64_t>(
            std::llround(static_cast<double>((payload->GetTimeStamp() - base).count()) * 48000.0 / 1e6));
        for (size_t sample = 0; sample < info.samples; ++sample) {
            const int64_t at = first + static_cast<int64_t>(sample);
            // A payload can begin before base or reach past the end, so the index is signed and
            // samples outside the source are skipped.
            if (at < 0 || at >= static_cast<int64_t>(total)) {
                continue;
            }
            // A stereo sample takes four bytes, and the left channel is read from the first two,
            // low byte first. The cast restores the sign: 0xff 0xff gives 65535 and then -1.
            signal[at] = static_cast<int16_t>(data->GetUInt8(sample * 4) | (data->GetUInt8(sample * 4 + 1) << 8));
            ++written[at];
        }
    }
    // Where two payloads meet, up to the gap the filler ignores (100 us, under five samples) may stay unwritten.
    size_t missing = 0;
    size_t longestMissingRun = 0;
    size_t run = 0;
    size_t twice = 0;
    for (const int count : written) {
        // Counts unwritten slots in a row and restarts at a written one: counts of 1, 0, 0, 1 give
        // a longest run of 2.
        run = count == 0 ? run + 1 : 0;
        longestMissingRun = std::max(longestMissingRun, run);
        missing += count == 0 ? 1 : 0;
        twice += count > 1 ? 1 : 0;
    }
    EXPECT_LE(longestMissingRun, 6u) << "every part of the stream's time line is written, the lost 100 ms included";
    EXPECT_LE(missing, 24u);
    EXPECT_LE(twice, 48u) << "neighbours meet within a millisecond";

    // One sine fitted across the time before and after the loss: it matches only if the audio after the
    // loss sits where the source had it.
    const auto window = [](size_t packet) { return packet * kArchiveOpusFrameSamples; };
    // Leaves out the first 100 ms and the 100 ms after the loss, where the decoder is still
    // settling. That leaves samples 4800 to 38400 and 48000 to 86400.
    std::vector<std::pair<size_t, size_t>> ranges{{window(5), window(lostBegin)}, {window(lostEnd + 5), total}};
    // Sums for a least-squares fit of a times sine plus b times cosine. Fitting both absorbs a
    // constant delay of the codec, while a shift of the later range alone would spoil the fit: 1
    // ms is 0.44 of a period.
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
    for (const auto& range : ranges) {
        for (size_t k = range.first; k < range.second; ++k) {
            const double phase = 2.0 * M_PI * kArchiveToneFrequency * static_cast<double>(k) / 48000.0;
            const double s = std::sin(phase);
            const double c = std::cos(phase);
            ss += s * s;
            cc += c * c;
            sc += s * c;
            ys += signal[k] * s;
            yc += signal[k] * c;
        }
    }
    // Solves the two equations by Cramer's rule. The ranges cover 308 and 352 whole periods, so
    // the determinant is far from zero.
    const double determinant = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / determinant;
    const double b = (yc * ss - ys * sc) / determinant;
    for (const auto& range : ranges) {
        double power = 0;
        double noise = 0;
        for (size_t k = range.first; k < range.second; ++k) {
            const double phase = 2.0 * M_PI * kArchiveToneFrequency * static_cast<double>(k) / 48000.0;
            const double fitted = a * std::sin(phase) + b * std::cos(phase);
            power += fitted * fitted;
            noise += (signal[k] - fitted) * (signal[k] - fitted);
        }
        // The floor of 1 keeps a perfect match from dividing by zero. Each range is judged
        // separately, so a bad one cannot hide behind the other.
        const double snr = 10.0 * std::log10(power / std::max(noise, 1.0));
        EXPECT_GT(snr, 35.0) << "samples " << range.first << " to " << range.second;
    }
    // The length of (a, b) is the amplitude whatever the phase. The ratio above says nothing of
    // loudness, and a faint but clean tone would pass it.
    EXPECT_GT(std::hypot(a, b), 2000.0) << "ffmpeg's sine is at an eighth of full scale";

    // Releasing the subscription releases its pipeline and its hold on the archive device.
    const std::weak_ptr<webrtc::IStreamSubscription> released = subscription;
    subscription.reset();
    EXPECT_TRUE(released.expired());
    // Polled, as other threads may let go of the device a little later. The one remaining
    // reference is the test's own.
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return device.use_count() == 1; })) << device.use_count();
    const size_t archived = device->Of(pipeline::MediaType::kAudio).size();
    origin_->PublishRtpMessage(Rtp(kArchiveOpusPayloadType, kArchiveAudioSsrc, 1 + opus.size(),
                                   static_cast<uint32_t>(opus.size() * kArchiveOpusFrameSamples), end, false,
                                   opus.back()));
    // There is no event to wait for when nothing should happen, so the test gives a wrongly
    // archived packet 50 ms to turn up.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(device->Of(pipeline::MediaType::kAudio).size(), archived);
}

// A subscription that cannot be archived fails the call before anything is attached to the ones before it:
// no pipeline is left running for an archive that was refused.
TEST_F(ArchivePipelinesTest, AudioSubscriptionsGetNoPipelineWhenOneOfThemCannotBeArchived) {
    const auto archivable = Subscribe(OpusSection("a=ssrc:" + std::to_string(kArchiveAudioSsrc) + " cname:archive\n"));
    // Saved because the next Subscribe call replaces origin_.
    const auto archivableOrigin = origin_;
    // Comes second in the list below, so the failure is met after a stream that could have been
    // archived.
    const auto withoutSsrc = Subscribe(OpusSection(""));
    const auto device = std::make_shared<RecordingArchiveDevice>(services_.eventHandlerFactory);
    // Stays empty if nothing is thrown, and the search for the message then fails the test.
    std::string failure;
    try {
        factory_->CreateAudioArchivePipelines(device, {archivable, withoutSsrc}, synchronization_,
                                              microseconds(2000000), logger_);
    } catch (const std::exception& exception) {
        failure = exception.what();
    }
    EXPECT_NE(failure.find("Unable to obtain SSRC from SDP"), std::string::npos) << failure;
    // Checked without waiting: the device must not have been attached at all, not merely let go of
    // later.
    EXPECT_EQ(device.use_count(), 1) << "no subscription holds the device";
    EXPECT_EQ(archivable.use_count(), 1);
    // Publishes on the good stream after the refusal; a pipeline left on it would pass something
    // on to the device.
    archivableOrigin->PublishRtpMessage(
        Rtp(kArchiveOpusPayloadType, kArchiveAudioSsrc, 1, 0, Now(), false, std::string("\xfc\xff\xfe", 3)));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(device->Of(pipeline::MediaType::kAudio).empty());
    EXPECT_TRUE(device->Of(pipeline::MediaType::kControl).empty()) << "not even the stream's start";
}

// VP8 from libvpx, sent from a picture before its first key frame and with two packets swapped: the archive
// gets whole frames from that key frame on, in order, on the sender's time line, that decode to the pictures
// ffmpeg encoded from.
TEST_F(ArchivePipelinesTest, VideoReachesTheArchiveAsWholeOrderedFramesFromAKeyFrameOn) {
    ScratchDirectory scratch("archive-video");
    const std::string size = std::to_string(kArchiveWidth) + "x" + std::to_string(kArchiveHeight);
    const std::string source = Ffmpeg(scratch,
                                      {"-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=30", "-frames:v", "40",
                                       "-pix_fmt", "yuv420p", "-f", "rawvideo"},
                                      "source.yuv");
    // One and a half bytes per pixel in I420, here 28800 per picture. The quality check later cuts
    // the source into pieces of this size.
    const size_t pictureSize = kArchiveWidth * kArchiveHeight * 3 / 2;
    ASSERT_EQ(source.size(), 40 * pictureSize);
    // Key frames exactly every tenth picture, and no hidden alternative reference frames.
    auto encoding = ArchiveWords("-f rawvideo -pix_fmt yuv420p -s " + size + " -r 30 -i");
    // Added as one argument of its own, so that a space in the scratch path does not split it.
    encoding.push_back(scratch.File("source.yuv"));
    for (auto& word : ArchiveWords("-c:v libvpx -b:v 2M -g 10 -force_key_frames expr:eq(mod(n,10),0) "
                                   "-auto-alt-ref 0 -lag-in-frames 0 -deadline realtime -f ivf")) {
        encoding.push_back(std::move(word));
    }
    const auto frames = ArchiveIvfFrames(Ffmpeg(scratch, encoding, "video.ivf"));
    ASSERT_EQ(frames.size(), 40u);
    // In VP8 the lowest bit of a frame's first byte is 0 for a key frame.
    const auto isKeyFrame = [](const std::string& frame) { return (static_cast<uint8_t>(frame[0]) & 1) == 0; };
    // Everything below builds on this pattern, above all that the first key frame after frame 5 is
    // frame 10.
    for (size_t index = 0; index < frames.size(); ++index) {
        ASSERT_EQ(isKeyFrame(frames[index]), index % 10 == 0) << index;
    }

    auto subscription = Subscribe("m=video 9 UDP/TLS/RTP/SAVPF 100\nc=IN IP4 0.0.0.0\na=rtpmap:100 VP8/90000\na=ssrc:" +
                                  std::to_string(kArchiveVideoSsrc) + " cname:archive\n");
    const auto device = std::make_shared<RecordingArchiveDevice>(services_.eventHandlerFactory);
    factory_->CreateVideoArchivePipelines(device, subscription, synchronization_, microseconds(2000000), logger_);

    // Packets of frames 5 to 39 (RFC 7741: a one-byte descriptor, S on a frame's first packet; the marker
    // on its last).
    const Payload::TimeStamp base = Now() + microseconds(100000);
    // Starts in the middle of a group: frames 5 to 9 build on frame 0, which is not sent, so they
    // cannot be decoded.
    const size_t firstSent = 5;
    std::vector<std::shared_ptr<Payload>> packets;
    uint64_t sequenceNumber = 1;
    for (size_t index = firstSent; index < frames.size(); ++index) {
        const std::string& frame = frames[index];
        for (size_t offset = 0; offset < frame.size(); offset += kArchiveVp8Fragment) {
            // A frame of 900 bytes goes out as 400, 400 and 100. One of exactly 800 ends with its
            // second packet, so no empty packet follows.
            const bool last = offset + kArchiveVp8Fragment >= frame.size();
            // Built by count, because a string made from the literal zero byte alone would be
            // empty.
            const std::string descriptor(1, offset == 0 ? '\x10' : '\x00');
            // 3000 ticks per picture are 90000 divided by 30.
            packets.push_back(Rtp(kArchiveVp8PayloadType, kArchiveVideoSsrc, sequenceNumber++,
                                  static_cast<uint32_t>(index * 3000), base + kArchiveFrameInterval * index, last,
                                  descriptor + frame.substr(offset, kArchiveVp8Fragment)));
        }
    }
    // Two packets of the second key frame's picture arrive the wrong way round.
    size_t swapped = 0;
    // Needs no check for the end of the list, since frame 20 is among those sent. It stops at the
    // packet that starts the frame.
    while (packets[swapped]->GetRtpTimeStamp() != 20 * 3000) {
        ++swapped;
    }
    ASSERT_EQ(packets[swapped + 1]->GetRtpTimeStamp(), 20u * 3000) << "the key frame takes more than one packet";
    // The packet that starts the frame now arrives second, so the frame comes out whole only if
    // the packets are put back in order.
    std::swap(packets[swapped], packets[swapped + 1]);
    // No frame sent has time stamp 0, the first being 15000, so the pause comes before the first
    // frame too. Packets of the same frame follow each other without one.
    uint32_t previousFrame = 0;
    for (const auto& packet : packets) {
        if (previousFrame != packet->GetRtpTimeStamp()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            previousFrame = packet->GetRtpTimeStamp();
        }
        origin_->PublishRtpMessage(packet);
    }

    ASSERT_TRUE(tavrin::test::WaitUntil([&] {
        const auto video = device->Of(pipeline::MediaType::kVideo);
        // Frame 39 is the last one sent, so once it is at the end of the list the earlier ones
        // should be there as well.
        return !video.empty() && video.back()->GetRtpTimeStamp() == 39 * 3000;
    })) << device->Of(pipeline::MediaType::kVideo).size();

    const auto archived = device->Of(pipeline::MediaType::kVideo);
    ASSERT_EQ(archived.size(), 30u) << "frames 5 to 9 precede the first key frame";
    // One decoder takes the frames in turn, because frames between key frames build on the
    // pictures decoded before them. A missing or misplaced frame would spoil those after it.
    vpx_codec_ctx_t decoder;
    ASSERT_EQ(vpx_codec_dec_init(&decoder, vpx_codec_vp8_dx(), nullptr, 0), VPX_CODEC_OK);
    for (size_t position = 0; position < archived.size(); ++position) {
        const auto& frame = archived[position];
        // The archive begins at frame 10, so position 0 is compared with source picture 10 and
        // position 29 with picture 39.
        const size_t index = 10 + position;
        SCOPED_TRACE(index);
        EXPECT_EQ(frame->GetMediaProtocol(), pipeline::MediaProtocol::kVp8);
        EXPECT_EQ(frame->GetRtpTimeStamp(), index * 3000);
        EXPECT_EQ(frame->GetTimeStamp(), base + kArchiveFrameInterval * index) << "on the sender's time line";
        const std::string bytes = ArchiveBytesOf(*frame->GetMediaData());
        EXPECT_EQ(bytes, frames[index]) << "the whole frame, its descriptors gone";
        EXPECT_EQ(isKeyFrame(bytes), index % 10 == 0);
        ASSERT_EQ(vpx_codec_decode(&decoder, reinterpret_cast<const uint8_t*>(bytes.data()),
                                   static_cast<unsigned int>(bytes.size()), nullptr, 0),
                  VPX_CODEC_OK);
        // Starts at null for each decoded frame to fetch its first picture. The picture belongs to
        // the decoder and is used before the next decode call.
        vpx_codec_iter_t iterator = nullptr;
        const vpx_image_t* image = vpx_codec_get_frame(&decoder, &iterator);
        ASSERT_NE(image, nullptr);
        // The size is asserted first, because the quality check reads 160 by 120 samples whatever
        // the picture holds.
        ASSERT_EQ(static_cast<int>(image->d_w), kArchiveWidth);
        ASSERT_EQ(static_cast<int>(image->d_h), kArchiveHeight);
        // 40 dB allows a mean squared error of about 6.5, enough for the loss of encoding but not
        // for a neighbouring picture passed off as this one.
        EXPECT_GT(ArchivePicturePsnr(*image, source.substr(index * pictureSize, pictureSize)), 40.0);
    }
    vpx_codec_destroy(&decoder);

    const std::weak_ptr<webrtc::IStreamSubscription> released = subscription;
    subscription.reset();
    EXPECT_TRUE(released.expired());
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return device.use_count() == 1; })) << device.use_count();
}

// A stream that offers VP8 and H.264 is archived in its first protocol, under its first payload type, and
// the archive says so; payloads of the other type are not archived.
TEST_F(ArchivePipelinesTest, VideoOfSeveralProtocolsIsArchivedInTheFirst) {
    ScratchDirectory scratch("archive-protocols");
    // The pictures may be smaller than in the test above, as frames are compared byte by byte here
    // and not decoded.
    const auto frames = ArchiveIvfFrames(Ffmpeg(
        scratch, ArchiveWords("-f lavfi -i testsrc2=size=64x48:rate=30 -frames:v 2 -c:v libvpx -f ivf"), "two.ivf"));
    ASSERT_EQ(frames.size(), 2u);
    // Has to exist before the pipelines are created, since that call writes the message looked
    // for.
    const tavrin::test::CapturingLogSink logs;
    // The order of the payload types matters: 100 comes first, which makes VP8 the protocol that
    // is archived.
    auto subscription = Subscribe(
        "m=video 9 UDP/TLS/RTP/SAVPF 100 102\nc=IN IP4 0.0.0.0\na=rtpmap:100 VP8/90000\na=rtpmap:102 "
        "H264/90000\na=ssrc:" +
        std::to_string(kArchiveVideoSsrc) + " cname:archive\n");
    const auto device = std::make_shared<RecordingArchiveDevice>(services_.eventHandlerFactory);
    factory_->CreateVideoArchivePipelines(device, subscription, synchronization_, microseconds(200000), logger_);
    EXPECT_TRUE(
        logs.Contains("Stream has more than one video protocol [VP8, H264], but only the first one will be "
                      "archived: [VP8] for video SSRCs [2222]"));

    const Payload::TimeStamp base = Now() + microseconds(100000);
    // The key frame under the H.264 type stays RTP and is dropped; under the VP8 type both frames pass.
    origin_->PublishRtpMessage(Rtp(102, kArchiveVideoSsrc, 1, 0, base, true, std::string(1, '\x10') + frames[0]));
    // The same picture and RTP time as the dropped packet, under the next sequence number. Each
    // frame fits in one packet here, so that packet both starts the frame and carries the marker.
    origin_->PublishRtpMessage(
        Rtp(kArchiveVp8PayloadType, kArchiveVideoSsrc, 2, 0, base, true, std::string(1, '\x10') + frames[0]));
    origin_->PublishRtpMessage(Rtp(kArchiveVp8PayloadType, kArchiveVideoSsrc, 3, 3000, base + kArchiveFrameInterval,
                                   true, std::string(1, '\x10') + frames[1]));
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return device->Of(pipeline::MediaType::kVideo).size() == 2; }));
    // Gives a surplus frame time to arrive before the count is taken again; the wait above ends as
    // soon as there are two.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto archived = device->Of(pipeline::MediaType::kVideo);
    ASSERT_EQ(archived.size(), 2u);
    EXPECT_EQ(ArchiveBytesOf(*archived[0]->GetMediaData()), frames[0]);
    EXPECT_EQ(ArchiveBytesOf(*archived[1]->GetMediaData()), frames[1]);
    // The packet of the other type must not reach the device as raw RTP either.
    EXPECT_TRUE(device->Of(pipeline::MediaType::kRtp).empty());
}

}  // namespace
}  // namespace media
}  // namespace tavrin
