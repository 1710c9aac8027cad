/*
 * Encodes a test picture and a tone with ffmpeg, sends the H.264 and AAC units through the
 * packetizers and the muxer, and lets ffprobe, ffmpeg and tshark judge the files that come out.
 * The free functions cut the source streams into access units and frames, wrap these as payloads
 * and compute expected times and signal measures. The fixture makes the sources anew before each
 * test, starts the tools and keeps their files in a scratch directory. Expected time stamps are
 * derived from kOrigin and the index of a frame, so the helpers and the tests have to agree on
 * these constants.
 */
#include "MpegTsTestBytes.h"
#include "MpegTsWireFields.h"

#include "Media/MpegTs/BasicPackagingStrategy.h"
#include "Media/MpegTs/DepacketizerFilter.h"
#include "Media/MpegTs/H264PackagingStrategy.h"
#include "Media/MpegTs/MpegTsDemultiplexerFilter.h"
#include "Media/MpegTs/MuxerFilter.h"
#include "Media/MpegTs/PacketizerFilter.h"
#include "Media/MpegTs/Parsing/PacketReader.h"
#include "Media/Video/H264AnnexBParsingIteratorFactory.h"
#include "Media/Video/H264BitStreamParser.h"

#include "CommonTest/ExternalProcess.h"
#include "CommonTest/ScratchDirectory.h"
#include "CommonTest/SettableTimeProvider.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/TimeStampRepresentation.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace tavrin {
namespace media {
namespace mpegts {
namespace {

using parsing::psi::pmt::ElementaryStream;
using pipeline::MediaProtocol;
using pipeline::MediaType;
using pipeline::Payload;
using pipeline::PayloadIdentifier;
using pipeline::video::VideoMediaMarker;
using std::chrono::microseconds;
using test::BytesOf;
using test::ReadWireFields;
using Payloads = std::vector<std::shared_ptr<Payload>>;
using tavrin::test::ExternalProcess;

constexpr int kFrames = 30;
// Microseconds, 25 frames a second. It has to match the rate given to ffmpeg in SetUp.
constexpr int64_t kFrameInterval = 40000;
// Seven seconds, in microseconds. As it is not zero, a PTS from which the origin was not
// subtracted would show up as a difference.
constexpr int64_t kOrigin = 7000000;
constexpr int kWidth = 320;
constexpr int kHeight = 240;

// Copies the bytes, so a temporary string can be passed in.
std::shared_ptr<const memory::IBuffer> BufferOf(const std::string& bytes) {
    auto buffer = memory::BufferFactory().CreateBuffer(bytes.size(), bytes.size());
    buffer->CopyDataToBuffer(0, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return buffer;
}

// The NAL units of an Annex B stream, each with the start code in front of it.
std::vector<std::string> SplitAnnexB(const std::string& stream) {
    // First finds where each unit starts, then cuts from one start to the next. Bytes in front of
    // the first start code belong to no unit and are left out.
    std::vector<size_t> starts;
    for (size_t i = 0; i + 3 <= stream.size(); ++i) {
        if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1) {
            // A zero right before 00 00 01 makes a four-byte start code and goes to the new unit.
            // In 00 00 00 01 the match is at index 1 and the start recorded is 0. Without this
            // step the zero would end up at the tail of the unit before.
            starts.push_back(i > 0 && stream[i - 1] == 0 ? i - 1 : i);
            // Together with the loop's own step this moves past the three matched bytes.
            i += 2;
        }
    }
    std::vector<std::string> units;
    for (size_t k = 0; k < starts.size(); ++k) {
        // The last unit runs to the end of the stream.
        const size_t end = k + 1 < starts.size() ? starts[k + 1] : stream.size();
        units.push_back(stream.substr(starts[k], end - starts[k]));
    }
    return units;
}

// Expects a unit as SplitAnnexB cuts it, start code first and with at least one byte after it. The
// third byte tells the two start code lengths apart: 1 means three bytes, 0 means four. The type
// is the low five bits of the byte that follows.
uint8_t NalType(const std::string& unit) {
    const size_t header = unit[2] == 1 ? 3 : 4;
    return static_cast<uint8_t>(unit[header] & 0x1F);
}

// One access unit of the source: its NAL units, its time and whether it is a key frame.
struct AccessUnit {
    std::vector<std::string> units;
    // Presentation time in microseconds, with kOrigin included.
    int64_t timeStamp = 0;
    bool keyFrame = false;
    // Joins the units with their start codes, which gives back the access unit's exact stretch of
    // the source file.
    std::string Bytes() const {
        std::string bytes;
        for (const auto& unit : units) {
            bytes += unit;
        }
        return bytes;
    }
};

// Access units begin at an access unit delimiter.
std::vector<AccessUnit> AccessUnitsOf(const std::string& stream) {
    std::vector<AccessUnit> accessUnits;
    for (const auto& unit : SplitAnnexB(stream)) {
        // Type 9 is the delimiter. The second condition opens an access unit for a stream that
        // starts without one, so that back() below always has an element.
        if (NalType(unit) == 9 || accessUnits.empty()) {
            accessUnits.emplace_back();
            // The new element is already in the list, hence size() - 1 as the index: the first
            // gets 7000000, the third 7080000.
            accessUnits.back().timeStamp = kOrigin + kFrameInterval * static_cast<int64_t>(accessUnits.size() - 1);
        }
        accessUnits.back().units.push_back(unit);
        // One IDR slice, type 5, is enough to make the whole access unit a key frame, whatever
        // units come before or after it.
        accessUnits.back().keyFrame = accessUnits.back().keyFrame || NalType(unit) == 5;
    }
    return accessUnits;
}

// One payload per NAL unit, marked as the H.264 depackager marks them.
Payloads VideoPayloads(const std::vector<AccessUnit>& accessUnits) {
    Payloads payloads;
    for (const auto& accessUnit : accessUnits) {
        for (size_t i = 0; i < accessUnit.units.size(); ++i) {
            pipeline::video::VideoPayloadInfo info;
            // Bit 1 marks each unit of a key frame, bit 2 the first unit of an access unit. A key
            // frame's units get 3, 1, 1 and so on, those of another frame 2, 0, 0.
            info.marker = static_cast<VideoMediaMarker>((accessUnit.keyFrame ? 1 : 0) | (i == 0 ? 2 : 0));
            info.displayDimensions = {kWidth, kHeight};
            payloads.push_back(pipeline::PayloadBuilder()
                                   .WithMediaType(MediaType::kVideo)
                                   .WithMediaProtocol(MediaProtocol::kH264AnnexB)
                                   .WithTimeStamp(microseconds(accessUnit.timeStamp))
                                   .WithTimeStampRepresentation(pipeline::TimeStampRepresentation::kPresentation)
                                   .WithPayloadInfo(pipeline::PayloadInfo(info))
                                   .WithMediaData(BufferOf(accessUnit.units[i]))
                                   .BuildPayload());
        }
    }
    return payloads;
}

// The ADTS frames of an AAC stream, by the frame length of each header.
std::vector<std::string> AdtsFrames(const std::string& stream) {
    std::vector<std::string> frames;
    size_t at = 0;
    while (at + 7 <= stream.size()) {
        const auto u = [&](size_t i) { return static_cast<uint8_t>(stream[at + i]); };
        // The 13-bit length is spread over three bytes and includes the header itself.
        const size_t length = ((u(3) & 3) << 11) | (u(4) << 3) | (u(5) >> 5);
        // Stops at the first header that does not fit. A length below 7 would be shorter than the
        // header, and a length of 0 would keep the loop in place for ever. A frame cut off by the
        // end of the stream is not returned.
        if (u(0) != 0xFF || (u(1) & 0xF0) != 0xF0 || length < 7 || at + length > stream.size()) {
            break;
        }
        frames.push_back(stream.substr(at, length));
        at += length;
    }
    return frames;
}

int64_t AudioTimeStamp(size_t index) {
    // An AAC frame is 1024 samples, 21333.33 microseconds at 48 kHz. Working from the index keeps
    // the rounding from adding up: frame 1 is at 7021333 and frame 3 at exactly 7064000.
    return kOrigin + std::llround(static_cast<double>(index) * 1024 * 1000000 / 48000);
}

Payloads AudioPayloads(const std::vector<std::string>& frames) {
    Payloads payloads;
    for (size_t i = 0; i < frames.size(); ++i) {
        payloads.push_back(pipeline::PayloadBuilder()
                               .WithMediaType(MediaType::kAudio)
                               .WithMediaProtocol(MediaProtocol::kMp4aLatm)
                               .WithTimeStamp(microseconds(AudioTimeStamp(i)))
                               .WithTimeStampRepresentation(pipeline::TimeStampRepresentation::kPresentation)
                               .WithMediaData(BufferOf(frames[i]))
                               .BuildPayload());
    }
    return payloads;
}

// Microseconds to the 90 kHz clock of a PTS, rounded to the nearest tick: 40000 gives 3600, and
// 21333 gives 1920 from 1919.97.
uint64_t Ticks(int64_t microseconds) {
    return static_cast<uint64_t>(std::llround(microseconds * 0.09));
}

// Needs b to be at least as long as a. Bytes that are each off by one give about 48.1 dB.
double Psnr(const std::string& a, const std::string& b) {
    double squares = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = static_cast<double>(static_cast<uint8_t>(a[i])) - static_cast<uint8_t>(b[i]);
        squares += d * d;
    }
    // Equal inputs would divide by zero, so they get the fixed value 99.
    return squares == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * static_cast<double>(a.size()) / squares);
}

// The strongest of a few candidate tones in 16-bit mono samples (Goertzel).
double StrongestTone(const std::string& samples, const std::vector<double>& candidates, double* power) {
    // Two bytes make one sample, low byte first, as DecodedAudio has ffmpeg write them.
    std::vector<double> values(samples.size() / 2);
    for (size_t i = 0; i < values.size(); ++i) {
        values[i] = static_cast<int16_t>(static_cast<uint8_t>(samples[2 * i]) |
                                         (static_cast<uint8_t>(samples[2 * i + 1]) << 8));
    }
    double best = 0;
    *power = 0;
    for (double frequency : candidates) {
        // The rate is fixed at 48000, so samples at another rate would be measured at the wrong
        // frequencies.
        const double coefficient = 2 * std::cos(2 * M_PI * frequency / 48000);
        double s1 = 0, s2 = 0;
        for (double v : values) {
            // A recursion over two remembered values; after the last sample they yield the power
            // at this one frequency without a full transform.
            const double s = v + coefficient * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        const double p = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
        // Strictly greater, so silence leaves best at 0 and a tie goes to the earlier candidate.
        if (p > *power) {
            *power = p;
            best = frequency;
        }
    }
    return best;
}

std::string Joined(const Payloads& payloads) {
    std::string bytes;
    for (const auto& payload : payloads) {
        // Control payloads have no place in a transport stream file.
        if (payload->GetMediaType() != MediaType::kControl) {
            bytes += BytesOf(*payload->GetMediaData());
        }
    }
    return bytes;
}

// Holds the encoded sources and the tools to examine what the filters write. SetUp runs before
// each test, so no test sees files or filter state of another.
class MpegTsWritingInteropTest : public ::testing::Test {
protected:
    void SetUp() override {
        // 320x240 at 25 frames/s, no B-frames (presentation is in decoding order), access unit delimiters.
        Run({"ffmpeg", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-frames:v", std::to_string(kFrames),
             "-pix_fmt", "yuv420p", "-f", "rawvideo", directory_.File("source.yuv")});
        // A key frame comes at least every ten frames. The delimiters are needed because
        // AccessUnitsOf splits at them; without them the whole stream would be a single access
        // unit.
        EncodeSource({"-g", "10", "-x264-params", "aud=1"}, "source.h264");
        // 1.2 seconds match the 30 video frames of 40 ms. At 1024 samples a frame that is a little
        // over 56 AAC frames, which the lower limit of 50 below allows for.
        Run({"ffmpeg", "-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=48000", "-t", "1.2", "-ac", "1", "-c:a",
             "aac", "-f", "adts", directory_.File("source.aac")});
        accessUnits_ = AccessUnitsOf(directory_.ReadFile("source.h264"));
        audioFrames_ = AdtsFrames(directory_.ReadFile("source.aac"));
        // These two also guard the tests' indexing, such as accessUnits_[1]. A fatal failure in
        // SetUp keeps the test body from running.
        ASSERT_EQ(accessUnits_.size(), static_cast<size_t>(kFrames));
        ASSERT_GT(audioFrames_.size(), 50u);
    }

    // The raw source through libx264 without B-frames (presentation in decoding order), with the given
    // options, into an Annex B file of the folder.
    void EncodeSource(const std::vector<std::string>& options, const std::string& output) {
        // Raw video has no header, so pixel format, size and rate have to be stated before the
        // input. They repeat what SetUp used to write source.yuv, which must exist by now.
        std::vector<std::string> arguments{"ffmpeg",
                                           "-f",
                                           "rawvideo",
                                           "-pix_fmt",
                                           "yuv420p",
                                           "-s",
                                           "320x240",
                                           "-r",
                                           "25",
                                           "-i",
                                           directory_.File("source.yuv"),
                                           "-c:v",
                                           "libx264",
                                           "-bf",
                                           "0"};
        // ffmpeg applies options to the next file named, so the encoder options go after the input
        // and before the output.
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.insert(arguments.end(), {"-f", "h264", directory_.File(output)});
        Run(std::move(arguments));
    }

    // For ffmpeg alone, as the inserted flags are ffmpeg's; -y overwrites an existing file instead
    // of asking. The assertion ends just this method, so the caller goes on after a failed run and
    // the failure is reported with the tool's own messages.
    void Run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin() + 1, {"-hide_banner", "-loglevel", "error", "-y"});
        const auto result = ExternalProcess::Run(arguments);
        ASSERT_EQ(result.exitCode, 0) << arguments[0] << ": " << result.errors;
    }

