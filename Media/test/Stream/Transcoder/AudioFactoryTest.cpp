// The audio transcoder over the real stream layer and codecs: refusals, the relay of an unchanged
// protocol, descriptions rewritten to the output protocol, sender reports under the output SSRC, and
// a tone encoded to Opus that GStreamer decodes back to the tone.
#include "Media/Stream/Transcoder/AudioFactory.h"

#include "TranscoderTestMedia.h"

#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/ScratchDirectory.h"
#include "CommonTest/WaitUntil.h"
#include "Media/ProcessedStreamException.h"
#include "Pipeline/Audio/AudioPayloadInfo.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/Rtp/RtpPayloadInfo.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacketBuilder.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Webrtc/StreamHelper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace media {
namespace stream {
namespace transcoder {
namespace {

using pipeline::MediaProtocol;

// The expected log text and the SSRC regex below spell this number out as 1234, so they have to
// change with it.
constexpr uint32_t kInputSsrc = 1234;

class AudioFactoryTest : public test::TranscoderTest {
protected:
    // Builds one audio section of a description. Each line in rtpMaps must end in a newline,
    // because the a=ssrc line is appended directly behind it.
    static std::string Section(const std::string& formats, const std::string& rtpMaps, uint32_t ssrc = kInputSsrc) {
        return "m=audio 9 UDP/TLS/RTP/SAVPF " + formats + "\nc=IN IP4 0.0.0.0\n" + rtpMaps +
               "a=ssrc:" + std::to_string(ssrc) + " cname:transcoder-test\n";
    }
    static std::string OpusSection() { return Section("111", "a=rtpmap:111 opus/48000/2\n"); }
};

// Each row names an output that makes ConvertStream throw, together with the step and message
// expected in the exception text. The messages are regular expressions, hence the escaped
// brackets.
TEST_F(AudioFactoryTest, RefusesInputsAndOutputsItCannotConvert) {
    struct Row {
        std::string sections;
        MediaProtocol output;
        std::string step;
        std::string message;
    };
    const std::vector<Row> rows = {
        {OpusSection(), MediaProtocol::kVorbis, "VerifyInputs", "Unsupported outputMediaProtocol: \\[vorbis\\]"},
        // The first default table has a row for PCMU; it is still no output of this factory.
        {OpusSection(), MediaProtocol::kPcmu, "VerifyInputs", "Unsupported outputMediaProtocol: \\[PCMU\\]"},
        {OpusSection(), MediaProtocol::kH264, "VerifyInputs", "Unsupported outputMediaProtocol: \\[H264\\]"},
    };
    const auto factory = services_.audioFactory;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.message);
        const auto input = Input(row.sections);
        AudioOptions options;
        options.outputMediaProtocol = row.output;
        try {
            // The exception has to come out of this call itself; a refusal reported later through
            // the stream would not count.
            factory->ConvertStream(input, options);
            // Reached only when nothing was thrown. It is a non-fatal failure, so the remaining
            // rows still run.
            ADD_FAILURE() << "no exception";
        } catch (const ProcessedStreamException& error) {
            // regex_match covers the whole text, so what() has to end with the row's message,
            // right after the line number.
            EXPECT_TRUE(std::regex_match(std::string(error.what()),
                                         std::regex(".*" + row.step + "\\(.*\\).*, line [0-9]+: " + row.message)))
                << error.what();
        }
    }
}

// Opus in and Opus out: the output is a stream of its own with its own id, yet description, SSRC
// and packets are those of the input.
TEST_F(AudioFactoryTest, TheSameProtocolIsRelayedUnderTheInputsDescriptionAndSsrc) {
    const auto input = Input(OpusSection());
    // Created before the conversion, since the line checked below is logged while ConvertStream
    // runs.
    tavrin::test::CapturingLogSink log;
    AudioOptions options;
    options.outputMediaProtocol = MediaProtocol::kOpus;
    auto output = services_.audioFactory->ConvertStream(input, options);

    EXPECT_EQ(Written(output), Written(input));
    EXPECT_EQ(webrtc::StreamHelper::GetSsrc(output), kInputSsrc);
    EXPECT_NE(output->GetStreamId(), input->GetStreamId());
    // playoutBuffer reads N/A because the options leave it unset. The text stops at the bracket,
    // before the part that identifies the input stream.
    EXPECT_TRUE(
        log.Contains("Creating audio transcoded stream [opus: 1234] -> [opus, playoutBuffer=N/A, "
                     "outputSsrc=1234] for input stream ["));

    // Held by pointer so that it can be destroyed before the check that nothing keeps the output
    // alive.
    auto recorder = std::make_unique<test::StreamRecorder>(*services_.streams.streamFactory, output);
    const auto data = services_.bufferFactory->CreateBuffer(3, 3);
    data->CopyDataToBuffer(0, "abc", 3);
    pipeline::rtp::RtpPayloadInfo rtp;
    // Matches the payload type that OpusSection maps to Opus.
    rtp.type = 111;
    const auto packet = pipeline::PayloadBuilder()
                            .WithMediaType(pipeline::MediaType::kRtp)
                            .WithMediaProtocol(MediaProtocol::kOpus)
                            .WithMediaData(std::shared_ptr<const memory::IBuffer>(data))
                            .WithSequenceNumber(7)
                            .WithPayloadInfo(pipeline::PayloadInfo(rtp, pipeline::MediaType::kRtp))
                            .BuildPayload();
    input->PublishRtpMessage(packet);
    input->PublishSenderReport(protocol::rtcp::parsing::RtcpSenderReportPacketBuilder()
                                   .WithSenderSsrc({kInputSsrc})
                                   .WithSenderInfo(protocol::rtcp::parsing::SenderInfo())
                                   .Build());
    // No wait comes before this, so the relay has to deliver within the publishing call. The
    // assertion is fatal because front() on an empty list is undefined.
    ASSERT_EQ(recorder->Payloads().size(), 1u);
    // Compares pointers: the recorder must get the very same payload object, not an equal copy.
    EXPECT_EQ(recorder->Payloads().front(), packet) << "relayed as it came";
    EXPECT_THAT(recorder->ReportSsrcs(), ::testing::ElementsAre(kInputSsrc));

    // The output keeps the subscription to the input and the relay; closing it ends both.
    output->Close();
    // The same packet again after Close; the count has to stay at 1.
    input->PublishRtpMessage(packet);
    EXPECT_EQ(recorder->Payloads().size(), 1u);
    // The input is still alive here, so the pointer expires only if the input's side holds no
    // owning reference to the closed output.
    const std::weak_ptr<webrtc::IStreamOrigin> weakOutput = output;
    recorder.reset();
    output.reset();
    EXPECT_TRUE(weakOutput.expired());
}

// Checks that a real conversion changes only the SSRC and the format in the description, and that
// sender reports come out late and under the new SSRC.
TEST_F(AudioFactoryTest, AnotherProtocolGetsANewSsrcAndOneFormatOfTheDefaultTables) {
    struct Row {
        std::string section;
        MediaProtocol output;
        std::string format;
    };
    // Each format is the output's payload type and rtpmap value as they must appear in the written
    // description.
    const std::vector<Row> rows = {
        {OpusSection(), MediaProtocol::kPcm, "0 PCM/8000"},
        {Section("96", "a=rtpmap:96 PCM/48000\n"), MediaProtocol::kOpus, "111 opus/48000"},
        // MP4A-LATM comes from the second, internal table.
        {OpusSection(), MediaProtocol::kMp4aLatm, "96 MP4A-LATM/48000"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.format);
        const auto input = Input(row.section);
        AudioOptions options;
        options.outputMediaProtocol = row.output;
        // Delays the output by half a second; the sleep further down has to be longer than this.
        options.playoutBuffer = std::chrono::milliseconds(500);
        tavrin::test::CapturingLogSink log;
        const auto output = services_.audioFactory->ConvertStream(input, options);

        const uint32_t ssrc = webrtc::StreamHelper::GetSsrc(output);
        EXPECT_NE(ssrc, kInputSsrc);
        // The part before the first space, so "111 opus/48000" gives "111".
        const std::string payloadType = row.format.substr(0, row.format.find(' '));
        // Derives the expected text from the input's own. The inner replacement swaps the SSRC;
        // the outer one puts the new payload type in the m= line, keeps the c= line as $2 and
        // drops the input's rtpmap. For PCM output, "SAVPF 111" becomes "SAVPF 0".
        const std::string expected = std::regex_replace(
            std::regex_replace(Written(input), std::regex("a=ssrc:1234"), "a=ssrc:" + std::to_string(ssrc)),
            std::regex("(m=audio 9 UDP/TLS/RTP/SAVPF) [0-9]+\r?\n(c=[^\n]*\n)a=rtpmap:[^\n]*\n"),
            "$1 " + payloadType + "\n$2");
        const std::string written = Written(output);
        // With the output's own rtpmap line taken out, nothing else may differ from the expected
        // text.
        EXPECT_EQ(std::regex_replace(written, std::regex("a=rtpmap:" + row.format + "\r?\n"), ""), expected) << written;
        // The line must end right after the clock rate, so "111 opus/48000/2" would not match.
        EXPECT_TRUE(std::regex_search(written, std::regex("a=rtpmap:" + row.format + "\r?\n"))) << "no channel count";
        EXPECT_TRUE(log.Contains("] -> [" + ::testing::PrintToString(row.output) +
                                 ", playoutBuffer=500ms, outputSsrc=" + std::to_string(ssrc) + "]"));

        test::StreamRecorder recorder(*services_.streams.streamFactory, output);
        input->PublishSenderReport(protocol::rtcp::parsing::RtcpSenderReportPacketBuilder()
                                       .WithSenderSsrc({kInputSsrc})
                                       .WithSenderInfo(protocol::rtcp::parsing::SenderInfo())
                                       .Build());
        // Held back as long as the media.
        EXPECT_TRUE(recorder.ReportSsrcs().empty());
        // 550 ms leaves a margin of 50 ms over the playout buffer, so the first report is due by
        // now.
        std::this_thread::sleep_for(std::chrono::milliseconds(550));
        input->PublishSenderReport(protocol::rtcp::parsing::RtcpSenderReportPacketBuilder()
                                       .WithSenderSsrc({kInputSsrc})
                                       .WithSenderInfo(protocol::rtcp::parsing::SenderInfo())
                                       .Build());
        // Accepts the output's SSRC anywhere among the reports and does not pin how many have come
        // out.
        EXPECT_THAT(recorder.ReportSsrcs(), ::testing::Contains(ssrc));
    }
}

// A 440 Hz tone of PCM payloads, encoded to Opus by the transcoder, is 440 Hz again once GStreamer's
// rtpopusdepay and opusdec decode the output's RTP.
TEST_F(AudioFactoryTest, PcmEncodedToOpusDecodesBackToTheTone) {
    constexpr uint64_t kRate = 48000;
    constexpr size_t kFrames = 50;
    // One frame is 960 samples, or 20 ms. The 50 here is frames per second; together with kFrames
    // it makes one second of sound.
    constexpr size_t kSamples = kRate / 50;
    const auto input = Input(Section("96", "a=rtpmap:96 PCM/48000\n"));
    AudioOptions options;
    options.outputMediaProtocol = MediaProtocol::kOpus;
    const auto output = services_.audioFactory->ConvertStream(input, options);
    const uint32_t ssrc = webrtc::StreamHelper::GetSsrc(output);
    // Attached before the first payload is published, so that no early packet is missed.
    test::StreamRecorder recorder(*services_.streams.streamFactory, output);

    std::vector<int16_t> source;
    for (size_t frame = 0; frame < kFrames; ++frame) {
        std::vector<int16_t> samples(kSamples);
        for (size_t index = 0; index < kSamples; ++index) {
            // Time runs on across frames: frame 1 starts at 960 / 48000 = 0.02 s. Restarting at
            // zero would break the phase at frame borders and spread power to other frequencies.
            const double t = static_cast<double>(frame * kSamples + index) / kRate;
            samples[index] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * t));
        }
        source.insert(source.end(), samples.begin(), samples.end());
        // Two bytes per sample, so 1920 bytes per frame.
        auto buffer = services_.bufferFactory->CreateBuffer(kSamples * 2, kSamples * 2);
        buffer->CopyDataToBuffer(0, samples.data(), kSamples * 2);
        pipeline::audio::AudioPayloadInfo info;
        info.channels = pipeline::audio::AudioChannels::kMono;
        info.sampleRate = kRate;
        info.samples = kSamples;
        // The RTP timestamp counts samples and grows by 960 per frame, while the other timestamp
        // grows by 20000, the microseconds in 20 ms. Both must describe the same frame length.
        input->PublishRtpMessage(pipeline::PayloadBuilder()
                                     .WithMediaType(pipeline::MediaType::kAudio)
                                     .WithMediaProtocol(MediaProtocol::kPcm)
                                     .WithMediaData(std::shared_ptr<const memory::IBuffer>(std::move(buffer)))
                                     .WithSequenceNumber(frame)
                                     .WithRtpTimeStamp(frame * kSamples)
                                     .WithTimeStamp(pipeline::Payload::TimeStamp(frame * 20000))
                                     .WithPayloadInfo(pipeline::PayloadInfo(info))
                                     .BuildPayload());
        // As a live source would: the encoder's queue holds at most half a second.
        ASSERT_TRUE(tavrin::test::WaitUntil([&] { return recorder.Payloads().size() + 1 >= frame; })) << frame;
    }
    // 48 packets are enough, the same lag the loop allows at its last frame, so the encoder may
    // still hold up to two frames.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return recorder.Payloads().size() >= kFrames - 2; }))
        << recorder.Payloads().size();
    // One snapshot serves both the checks and the file, even if another packet arrives meanwhile.
    const auto packets = recorder.Payloads();
    for (const auto& packet : packets) {
        EXPECT_EQ(packet->GetMediaType(), pipeline::MediaType::kRtp);
        EXPECT_EQ(packet->GetPayloadInfo().GetRtpInfo().type, 111);
        // The payload identifier has to carry the new SSRC too, not just the description.
        EXPECT_EQ(packet->GetPayloadIdentifier().GetValue(), ssrc);
    }

    tavrin::test::ScratchDirectory scratch;
    // rtpstreamdepay reads RFC 4571 framing, so each packet in the file needs its length in front
    // of it.
    scratch.WriteFile("opus.rtp", test::RtpStream(packets, ssrc, 48000));
    // Runs the installed GStreamer as a separate process. The payload type in the caps repeats the
    // 111 checked above, and the last caps fix the output to raw 16-bit mono at 48 kHz, the layout
    // the code below reads.
    const auto decoded = tavrin::test::ExternalProcess::Run(
        {"gst-launch-1.0", "-q", "filesrc", "location=" + scratch.File("opus.rtp"), "!",
         "application/x-rtp-stream,media=audio,clock-rate=48000,encoding-name=OPUS,payload=111", "!", "rtpstreamdepay",
         "!", "rtpopusdepay", "!", "opusdec", "!", "audioconvert", "!",
         "audio/x-raw,format=S16LE,channels=1,rate=48000", "!", "filesink", "location=" + scratch.File("out.pcm")});
    // Fatal, since without a successful run there is no decoded sound to measure.
    ASSERT_EQ(decoded.exitCode, 0) << decoded.output << decoded.errors;
    const std::string raw = scratch.ReadFile("out.pcm");
    // The file has no header, just two bytes per sample. They are copied as they are, which relies
    // on a little-endian host to match S16LE.
    std::vector<int16_t> samples(raw.size() / 2);
    std::memcpy(samples.data(), raw.data(), samples.size() * 2);
    // At least 47 frames, or 45120 samples. This also keeps samples.size() - 960 below from
    // wrapping around and leaves at least 39360 samples to measure.
    ASSERT_GE(samples.size(), (kFrames - 3) * kSamples);
    // Goertzel power at 440 Hz against other frequencies, past the codec's start.
    const auto power = [&samples](double frequency) {
        // The Goertzel recurrence needs this one cosine per frequency and keeps just its last two
        // values, so no full transform is required.
        const double coefficient = 2.0 * std::cos(2.0 * M_PI * frequency / kRate);
        double previous = 0;
        double beforePrevious = 0;
        // Skips the first 4800 samples (100 ms) and the last 960 (one frame), where the codec
        // starts and stops.
        for (size_t index = 4800; index < samples.size() - 960; ++index) {
            const double current = samples[index] + coefficient * previous - beforePrevious;
            beforePrevious = previous;
            previous = current;
        }
        // Squared magnitude, not scaled by length. That is fine because the results are only
        // compared with each other over the same window.
        return previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
    };
    const double tone = power(440);
    // A factor of 100 in power is 20 dB, so a tone at the wrong pitch or heavy distortion fails
    // here.
    for (const double other : {220.0, 660.0, 1000.0, 3000.0}) {
        EXPECT_GT(tone, 100 * power(other)) << other << " Hz";
    }
    // Written to the test report without being asserted; the ratio is taken over 220, 660 and 1000
    // Hz.
    RecordProperty("ToneOverStrongestOther", std::to_string(tone / std::max({power(220), power(660), power(1000)})));
}

