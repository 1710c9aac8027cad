/*
 * Feeds MpegTsDemultiplexerFilter hand-built 188-byte transport stream packets and an ffmpeg-made
 * stream, and checks which payloads come out, in what order, with which bytes and log lines. Small
 * builders return packets as strings, one helper wraps a string in an MP2T payload, and the
 * fixture's Apply pushes payloads through the filter into a collecting sink whose contents
 * Describe turns into comparable text. The filter keeps the PIDs it has parsed and its sequence
 * numbers between calls, so a PAT has to come before the PMT and the PMT before stream packets.
 * Cases that need a clean start make a new filter.
 */
#include "MpegTsTestBytes.h"

#include "Media/MpegTs/MpegTsDemultiplexerFilter.h"
#include "Media/MpegTs/PacketFactory.h"
#include "Media/MpegTs/PacketHelper.h"
#include "Media/MpegTs/Parsing/PacketReader.h"
#include "Media/MpegTs/Parsing/Psi/Mpeg2ChecksumCalculator.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/HexBytes.h"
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
#include "Pipeline/PayloadRewriter.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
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
using pipeline::control::ControlPayloadType;
using test::BytesOf;
using test::PacketBytes;

// The output identifiers differ from each other and from the input's 1337, so an expected line
// such as 1111:video:2 also proves that the filter replaced the identifier.
const PayloadIdentifier kVideo{1111};
const PayloadIdentifier kAudio{2222};