    // Returns ffprobe's compact form, fields joined by a bar, such as program_id=1|pmt_pid=35. The
    // tests search it for fragments, so the order of the fields matters to them.
    std::string Probe(const std::vector<std::string>& entries, const std::string& file) {
        std::vector<std::string> arguments = {"ffprobe", "-v", "error"};
        arguments.insert(arguments.end(), entries.begin(), entries.end());
        arguments.insert(arguments.end(), {"-of", "compact", directory_.File(file)});
        const auto result = ExternalProcess::Run(arguments);
        EXPECT_EQ(result.exitCode, 0) << result.errors;
        return result.output;
    }

    std::vector<uint64_t> ProbedPts(const std::string& selector, const std::string& file) {
        // One PTS per packet and line, in the 90 kHz ticks of the transport stream, in the order
        // of the file.
        const auto result =
            ExternalProcess::Run({"ffprobe", "-v", "error", "-select_streams", selector, "-show_entries", "packet=pts",
                                  "-of", "csv=p=0", directory_.File(file)});
        EXPECT_EQ(result.exitCode, 0) << result.errors;
        std::vector<uint64_t> pts;
        std::istringstream lines(result.output);
        for (std::string line; std::getline(lines, line);) {
            // Blank lines carry no packet, and std::stoull would throw on them.
            if (!line.empty()) {
                pts.push_back(std::stoull(line));
            }
        }
        return pts;
    }