// Conversions run on several threads at once, each drawing its output SSRC from the one generator.
TEST_F(AudioFactoryTest, ConversionsOnSeveralThreadsGetDistinctSsrcs) {
    constexpr size_t kThreads = 4;
    constexpr size_t kConversions = 10;
    // Made before any thread starts, one per thread, so the threads share the factory but not an
    // input.
    std::vector<std::shared_ptr<webrtc::IStreamOrigin>> inputs;
    for (size_t index = 0; index < kThreads; ++index) {
        inputs.push_back(Input(OpusSection()));
    }
    // Sized up front: each thread appends to its own inner vector and the outer one never
    // reallocates, so no lock is needed.
    std::vector<std::vector<uint32_t>> ssrcs(kThreads);
    std::vector<std::thread> threads;
    for (size_t thread = 0; thread < kThreads; ++thread) {
        // The index is captured by value because the loop goes on changing it; everything else is
        // by reference and outlives the threads thanks to the joins below.
        threads.emplace_back([&, thread] {
            AudioOptions options;
            // Must differ from the Opus input, since a relay would keep the input's SSRC and draw
            // no new one.
            options.outputMediaProtocol = MediaProtocol::kPcm;
            for (size_t index = 0; index < kConversions; ++index) {
                const auto output = services_.audioFactory->ConvertStream(inputs[thread], options);
                ssrcs[thread].push_back(webrtc::StreamHelper::GetSsrc(output));
                // Closed before the next conversion, yet its SSRC must not turn up again in this
                // test.
                output->Close();
            }
        });
    }
    for (auto& thread : threads) {
        // The results may be read only after this, as the threads write them without
        // synchronisation.
        thread.join();
    }
    std::set<uint32_t> distinct;
    for (const auto& own : ssrcs) {
        // Makes sure each thread finished its ten conversions before the totals are compared.
        ASSERT_EQ(own.size(), kConversions);
        distinct.insert(own.begin(), own.end());
    }
    // A set drops duplicates, so one repeated SSRC would leave 39 entries instead of 40.
    EXPECT_EQ(distinct.size(), kThreads * kConversions);
    // The input's own SSRC must not be handed out either.
    EXPECT_EQ(distinct.count(kInputSsrc), 0u);
}

}  // namespace
}  // namespace transcoder
}  // namespace stream
}  // namespace media
}  // namespace tavrin