// Media type and sequence number are left undefined or unset here, so the values the tests see on
// an output were put there by the filter. The protocol parameter exists for the case that sends
// something other than MP2T.
std::shared_ptr<Payload> MpegTsDemultiplexerFilterMp2tPayload(const std::string& bytes,
                                                              MediaProtocol protocol = MediaProtocol::kMp2t) {
    auto buffer = memory::BufferFactory().CreateBuffer(bytes.size(), bytes.size());
    buffer->CopyDataToBuffer(0, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return pipeline::PayloadBuilder()
        .WithMediaType(MediaType::kUndefined)
        .WithMediaProtocol(protocol)
        .WithPayloadIdentifier(PayloadIdentifier(1337))
        .WithMediaData(std::shared_ptr<const memory::IBuffer>(buffer))
        .BuildPayload();
}

// A PMT packet on PID 0x1000 from the section's hex (table id up to the CRC), CRC appended.
std::string PmtPacket(const std::string& sectionHex) {
    // The section length inside the hex has to count the four CRC bytes that are appended below.
    // For 02b017 the length is 0x17 = 23: 19 bytes follow in the hex and 4 come from the CRC.
    // Adding a stream entry of 5 bytes therefore means raising the length by 5.
    const std::vector<uint8_t> section = crypto::test::FromHex(sectionHex);
    auto buffer = memory::BufferFactory().CreateBuffer(section.size(), section.size());
    buffer->CopyDataToBuffer(0, section.data(), section.size());
    const uint32_t crc = parsing::psi::Mpeg2ChecksumCalculator().CalculateCrc32(buffer);
    // Sync byte, then 0x50 0x00: the unit start bit 0x40 together with the high bits of PID
    // 0x1000. 0x10 is payload only with continuity counter 0, and the last 0x00 is the pointer
    // field, so the section begins right after it.
    std::string packet = {0x47, 0x50, 0x00, 0x10, 0x00};
    packet.append(section.begin(), section.end());
    // The CRC goes out most significant byte first, as sections carry it: 0x01020304 is appended
    // as 01 02 03 04.
    for (int shift = 24; shift >= 0; shift -= 8) {
        packet.push_back(static_cast<char>(crc >> shift));
    }
    // What the section does not fill is stuffed with 0xFF, the value that marks the rest of a
    // section packet as empty.
    packet.resize(188, static_cast<char>(0xFF));
    return packet;
}

// An elementary stream packet of the PID, payload only, without a unit start.
std::string EsPacket(uint16_t pid, const std::string& adaptationHex = "") {
    // PID 257 is 0x0101 and gives the bytes 01 01; the unit start bit 0x40 stays clear. The fourth
    // byte is 0x10 for payload only or 0x30 for an adaptation field followed by payload, and in
    // both the continuity counter is 0.
    std::string packet = {0x47, static_cast<char>(pid >> 8), static_cast<char>(pid & 0xFF),
                          static_cast<char>(adaptationHex.empty() ? 0x10 : 0x30)};
    // The hex has to begin with the adaptation field's own length byte, since nothing here
    // computes it: in 0790... the 07 counts the seven bytes after it.
    const std::vector<uint8_t> adaptation = crypto::test::FromHex(adaptationHex);
    packet.append(adaptation.begin(), adaptation.end());
    // The fill is the elementary stream data. It is not a valid H.264 or AAC unit, which is enough
    // here because these tests look at routing and not at decoding.
    packet.resize(188, static_cast<char>(0xAB));
    return packet;
}

// The clock of the process-wide log throttles, moved an hour on at each case so that no line of an
// earlier one holds a line back.
// A packet of PID 258 that starts a splice_null() cue (SCTE 35 9.3.1): a section, no PES header.
std::string CuePacket() {
    // 0x41 0x02 is the unit start bit with PID 0x102 = 258, and the closing 0x00 is the pointer
    // field that puts the section directly after the header.
    std::string packet = {0x47, 0x41, 0x02, 0x10, 0x00};
    // Unlike in PmtPacket the CRC is already part of the hex, as its last four bytes 7a4fbfff, so
    // a change to any other byte needs a new CRC here. The length 0x11 = 17 counts all that
    // follows the first three of the 20 bytes.
    const std::vector<uint8_t> section = crypto::test::FromHex("fc301100000000000000fff0000000007a4fbfff");
    packet.append(section.begin(), section.end());
    packet.resize(188, static_cast<char>(0xFF));
    return packet;
}

// The PAT the tests send: its program's PMT on PID 0x1000.
std::string MpegTsDemultiplexerFilterPat() {
    // The PID has to be the one PmtPacket writes into its header; otherwise the filter would have
    // no reason to read those packets as this program's PMT.
    return PacketBytes(PacketFactory::CreatePatPacket(0, 0x1000));
}

// H.264 on 256, AAC on 257 and SCTE-35 on 258, with the CUEI registration descriptor.
std::string MpegTsDemultiplexerFilterPmtWithCuei() {
    // After the five bytes of table header, e100 is PCR PID 256 and f006 announces six bytes of
    // program descriptors: tag 05, length 04 and the letters CUEI. Each stream entry is a type, a
    // PID under three reserved bits and an empty descriptor loop, so 86e102f000 is type 0x86 on
    // PID 0x102 = 258. The length 0x22 = 34 is 30 bytes from here plus the CRC.
    return PmtPacket(
        "02b02200"
        "01c10000"
        "e100f006"
        "050443554549"
        "1be100f000"
        "0fe101f000"
        "86e102f000");
}

// Installs its own settable clock in the logger for as long as the object lives and puts the
// previous one back afterwards. The logger's pointer is shared by the whole process, so two of
// these must be destroyed in the reverse order of their creation, or the wrong clock would stay
// installed.
class ThrottleClock {
public:
    // The exchange both installs the new clock and returns the one to restore. It reads clock_,
    // which works because clock_ is declared before saved_ and is therefore constructed first;
    // swapping the two members would break this.
    ThrottleClock() : saved_(logging::Logger::timeProvider_.exchange(clock_.get())) {}
    // The destructor's body runs before the members are destroyed, so the logger has let go of the
    // clock by the time clock_ releases it.
    ~ThrottleClock() { logging::Logger::timeProvider_.store(saved_); }
    void NextCase() { clock_->Advance(std::chrono::hours(1)); }

private:
    // The logger is given a raw pointer, so this member is what keeps the clock alive while it is
    // installed.
    const std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ =
        std::make_shared<tavrin::test::SettableTimeProvider>(int64_t{1} << 40);
    const environment::ITimeProvider* const saved_;
};

// gtest constructs a new fixture for each test, but the cases looped over inside one test share
// its factories, logger and clock. What must not carry over between cases, above all the parsed
// PIDs and the sequence numbers, lives in the filter, which is why MakeFilter is called per case.
class MpegTsDemultiplexerFilterTest : public ::testing::Test {
protected:
    // Declared first, so the settable clock is in place before logger_ is built and is taken out
    // again only after logger_ is gone.
    ThrottleClock throttleClock_;
    // Leaving out a registration is how a test checks that an output without an identifier gets no
    // payloads. The returned filter has seen no PAT or PMT yet.
    std::shared_ptr<MpegTsDemultiplexerFilter> MakeFilter(bool video = true, bool audio = true) {
        auto filter = std::make_shared<MpegTsDemultiplexerFilter>(
            buffers_, payloads_, controls_, std::make_shared<parsing::PacketReader>(logger_), logger_, true);
        if (video) {
            filter->RegisterVideoPayloadIdentifier(kVideo);
        }
        if (audio) {
            filter->RegisterAudioPayloadIdentifier(kAudio);
        }
        return filter;
    }

    // The sink refers to the local vector, so the outputs of a payload have to arrive before
    // ApplyFilter returns, and the callers count them on that basis. Calling it again with the
    // same filter continues where the last call stopped: the next packet on an output gets the
    // next sequence number, not 0.
    std::vector<std::shared_ptr<Payload>> Apply(MpegTsDemultiplexerFilter& filter,
                                                const std::vector<std::shared_ptr<Payload>>& input) {
        std::vector<std::shared_ptr<Payload>> out;
        const pipeline::SharedPayloadSinkHandler sink([&out](pipeline::SharedPayloadFlow p) { out.push_back(p); });
        for (const auto& payload : input) {
            filter.ApplyFilter(payload, sink);
        }
        return out;
    }

    // Each output as "identifier:media type:sequence number", control payloads with their type.
    static std::vector<std::string> Describe(const std::vector<std::shared_ptr<Payload>>& out) {
        // A media payload becomes a line like 1111:video:0, and a control payload one like
        // 0:control:MpegTsCreateVideoDynamicPipeline=1111. Comparing whole lists of such lines
        // checks number, order and routing at once.
        std::vector<std::string> lines;
        for (const auto& payload : out) {
            std::ostringstream line;
            line << payload->GetPayloadIdentifier() << ":" << payload->GetMediaType();
            if (payload->GetMediaType() == MediaType::kControl) {
                const auto info = payload->GetPayloadInfo().GetControlInfo();
                line << ":" << info.GetControlPayloadType();
                // The value is read and printed only where the control payload carries an integer;
                // EndOfStream has none and ends after its type.
                if (info.GetControlValueType() == pipeline::control::ControlValueType::kUint64) {
                    line << "=" << info.GetUint64Value();
                }
            } else {
                line << ":" << payload->GetSequenceNumber();
            }
            lines.push_back(line.str());
        }
        return lines;
    }

    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("MpegTsDemux", boost::none, true);
    std::shared_ptr<memory::BufferFactory> buffers_ = std::make_shared<memory::BufferFactory>();
    std::shared_ptr<pipeline::PayloadFactory> payloads_ = std::make_shared<pipeline::PayloadFactory>();
    // This clock is separate from throttleClock_, so moving the log throttle on by an hour does
    // not touch the time the control packets are made with.
    std::shared_ptr<pipeline::ControlPacketFactory> controls_ = std::make_shared<pipeline::ControlPacketFactory>(
        buffers_, payloads_, std::make_shared<tavrin::test::SettableTimeProvider>());
};

// A packet of one output that was handed over leaves as the same payload, changed where it lies and
// no longer handed over; one that was not is left as it was and a new payload leaves in its place.
TEST_F(MpegTsDemultiplexerFilterTest, AHandedOverPacketOfOneOutputLeavesAsTheSamePayload) {
    const std::string pat = MpegTsDemultiplexerFilterPat();
    const std::string pmt = MpegTsDemultiplexerFilterPmtWithCuei();
    struct Case {
        const char* name;
        std::string packet;
        bool handedOver;
        std::string expected;
    };
    // The PAT takes sequence number 0 and the PMT 1 on both the video and the audio output, so the
    // packet under test is number 2 there. The ad marker output 200 has received neither table, so
    // its first packet is number 0.
    const std::vector<Case> cases = {
        {"video, handed over", EsPacket(256), true, "1111:video:2"},
        {"audio, handed over", EsPacket(257), true, "2222:audio:2"},
        {"SCTE-35, handed over", CuePacket(), true, "200:adMarker:0"},
        {"video, not handed over", EsPacket(256), false, "1111:video:2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto filter = MakeFilter();
        // Four payloads are the PAT and the PMT, once per registered output. Checking this first
        // makes sure the packet below meets a filter that already knows its PID.
        ASSERT_EQ(Apply(*filter, {MpegTsDemultiplexerFilterMp2tPayload(pat), MpegTsDemultiplexerFilterMp2tPayload(pmt)})
                      .size(),
                  4u);
        auto payload = MpegTsDemultiplexerFilterMp2tPayload(c.packet);
        if (c.handedOver) {
            pipeline::PayloadRewriter::HandOver(payload);
        }
        // Kept for comparing addresses only. The local payload still owns the object during the
        // call, so a new payload cannot happen to be allocated at the same address and pass for
        // the old one.
        const Payload* const input = payload.get();
        std::vector<std::string> seen;
        bool same = false;
        // Starts as true so that a sink that is not called at all fails the check below instead of
        // passing it.
        bool rewritable = true;
        // The flag is asked for inside the sink, at the moment when a following stage would get
        // the payload and could decide to change it in place.
        filter->ApplyFilter(payload, pipeline::SharedPayloadSinkHandler([&](pipeline::SharedPayloadFlow out) {
                                seen = Describe({out});
                                same = out.get() == input;
                                rewritable = pipeline::PayloadRewriter::CanRewrite(out);
                                EXPECT_EQ(BytesOf(*out->GetMediaData()), c.packet);
                            }));
        EXPECT_EQ(seen, std::vector<std::string>{c.expected});
        EXPECT_EQ(same, c.handedOver);
        EXPECT_FALSE(rewritable) << "no stage after the demultiplexer may take the hand-over for granted";
        // The caller may still be using a payload it has not handed over, so its identifier and
        // media type must read as they did before the call.
        if (!c.handedOver) {
            EXPECT_EQ(payload->GetPayloadIdentifier(), PayloadIdentifier(1337));
            EXPECT_EQ(payload->GetMediaType(), MediaType::kUndefined);
        }
    }
}

// The two outputs of an ffmpeg-made H.264 and AAC stream are transport streams of their own:
// ffprobe reads one program with one stream in each, and ffmpeg takes out of them exactly the
// elementary streams it takes out of the whole.
TEST_F(MpegTsDemultiplexerFilterTest, EachOutputIsAStreamFfmpegReadsAsTheOriginalsOneStream) {
    tavrin::test::ScratchDirectory directory("mpegts-demux");
    const std::string ts = directory.File("av.ts");
    // One second of a test picture and a tone gives a stream with ffmpeg's own tables, PCRs and
    // PES packets, which the hand-built packets do not have. The test needs ffmpeg with libx264,
    // and ffprobe, on the path.
    auto made = tavrin::test::ExternalProcess::Run({"ffmpeg",    "-hide_banner",
                                                    "-loglevel", "error",
                                                    "-f",        "lavfi",
                                                    "-i",        "testsrc=size=160x120:rate=25",
                                                    "-f",        "lavfi",
                                                    "-i",        "sine=frequency=440:sample_rate=48000",
                                                    "-t",        "1",
                                                    "-c:v",      "libx264",
                                                    "-c:a",      "aac",
                                                    "-f",        "mpegts",
                                                    ts});
    ASSERT_EQ(made.exitCode, 0) << made.errors;
    const std::string stream = directory.ReadFile("av.ts");
    std::vector<std::shared_ptr<Payload>> input;
    // The filter takes one transport stream packet per payload here, so the file is cut at
    // multiples of 188 bytes.
    for (size_t offset = 0; offset < stream.size(); offset += 188) {
        input.push_back(MpegTsDemultiplexerFilterMp2tPayload(stream.substr(offset, 188)));
    }
    auto filter = MakeFilter();
    const auto out = Apply(*filter, input);
    std::map<uint64_t, std::string> outputs;
    // A missing key starts at 0, so the first payload of each output has to be number 0 and each
    // later one the number after it.
    std::map<uint64_t, uint64_t> nextSequenceNumber;
    for (const auto& payload : out) {
        const uint64_t id = payload->GetPayloadIdentifier().GetValue();
        // This also rules out control payloads, such as a time stamp sequence start, and ad
        // markers: neither carries one of the two registered identifiers.
        ASSERT_TRUE(id == kVideo.GetValue() || id == kAudio.GetValue()) << id;
        EXPECT_EQ(payload->GetMediaType(), id == kVideo.GetValue() ? MediaType::kVideo : MediaType::kAudio);
        EXPECT_EQ(payload->GetSequenceNumber(), nextSequenceNumber[id]++) << "no gaps";
        outputs[id] += BytesOf(*payload->GetMediaData());
    }
    std::ostringstream printed;
    filter->Print(&printed);
    // Printing after the run shows what was parsed from the PMT: 256 and 257 are the 0x100 and
    // 0x101 that ffprobe reports below, and no SCTE-35 PID was found.
    EXPECT_EQ(printed.str(),
              "MpegTsDemultiplexerFilter[registeredVideoPayloadIdentifier=1111,registeredAudioPayloadIdentifier=2222,"
              "parsedVideoPacketId=256,parsedAudioPacketId=257,parsedScte35PacketId=N/A,threadAsserterEnabled=1]");

    for (const auto& output :
         std::vector<std::pair<PayloadIdentifier, std::string>>{{kVideo, "h264"}, {kAudio, "aac"}}) {
        const std::string name = output.second;
        directory.WriteFile(name + ".ts", outputs[output.first.GetValue()]);
        auto probed =
            tavrin::test::ExternalProcess::Run({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name,id",
                                                "-of", "compact=nokey=1", directory.File(name + ".ts")});
        ASSERT_EQ(probed.exitCode, 0) << probed.errors;
        // One program of one stream, then the stream.
        const std::string stream = "stream|" + name + "|" + (name == "h264" ? "0x100" : "0x101");
        // ffprobe lists the stream twice, once within its program and once by itself, with a blank
        // line between. For video that is program|stream|h264|0x100, an empty line, then
        // stream|h264|0x100. A second stream left over in the regenerated PMT would add to both
        // parts.
        EXPECT_EQ(probed.output, "program|" + stream + "\n\n" + stream + "\n");
        // ffmpeg names the raw AAC format adts, so for audio the format differs from the codec
        // name that ffprobe prints.
        const std::string format = name == "h264" ? "h264" : "adts";
        // Copying without encoding again keeps the elementary stream's bytes, so the two
        // extractions can be compared directly.
        const auto extract = [&directory, &format](const std::string& from, const std::string& to) {
            return tavrin::test::ExternalProcess::Run(
                {"ffmpeg", "-hide_banner", "-loglevel", "error", "-i", directory.File(from), "-map",
                 "0:" + std::string(format == "h264" ? "v" : "a"), "-c", "copy", "-f", format, directory.File(to)});
        };
        ASSERT_EQ(extract("av.ts", name + ".whole").exitCode, 0);
        ASSERT_EQ(extract(name + ".ts", name + ".split").exitCode, 0);
        const std::string whole = directory.ReadFile(name + ".whole");
        // Two empty extractions would be equal, so the comparison means something only once this
        // holds.
        ASSERT_FALSE(whole.empty());
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole binary files into
        // the test output.
        EXPECT_TRUE(directory.ReadFile(name + ".split") == whole) << name;
    }
}

// Each output's PMT follows the input's as it repeats: the same PMT again gives the same bytes, one that
// moves a stream to another PID lists the new PID, and each carries the continuity counter of the PMT
// packet it stands for, also when the PIDs come back to ones sent before under another counter.
TEST_F(MpegTsDemultiplexerFilterTest, ARegeneratedPmtFollowsTheInputsPidsAndCounterAsItRepeats) {
    const std::string pat = MpegTsDemultiplexerFilterPat();
    // H.264 on 256 or 272, AAC on 257; the packets carry continuity counter 0.
    const std::string pmt = PmtPacket(
        "02b01700"
        "01c10000"
        "e100f000"
        "1be100f000"
        "0fe101f000");
    const std::string moved = PmtPacket(
        "02b01700"
        "01c10000"
        "e100f000"
        "1be110f000"
        "0fe101f000");
    // The counter sits in the low four bits of the fourth header byte, outside the section, so the
    // CRC stays valid without being computed again.
    std::string counted = pmt;
    counted[3] = 0x15;  // payload only, continuity counter 5
    // The packet is a pointer to one of the strings above, which have to outlive the steps.
    struct Step {
        const std::string* packet;
        uint8_t continuityCounter;
        uint16_t videoPid;
    };
    // The fourth step returns to the first PIDs after a move. The fifth keeps those PIDs and
    // changes just the counter, and the sixth goes back to counter 0, so a packet reused on the
    // strength of its PIDs alone would show up with the wrong counter.
    const std::vector<Step> steps = {{&pmt, 0, 256}, {&pmt, 0, 256},     {&moved, 0, 272},
                                     {&pmt, 0, 256}, {&counted, 5, 256}, {&pmt, 0, 256}};
    auto filter = MakeFilter();
    std::vector<std::shared_ptr<Payload>> input = {MpegTsDemultiplexerFilterMp2tPayload(pat)};
    for (const auto& step : steps) {
        input.push_back(MpegTsDemultiplexerFilterMp2tPayload(*step.packet));
    }
    const auto out = Apply(*filter, input);
    // The PAT gives two payloads and each PMT two more: 2 + 2 * 6 = 14.
    ASSERT_EQ(out.size(), 2 + 2 * steps.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        // The PMT of step i lies behind the two PATs and the pairs before it, video first: for i =
        // 2, the moved one, these are out[6] and out[7].
        const auto& video = out[2 + 2 * i];
        const auto& audio = out[3 + 2 * i];
        EXPECT_EQ(video->GetPayloadIdentifier(), kVideo) << "PMT " << i;
        EXPECT_EQ(BytesOf(*video->GetMediaData()),
                  PacketBytes(PacketFactory::CreatePmtPacket(steps[i].continuityCounter, 0x1000, steps[i].videoPid,
                                                             ElementaryStream::kH264)))
            << "PMT " << i;
        EXPECT_EQ(audio->GetPayloadIdentifier(), kAudio) << "PMT " << i;
        // The audio stream stays on 257 throughout, so only the counter may differ between its
        // PMTs, even in the step that moves the video.
        EXPECT_EQ(BytesOf(*audio->GetMediaData()),
                  PacketBytes(PacketFactory::CreatePmtPacket(steps[i].continuityCounter, 0x1000, 257,
                                                             ElementaryStream::kAdtsAac)))
            << "PMT " << i;
    }
}

// Runs a table of packet sequences, each through a new filter, and compares the described outputs
// and, where given, a log line. The second half keeps one filter across several calls to see what
// a wrong protocol and a changed PMT do to state that is already there.
TEST_F(MpegTsDemultiplexerFilterTest, RoutesByThePmtAndAnnouncesEachOutputBeforeItsFirstPacket) {
    const std::string pat = MpegTsDemultiplexerFilterPat();
    // H.264 on 256, AAC on 257, SCTE-35 on 258, with or without the CUEI registration descriptor.
    const std::string pmtWithCuei = MpegTsDemultiplexerFilterPmtWithCuei();
    // Six bytes shorter than the variant with the descriptor: the length is 0x1c = 28 instead of
    // 34 and the program descriptor loop is empty. Stream type 0x86 alone then must not be taken
    // for SCTE-35.
    const std::string pmtWithoutCuei = PmtPacket(
        "02b01c00"
        "01c10000"
        "e100f000"
        "1be100f000"
        "0fe101f000"
        "86e102f000");
    // One payload serves each case that names it. Its identifier 0 does not appear on the
    // EndOfStream outputs, which carry the identifier of the output they are sent to.
    const auto control = controls_->CreatePacket(
        pipeline::control::ControlPayloadInfo(ControlPayloadType::kEndOfStream), PayloadIdentifier(0));
    // A null logged text means that the log is not checked for that case, not that it has to be
    // empty.
    struct Case {
        const char* name;
        bool video;
        bool audio;
        std::vector<std::string> packets;  // "control" stands for the control payload
        std::vector<std::string> expected;
        const char* logged;
    };
    // In the second case the PAT gives number 0 and the PMT number 1 on both outputs, then 256
    // goes to video 2, 257 to audio 2, the cue to ad marker 0 and the last 256 to video 3. In the
    // PCR case the flag byte 0x90 sets the discontinuity and PCR bits and 0x10 the PCR bit alone,
    // so only the first of the two packets is preceded by a TimeStampSequenceStart.
    const std::vector<Case> cases = {
        {"a control payload before any media",
         true,
         true,
         {"control"},
         {"0:control:MpegTsCreateVideoDynamicPipeline=1111", "1111:control:EndOfStream",
          "0:control:MpegTsCreateAudioDynamicPipeline=2222", "2222:control:EndOfStream"},
         nullptr},
        {"PAT twice, one PMT per output, packets by PID, SCTE-35 as ad markers",
         true,
         true,
         {pat, pmtWithCuei, EsPacket(256), EsPacket(257), CuePacket(), EsPacket(256), "control"},
         {"1111:video:0", "2222:audio:0", "1111:video:1", "2222:audio:1", "1111:video:2", "2222:audio:2",
          "200:adMarker:0", "1111:video:3", "1111:control:EndOfStream", "2222:control:EndOfStream"},
         "Set new parsed MPEG-TS packet ID value of [SCTE-35 digital program insertion cue message] to [258]"},
        {"SCTE-35 without the registration descriptor",
         true,
         true,
         {pat, pmtWithoutCuei, EsPacket(258)},
         {"1111:video:0", "2222:audio:0", "1111:video:1", "2222:audio:1"},
         "]: Unexpected MPEG-TS packet ID [258], full payload ["},
        {"only the video identifier registered",
         true,
         false,
         {pat, pmtWithCuei, EsPacket(257), EsPacket(256)},
         {"1111:video:0", "1111:video:1", "1111:video:2"},
         nullptr},
        {"elementary stream packets before the PMT",
         true,
         true,
         {pat, EsPacket(256)},
         {"1111:video:0", "2222:audio:0"},
         "]: No registered video & audio MPEG-TS packet IDs. This probably means that we have not received a MPEG-TS "
         "PMT packet yet"},
        {"a PCR with the discontinuity indicator on the PCR PID",
         true,
         true,
         {pat, pmtWithCuei,
          EsPacket(256,
                   "0790"
                   "0000000a"
                   "7e00"),
          EsPacket(256,
                   "0710"
                   "0000000a"
                   "7e00")},
         {"1111:video:0", "2222:audio:0", "1111:video:1", "2222:audio:1", "0:control:TimeStampSequenceStart",
          "1111:video:2", "1111:video:3"},
         nullptr},
        {"no identifier registered",
         false,
         false,
         {pat},
         {},
         "]: Both video & audio payload identifiers are not registered"},
    };
    for (const auto& c : cases) {
        throttleClock_.NextCase();
        tavrin::test::CapturingLogSink log;
        auto filter = MakeFilter(c.video, c.audio);
        std::vector<std::shared_ptr<Payload>> input;
        for (const auto& packet : c.packets) {
            input.push_back(packet == "control" ? control : MpegTsDemultiplexerFilterMp2tPayload(packet));
        }
        const auto out = Apply(*filter, input);
        EXPECT_EQ(Describe(out), c.expected) << c.name;
        if (c.logged) {
            EXPECT_TRUE(log.Contains(c.logged)) << c.name;
        }
        for (const auto& payload : out) {
            if (payload->GetMediaType() == MediaType::kControl &&
                payload->GetPayloadInfo().GetControlInfo().GetControlPayloadType() ==
                    ControlPayloadType::kTimeStampSequenceStart) {
                // The base is the first 33 bits of the PCR field 0000000a7e00: 0x0a shifted left
                // by one, plus the top bit of 0x7e, which is 0, gives 20.
                EXPECT_EQ(payload->GetRtpTimeStamp(), 20u) << c.name << ": the 33-bit PCR base";
            }
        }
    }

    // A regenerated PMT lists only its output's stream, on the PMT PID of the PAT.
    auto filter = MakeFilter();
    const auto out =
        Apply(*filter, {MpegTsDemultiplexerFilterMp2tPayload(pat), MpegTsDemultiplexerFilterMp2tPayload(pmtWithCuei)});
    ASSERT_EQ(out.size(), 4u);
    // out[0] and out[1] are the PATs, so the video and audio PMTs follow at 2 and 3.
    EXPECT_EQ(BytesOf(*out[2]->GetMediaData()),
              PacketBytes(PacketFactory::CreatePmtPacket(0, 0x1000, 256, ElementaryStream::kH264)));
    EXPECT_EQ(BytesOf(*out[3]->GetMediaData()),
              PacketBytes(PacketFactory::CreatePmtPacket(0, 0x1000, 257, ElementaryStream::kAdtsAac)));

    // From here on the filter above is used again, with its two PIDs parsed and number 2 next on
    // both outputs. The rejected H.264 payload must not use up a number.
    throttleClock_.NextCase();
    tavrin::test::CapturingLogSink log;
    EXPECT_TRUE(Apply(*filter, {MpegTsDemultiplexerFilterMp2tPayload(pat, MediaProtocol::kH264)}).empty());
    EXPECT_TRUE(log.Contains("]: Unsupported media protocol, payload ["));
    // H.264 and the PCR move to PID 0x12c = 300 and no audio entry is left; the length 0x12 = 18
    // is 14 bytes plus the CRC.
    const std::string moved = PmtPacket(
        "02b01200"
        "01c10000"
        "e12cf000"
        "1be12cf000");
    // The new PMT is number 2 on both outputs, the packet on the old PID 256 is dropped, and the
    // one on 300 becomes video 3.
    EXPECT_EQ(Describe(Apply(*filter, {MpegTsDemultiplexerFilterMp2tPayload(moved),
                                       MpegTsDemultiplexerFilterMp2tPayload(EsPacket(256)),
                                       MpegTsDemultiplexerFilterMp2tPayload(EsPacket(300))})),
              std::vector<std::string>({"1111:video:2", "2222:audio:2", "1111:video:3"}))
        << "the audio PID the new PMT leaves out stays, and its PMT is made again";
    EXPECT_TRUE(
        log.Contains("]: Replacing parsed MPEG-TS packet ID value of [ITU-T Rec. H.264 and ISO/IEC 14496-10 "
                     "(lower bit-rate video)] from [256] to [300]"));
    // The old PID is replaced and not kept beside the new one, so a late packet on it is reported
    // like one on any unknown PID.
    EXPECT_TRUE(log.Contains("]: Unexpected MPEG-TS packet ID [256]"));
}

}  // namespace
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