    // Gathers what the filter hands to the sink during the calls. What the filter still holds back
    // after the last payload is not in the result, and the test with four slices relies on that.
    Payloads Packetize(PacketizerFilter& filter, const Payloads& input) {
        Payloads out;
        const pipeline::SharedPayloadSinkHandler sink([&out](pipeline::SharedPayloadFlow p) { out.push_back(p); });
        for (const auto& payload : input) {
            filter.ApplyFilter(payload, sink);
        }
        return out;
    }

    // The same loop for the muxer, the demultiplexer and the depacketizers, through their common
    // interface.
    static Payloads Apply(pipeline::ISharedPayloadFilter& filter, const Payloads& input) {
        Payloads out;
        const pipeline::SharedPayloadSinkHandler sink([&out](pipeline::SharedPayloadFlow p) { out.push_back(p); });
        for (const auto& payload : input) {
            filter.ApplyFilter(payload, sink);
        }
        return out;
    }

    // Video goes out on PID 32, which the tools print as 0x20. Each call makes a new filter with
    // its own parser.
    std::shared_ptr<PacketizerFilter> VideoPacketizer() {
        return std::make_shared<PacketizerFilter>(
            std::make_unique<H264PackagingStrategy>(
                32, std::make_shared<video::H264BitStreamParser>(logger_, nullptr, nullptr), buffers_, logger_,
                std::make_shared<video::H264AnnexBParsingIteratorFactory>(buffers_)),
            logger_, buffers_);
    }

    // Audio goes out on PID 33, 0x21 for the tools, as ADTS AAC.
    std::shared_ptr<PacketizerFilter> AudioPacketizer() {
        return std::make_shared<PacketizerFilter>(
            std::make_unique<BasicPackagingStrategy>(33, ElementaryStream::kAdtsAac, buffers_, logger_), logger_,
            buffers_);
    }

    // The decoded pictures of a file, as I420 frames.
    std::vector<std::string> DecodedFrames(const std::string& file, const std::string& selector = "v") {
        Run({"ffmpeg", "-i", directory_.File(file), "-map", "0:" + selector, "-f", "rawvideo", "-pix_fmt", "yuv420p",
             directory_.File(file + ".yuv")});
        const std::string bytes = directory_.ReadFile(file + ".yuv");
        // A full-size luma plane and two chroma planes of a quarter each: 320 * 240 * 3 / 2 =
        // 115200 bytes.
        const size_t frameSize = kWidth * kHeight * 3 / 2;
        std::vector<std::string> frames;
        // An incomplete frame at the end is left out, so it shows up as a smaller count.
        for (size_t at = 0; at + frameSize <= bytes.size(); at += frameSize) {
            frames.push_back(bytes.substr(at, frameSize));
        }
        return frames;
    }

    std::string DecodedAudio(const std::string& file) {
        // 16-bit little-endian mono at 48 kHz, the form StrongestTone expects.
        Run({"ffmpeg", "-i", directory_.File(file), "-map", "0:a", "-f", "s16le", "-ac", "1", "-ar", "48000",
             directory_.File(file + ".pcm")});
        return directory_.ReadFile(file + ".pcm");
    }

    // What tshark's MPEG-TS dissector reports as errors or warnings in a file.
    std::string TsharkExpertInfo(const std::string& file) {
        // Prints just the summary of the dissector's findings, not the packets.
        const auto result = ExternalProcess::Run({"tshark", "-r", directory_.File(file), "-q", "-z", "expert"});
        EXPECT_EQ(result.exitCode, 0) << result.errors;
        return result.output;
    }

    // Each packet's PID, continuity counter and PCR (27 MHz) as tshark reads them.
    std::vector<std::vector<std::string>> TsharkFields(const std::string& file) {
        const auto result = ExternalProcess::Run({"tshark", "-r", directory_.File(file), "-T", "fields", "-e",
                                                  "mp2t.pid", "-e", "mp2t.cc", "-e", "mp2t.af.pcr"});
        EXPECT_EQ(result.exitCode, 0) << result.errors;
        std::vector<std::vector<std::string>> rows;
        std::istringstream lines(result.output);
        for (std::string line; std::getline(lines, line);) {
            std::vector<std::string> row;
            std::istringstream cells(line);
            for (std::string cell; std::getline(cells, cell, '\t');) {
                row.push_back(cell);
            }
            // A packet without a PCR ends its line in a tab, and getline gives no cell for the
            // empty rest. Filling up to three cells lets callers read row[2] without a check.
            row.resize(3);
            rows.push_back(row);
        }
        return rows;
    }

    // Our own continuity and PCR checks on tshark's reading: every PID counts on by one modulo 16, and
    // PCRs on the PCR PID are at most 100 ms apart (ISO/IEC 13818-1 2.7.2).
    void ExpectContinuousCountersAndPcrs(const std::string& file, const std::string& pcrPid) {
        std::map<std::string, int> last;
        boost::optional<uint64_t> lastPcr;
        uint64_t widestPcrGap = 0;
        size_t pcrs = 0;
        for (const auto& row : TsharkFields(file)) {
            const int counter = std::stoi(row[1]);
            // The first packet of a PID has nothing to be compared with; its counter may start
            // anywhere. After that 15 is followed by 0. The counter is asked to move with each
            // packet, which holds for packets that carry payload.
            if (last.count(row[0])) {
                EXPECT_EQ(counter, (last[row[0]] + 1) % 16) << file << " PID " << row[0];
            }
            last[row[0]] = counter;
            if (row[0] == pcrPid && !row[2].empty()) {
                // The PCR is parsed as hexadecimal, unlike the counter above.
                const uint64_t pcr = std::stoull(row[2], nullptr, 16);
                if (lastPcr) {
                    // The subtraction is unsigned: a PCR that went backwards would wrap to a huge
                    // gap and fail the limit below.
                    widestPcrGap = std::max(widestPcrGap, pcr - *lastPcr);
                }
                lastPcr = pcr;
                ++pcrs;
            }
        }
        // Without this a file with hardly any PCR would pass, because the widest gap starts at 0.
        EXPECT_GT(pcrs, 10u) << file;
        // 100 ms of the 27 MHz clock are 2700000 ticks.
        EXPECT_LE(widestPcrGap, 27000000u / 10) << file << ": PCRs more than 100 ms apart";
        EXPECT_EQ(TsharkExpertInfo(file).find("Error"), std::string::npos) << TsharkExpertInfo(file);
    }

    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Interop", boost::none, true);
    std::shared_ptr<memory::BufferFactory> buffers_ = std::make_shared<memory::BufferFactory>();
    tavrin::test::ScratchDirectory directory_{"mpegts-writing"};
    // Filled by SetUp and then only read, as both the input of the filters and the expected
    // result.
    std::vector<AccessUnit> accessUnits_;
    std::vector<std::string> audioFrames_;
};

// Our H.264 stream read by ffprobe and decoded by ffmpeg: one program of one stream on our PIDs, the PTS
// the strategy computes, and pictures identical to the decoded source.
TEST_F(MpegTsWritingInteropTest, FfmpegDecodesThePacketizedVideoAsTheSource) {
    // The packetizer is the one source of tables here, with no muxer behind it: it writes the
    // program map on PID 35 and the PCR on the video PID.
    auto packetizer = VideoPacketizer();
    directory_.WriteFile("video.ts", Joined(Packetize(*packetizer, VideoPayloads(accessUnits_))));

    const std::string streams =
        Probe({"-show_entries", "program=program_id,pmt_pid,pcr_pid:stream=codec_name,id,width,height"}, "video.ts");
    EXPECT_NE(streams.find("program_id=1|pmt_pid=35|pcr_pid=32"), std::string::npos) << streams;
    EXPECT_NE(streams.find("codec_name=h264|width=320|height=240|id=0x20"), std::string::npos) << streams;

    // One-slice access units: low latency after the first, each PTS near the next access unit's time.
    std::vector<uint64_t> expected;
    for (size_t k = 0; k < accessUnits_.size(); ++k) {
        const int64_t ts = accessUnits_[k].timeStamp;
        // Both branches come to the same time here, as the frames are evenly spaced. Only the
        // first access unit takes it from its real successor.
        const int64_t next = k == 0 ? accessUnits_[1].timeStamp : ts + kFrameInterval;
        // Rounds up to whole packets of 184 payload bytes: 1000 bytes of units give (1000 + 22 +
        // 183) / 184 = 6 packets, 1128 bytes.
        const uint64_t total = 188 * ((accessUnits_[k].Bytes().size() + 22 + 183) / 184);
        // Subtracts the share of the interval that ten bytes take up. With those 1128 bytes it is
        // 400000 / 1128 = 354 microseconds, so the first PTS is Ticks(39646) = 3568.
        expected.push_back(Ticks(next - (kOrigin + static_cast<int64_t>(10 * (next - ts) / total))));
    }
    EXPECT_EQ(ProbedPts("v", "video.ts"), expected);

    // ffmpeg's demuxer takes the source's elementary stream back out, byte for byte.
    Run({"ffmpeg", "-i", directory_.File("video.ts"), "-map", "0:v", "-c", "copy", "-f", "h264",
         directory_.File("copied.h264")});
    // Compared inside EXPECT_TRUE so that a failure does not print two whole binary files.
    EXPECT_TRUE(directory_.ReadFile("copied.h264") == directory_.ReadFile("source.h264"));

    const auto ours = DecodedFrames("video.ts");
    // The encoder is lossy, so exact equality is asked against the decoded source.h264, and only a
    // minimum PSNR against the raw pictures.
    const auto reference = DecodedFrames("source.h264");
    ASSERT_EQ(ours.size(), static_cast<size_t>(kFrames));
    ASSERT_EQ(reference.size(), static_cast<size_t>(kFrames));
    const std::string source = directory_.ReadFile("source.yuv");
    double lowest = 99;
    for (size_t i = 0; i < ours.size(); ++i) {
        EXPECT_TRUE(ours[i] == reference[i]) << "frame " << i;
        // Frame i of the raw file begins at i times the frame size.
        lowest = std::min(lowest, Psnr(ours[i], source.substr(i * ours[i].size(), ours[i].size())));
    }
    EXPECT_GT(lowest, 35.0);
    std::cout << "lowest PSNR against the raw source: " << lowest << " dB\n";
    // 0x20 is PID 32 in the form that tshark prints.
    ExpectContinuousCountersAndPcrs("video.ts", "0x00000020");
}

// Access units of four slices keep the strategy in 1-frame latency: the last one stays pending.
TEST_F(MpegTsWritingInteropTest, FourSliceAccessUnitsWaitForTheNextOne) {
    // Encodes source.yuv again with four slices to a picture; SetUp's source.h264 is not used
    // here.
    EncodeSource({"-x264-params", "aud=1:slices=4"}, "slices.h264");
    const auto accessUnits = AccessUnitsOf(directory_.ReadFile("slices.h264"));
    auto packetizer = VideoPacketizer();
    directory_.WriteFile("slices.ts", Joined(Packetize(*packetizer, VideoPayloads(accessUnits))));
    std::vector<uint64_t> expected;
    // Stops one short: the last access unit gets no successor and no end of stream, so 29 of the
    // 30 are written.
    for (size_t k = 0; k + 1 < accessUnits.size(); ++k) {
        const int64_t ts = accessUnits[k].timeStamp;
        // The time of the real successor, which has arrived by the time the access unit is
        // written. The rest of the arithmetic is that of the test above.
        const int64_t next = accessUnits[k + 1].timeStamp;
        const uint64_t total = 188 * ((accessUnits[k].Bytes().size() + 22 + 183) / 184);
        expected.push_back(Ticks(next - (kOrigin + static_cast<int64_t>(10 * (next - ts) / total))));
    }
    EXPECT_EQ(ProbedPts("v", "slices.ts"), expected);
    // The reference is cut to the same 29 pictures, otherwise the comparison of the joined bytes
    // would fail on length.
    Run({"ffmpeg", "-i", directory_.File("slices.h264"), "-frames:v", std::to_string(kFrames - 1), "-f", "rawvideo",
         "-pix_fmt", "yuv420p", directory_.File("slices-reference.yuv")});
    const auto ours = DecodedFrames("slices.ts");
    EXPECT_EQ(ours.size(), static_cast<size_t>(kFrames - 1));
    std::string joined;
    for (const auto& frame : ours) {
        joined += frame;
    }
    EXPECT_TRUE(joined == directory_.ReadFile("slices-reference.yuv"));
}

// Our AAC stream: ffprobe reads it on our PID with the PTS of each frame's time, and ffmpeg decodes the
// same samples as from the ADTS source: the 1 kHz tone.
TEST_F(MpegTsWritingInteropTest, FfmpegDecodesThePacketizedAudioAsTheSource) {
    auto packetizer = AudioPacketizer();
    directory_.WriteFile("audio.ts", Joined(Packetize(*packetizer, AudioPayloads(audioFrames_))));
    const std::string streams =
        Probe({"-show_entries", "program=program_id,pmt_pid,pcr_pid:stream=codec_name,id,sample_rate"}, "audio.ts");
    // With no video in the program, the audio PID 33 carries the PCR.
    EXPECT_NE(streams.find("program_id=1|pmt_pid=35|pcr_pid=33"), std::string::npos) << streams;
    EXPECT_NE(streams.find("codec_name=aac|sample_rate=48000|id=0x21"), std::string::npos) << streams;
    std::vector<uint64_t> expected;
    for (size_t i = 0; i < audioFrames_.size(); ++i) {
        // Unlike the video PTS above, this is the frame's own time less the origin: 0, 1920, 3840
        // and so on.
        expected.push_back(Ticks(AudioTimeStamp(i) - kOrigin));
    }
    EXPECT_EQ(ProbedPts("a", "audio.ts"), expected);
    Run({"ffmpeg", "-i", directory_.File("audio.ts"), "-map", "0:a", "-c", "copy", "-f", "adts",
         directory_.File("copied.aac")});
    // The frames come back with headers identical to those of the source, not just with the same
    // audio data.
    EXPECT_TRUE(directory_.ReadFile("copied.aac") == directory_.ReadFile("source.aac"));
    const std::string ours = DecodedAudio("audio.ts");
    const std::string reference = DecodedAudio("source.aac");
    EXPECT_EQ(ours.size(), reference.size());
    EXPECT_TRUE(ours == reference);
    double power = 0;
    // Measures the middle half, away from the start and the end of the tone. The cut has to fall
    // on an even byte, as two bytes make a sample; whole frames of 1024 samples are 2048 bytes
    // each, so a quarter is 512 bytes per frame.
    EXPECT_EQ(StrongestTone(ours.substr(ours.size() / 4, ours.size() / 2), {440, 800, 1000, 1200, 2000}, &power), 1000);
    ExpectContinuousCountersAndPcrs("audio.ts", "0x00000021");
}

// Both packetized streams through the muxer: one program of two streams on one clock, decoded by ffmpeg
// as the sources, and split again by our demultiplexer and depacketizer into the source's access units
// and frames.
TEST_F(MpegTsWritingInteropTest, TheMuxedProgramDecodesAndSplitsBackIntoTheSources) {
    auto videoPacketizer = VideoPacketizer();
    auto audioPacketizer = AudioPacketizer();
    const Payloads video = Packetize(*videoPacketizer, VideoPayloads(accessUnits_));
    const Payloads audio = Packetize(*audioPacketizer, AudioPayloads(audioFrames_));
    // Interleaved by time, video first on a tie.
    Payloads interleaved;
    // std::merge needs both inputs sorted by time and takes equal elements from the first range
    // first, which is why video is passed before audio.
    std::merge(video.begin(), video.end(), audio.begin(), audio.end(), std::back_inserter(interleaved),
               [](const std::shared_ptr<Payload>& a, const std::shared_ptr<Payload>& b) {
                   return a->GetTimeStamp() < b->GetTimeStamp();
               });
    MuxerFilter muxer(logger_, buffers_, PayloadIdentifier(5));
    // The PIDs must be those the packetizers wrote. Both streams are registered before the first
    // packet is sent in.
    ASSERT_TRUE(muxer.TryRegisterElementaryStream(ElementaryStream::kH264, 32));
    ASSERT_TRUE(muxer.TryRegisterElementaryStream(ElementaryStream::kAdtsAac, 33));
    const Payloads muxed = Apply(muxer, interleaved);
    directory_.WriteFile("muxed.ts", Joined(muxed));

    const std::string streams =
        Probe({"-show_entries", "program=program_id,pmt_pid,pcr_pid:stream=codec_name,id"}, "muxed.ts");
    // The program's PCR is on the audio PID although there is video, so the counter and PCR check
    // below asks for 0x21.
    EXPECT_NE(streams.find("program_id=1|pmt_pid=35|pcr_pid=33"), std::string::npos) << streams;
    EXPECT_NE(streams.find("codec_name=aac|id=0x21"), std::string::npos) << streams;
    EXPECT_NE(streams.find("codec_name=h264|id=0x20"), std::string::npos) << streams;

    // Each PTS is the payload's own time less the muxer's origin, the first video access unit.
    std::vector<uint64_t> videoPts;
    for (const auto& accessUnit : accessUnits_) {
        // Muxing gives each access unit its own time, 0, 3600, 7200 and so on, where the
        // packetizer's file has a PTS near the next one's time.
        videoPts.push_back(Ticks(accessUnit.timeStamp - kOrigin));
    }
    EXPECT_EQ(ProbedPts("v", "muxed.ts"), videoPts);
    std::vector<uint64_t> audioPts;
    for (size_t i = 0; i < audioFrames_.size(); ++i) {
        // Audio after the last video access unit is not held back.
        audioPts.push_back(Ticks(AudioTimeStamp(i) - kOrigin));
    }
    EXPECT_EQ(ProbedPts("a", "muxed.ts"), audioPts);

    const auto ours = DecodedFrames("muxed.ts");
    const auto reference = DecodedFrames("source.h264");
    // Fatal on a mismatch, because the loop below indexes both lists.
    ASSERT_EQ(ours.size(), reference.size());
    for (size_t i = 0; i < ours.size(); ++i) {
        EXPECT_TRUE(ours[i] == reference[i]) << "frame " << i;
    }
    const std::string sound = DecodedAudio("muxed.ts");
    double power = 0;
    // The sound is checked by its tone alone here; the audio test compares the samples themselves.
    EXPECT_EQ(StrongestTone(sound.substr(sound.size() / 4, sound.size() / 2), {440, 800, 1000, 1200, 2000}, &power),
              1000);
    ExpectContinuousCountersAndPcrs("muxed.ts", "0x00000021");

    // Our own demultiplexer and depacketizers give back the source's access units and frames.
    const std::string file = directory_.ReadFile("muxed.ts");
    Payloads packets;
    // Cuts the file that the tools have read into one payload per packet, so the way back starts
    // from the written bytes and not from the muxer's payloads.
    for (size_t at = 0; at + 188 <= file.size(); at += 188) {
        packets.push_back(pipeline::PayloadBuilder()
                              .WithMediaType(MediaType::kUndefined)
                              .WithMediaProtocol(MediaProtocol::kMp2t)
                              .WithMediaData(BufferOf(file.substr(at, 188)))
                              .BuildPayload());
    }
    const auto clock = std::make_shared<tavrin::test::SettableTimeProvider>();
    const auto payloads = std::make_shared<pipeline::PayloadFactory>();
    const auto controls = std::make_shared<pipeline::ControlPacketFactory>(buffers_, payloads, clock);
    MpegTsDemultiplexerFilter demultiplexer(buffers_, payloads, controls,
                                            std::make_shared<parsing::PacketReader>(logger_), logger_, true);
    // The demultiplexer stamps its output with these identifiers. They are what separates video
    // from audio below, and each depacketizer is created with its own.
    demultiplexer.RegisterVideoPayloadIdentifier(PayloadIdentifier(100));
    demultiplexer.RegisterAudioPayloadIdentifier(PayloadIdentifier(101));
    Payloads videoPackets;
    Payloads audioPackets;
    for (const auto& payload : Apply(demultiplexer, packets)) {
        // The demultiplexer's control payloads are dropped, so the end of stream added below is
        // the one control payload that the depacketizers get.
        if (payload->GetMediaType() == MediaType::kControl) {
            continue;
        }
        (payload->GetPayloadIdentifier() == PayloadIdentifier(100) ? videoPackets : audioPackets).push_back(payload);
    }
    const auto endOfStream = controls->CreatePacket(
        pipeline::control::ControlPayloadInfo(pipeline::control::ControlPayloadType::kEndOfStream),
        PayloadIdentifier(0));
    // Both lists end with the same control payload, which tells each depacketizer that nothing
    // follows. The comparisons below include the last access unit and the last frame.
    videoPackets.push_back(endOfStream);
    audioPackets.push_back(endOfStream);
    DepacketizerFilter videoDepacketizer(buffers_, payloads, clock, logger_, PayloadIdentifier(100));
    DepacketizerFilter audioDepacketizer(buffers_, payloads, clock, logger_, PayloadIdentifier(101));
    std::vector<std::string> units;
    std::vector<uint64_t> unitPts;
    for (const auto& payload : Apply(videoDepacketizer, videoPackets)) {
        if (payload->GetMediaType() != MediaType::kControl) {
            units.push_back(BytesOf(*payload->GetMediaData()));
            // The time stamp comes out raised by 2^33, the range of a PTS. Taking that off turns
            // 8589938192 back into 3600 for the second access unit.
            unitPts.push_back(payload->GetRtpTimeStamp() - (uint64_t{1} << 33));
        }
    }
    ASSERT_EQ(units.size(), accessUnits_.size());
    for (size_t i = 0; i < units.size(); ++i) {
        // One payload per access unit comes back, although the units went in one by one; hence the
        // comparison with the joined Bytes().
        EXPECT_TRUE(units[i] == accessUnits_[i].Bytes()) << "access unit " << i;
    }
    EXPECT_EQ(unitPts, videoPts);
    std::vector<std::string> frames;
    for (const auto& payload : Apply(audioDepacketizer, audioPackets)) {
        if (payload->GetMediaType() != MediaType::kControl) {
            EXPECT_EQ(payload->GetMediaProtocol(), MediaProtocol::kMp4aLatm);
            frames.push_back(BytesOf(*payload->GetMediaData()));
        }
    }
    // Frames are compared with their ADTS headers, in order and number, so a lost, doubled or
    // split frame would fail here.
    EXPECT_EQ(frames, audioFrames_);
}

}  // namespace
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
