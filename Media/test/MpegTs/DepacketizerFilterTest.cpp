/*
 * Feeds MPEG-TS packets through the depacketizer filter and checks the elementary stream units
 * that come out. Helpers build single 188-byte packets; a PAT and a PMT first teach the filter
 * which PID carries video, then a packet with a unit start opens a PES unit and later ones extend
 * it. A unit leaves the filter when the next start, a segment's last packet or the end of the
 * stream closes it, so tests often send one more packet to see the unit before. One test compares
 * with ffmpeg's own output, the others use handmade packets for control payloads, size bounds,
 * refused input and time stamp wrap-around.
 */
#include "MpegTsTestBytes.h"

#include "Media/MpegTs/DepacketizerFilter.h"
#include "Media/MpegTs/PacketFactory.h"
#include "Media/MpegTs/PacketHelper.h"
#include "Media/MpegTs/Parsing/PresentationTimestampRolloverCounter.h"
#include "Media/MpegTs/PresentationTimestampHelper.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/ScratchDirectory.h"
#include "CommonTest/SettableTimeProvider.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/System/InputDropCounter.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/PayloadRewriter.h"

#include <gtest/gtest.h>

#include <cmath>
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

// One full turn of the 33-bit PTS counter: 8589934592 ticks, about 26.5 hours at 90 kHz. Expected
// time stamps are written as kCycle plus the PTS because a fresh filter starts one cycle up.
constexpr uint64_t kCycle = uint64_t{1} << 33;
const PayloadIdentifier kStream{1337};

// Copies the bytes into a buffer of their own, so the string may go away afterwards. The defaults
// suit an ordinary packet of the stream under test; a test passes another identifier to send a
// foreign packet, or a marker to end a segment.
std::shared_ptr<Payload> Mp2tPayload(const std::string& bytes, PayloadIdentifier identifier = kStream,
                                     pipeline::ExtendedMediaMarker marker = pipeline::ExtendedMediaMarker::kNone) {
    auto buffer = memory::BufferFactory().CreateBuffer(bytes.size(), bytes.size());
    buffer->CopyDataToBuffer(0, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return pipeline::PayloadBuilder()
        .WithMediaType(MediaType::kUndefined)
        .WithMediaProtocol(MediaProtocol::kMp2t)
        .WithPayloadIdentifier(identifier)
        .WithExtendedMarker(marker)
        .WithMediaData(std::shared_ptr<const memory::IBuffer>(buffer))
        .BuildPayload();
}

// A packet of PID 256 that starts a PES packet with the 33-bit PTS, or continues one.
std::string VideoPacket(boost::optional<uint64_t> pts, char fill) {
    // 0x47 is the sync byte. 0x41 sets the payload unit start bit, 0x01 leaves it clear, and the
    // low bits together with the next byte give PID 0x100 = 256. The last byte says payload only,
    // with a continuity counter of 0 in each packet built here.
    std::string packet = {0x47, static_cast<char>(pts ? 0x41 : 0x01), 0x00, 0x10};
    if (pts) {
        const uint64_t p = *pts;
        // The PES start code, a video stream id, a length of 0 (not stated, so the end must be
        // found by other means), the flag for a PTS alone and 5 bytes of header data: the PTS
        // written below.
        const std::string header = {
            0, 0, 1, static_cast<char>(0xE0), 0, 0, static_cast<char>(0x80), static_cast<char>(0x80), 5};
        packet += header;
        // The PTS is spread over five bytes as 3, 15 and 15 bits, each group followed by a marker
        // bit of 1. For 90000 the top group is 0 and gives 0x21, the middle one is 2 and gives
        // 0x0005, and the low one is 24464 and gives 0xBF21.
        packet.push_back(static_cast<char>(0x21 | ((p >> 29) & 0x0E)));
        const uint16_t middle = static_cast<uint16_t>(((p >> 14) & 0xFFFE) | 1);
        const uint16_t low = static_cast<uint16_t>(((p << 1) & 0xFFFF) | 1);
        packet.push_back(static_cast<char>(middle >> 8));
        packet.push_back(static_cast<char>(middle & 0xFF));
        packet.push_back(static_cast<char>(low >> 8));
        packet.push_back(static_cast<char>(low & 0xFF));
    }
    // Fills up to a whole packet. After the 4-byte packet header and the 14-byte PES header a
    // start carries 170 bytes of fill; a continuation carries 184. The sizes expected in the tests
    // are sums of these two numbers.
    packet.resize(188, fill);
    return packet;
}

// Holds the services a filter needs and small helpers around them. The filter itself is made by
// each test, because it keeps state between payloads: the PID found, the open unit, the sequence
// number and the PTS cycle.
class DepacketizerFilterTest : public ::testing::Test {
protected:
    // Returns only what this call brought out, while the filter keeps its state from one call to
    // the next. A unit opened in one call can therefore appear in the result of a later one.
    std::vector<std::shared_ptr<Payload>> Apply(DepacketizerFilter& filter,
                                                const std::vector<std::shared_ptr<Payload>>& input) {
        std::vector<std::shared_ptr<Payload>> out;
        const pipeline::SharedPayloadSinkHandler sink([&out](pipeline::SharedPayloadFlow p) { out.push_back(p); });
        for (const auto& payload : input) {
            filter.ApplyFilter(payload, sink);
        }
        return out;
    }

    // Leaves the bound on a unit's size at the constructor's default; the tests of the bound build
    // their filter themselves.
    std::shared_ptr<DepacketizerFilter> MakeFilter() {
        return std::make_shared<DepacketizerFilter>(buffers_, payloads_, clock_, logger_, kStream);
    }

    // Control payloads carry identifier 0, not kStream, and the filter acts on them all the same.
    // The time stamp matters to the test that sends sequence starts.
    std::shared_ptr<Payload> Control(ControlPayloadType type, uint64_t rtpTimeStamp = 0) {
        return pipeline::PayloadBuilder(
                   controls_->CreatePacket(pipeline::control::ControlPayloadInfo(type), PayloadIdentifier(0)))
            .WithRtpTimeStamp(rtpTimeStamp)
            .BuildPayloadWithMoving();
    }

    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Depacketizer", boost::none, true);
    std::shared_ptr<memory::BufferFactory> buffers_ = std::make_shared<memory::BufferFactory>();
    std::shared_ptr<pipeline::PayloadFactory> payloads_ = std::make_shared<pipeline::PayloadFactory>();
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ = std::make_shared<tavrin::test::SettableTimeProvider>();
    // Declared after the three members it is built from, since initialization follows the order of
    // declaration.
    std::shared_ptr<pipeline::ControlPacketFactory> controls_ =
        std::make_shared<pipeline::ControlPacketFactory>(buffers_, payloads_, clock_);
};

// ffmpeg's MPEG-TS muxer packs libx264 video and AAC audio (one frame per PES packet), each alone in a
// stream: the payloads that come out are the elementary stream ffmpeg itself takes out of the file, one
// per PES packet, each with the PTS ffprobe reads, one 2^33 cycle up.
TEST_F(DepacketizerFilterTest, GivesTheAccessUnitsAndTimeStampsFfmpegReads) {
    struct Case {
        const char* name;
        std::vector<std::string> input;
        const char* selector;
        const char* format;
        MediaType mediaType;
        MediaProtocol protocol;
    };
    // For AAC, the PES payload size of 0 stops the muxer from gathering several frames in one PES
    // packet, which would break the match of one payload per frame.
    const std::vector<Case> cases = {
        {"H.264",
         {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25", "-frames:v", "25", "-c:v", "libx264"},
         "v",
         "h264",
         MediaType::kVideo,
         MediaProtocol::kH264AnnexB},
        {"AAC",
         {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", "0.5", "-c:a", "aac", "-pes_payload_size",
          "0"},
         "a",
         "adts",
         MediaType::kAudio,
         MediaProtocol::kMp4aLatm},
    };
    for (const auto& c : cases) {
        tavrin::test::ScratchDirectory directory("mpegts-depacketizer");
        std::vector<std::string> command = {"ffmpeg", "-hide_banner", "-loglevel", "error"};
        command.insert(command.end(), c.input.begin(), c.input.end());
        command.insert(command.end(), {"-f", "mpegts", directory.File("in.ts")});
        auto made = tavrin::test::ExternalProcess::Run(command);
        ASSERT_EQ(made.exitCode, 0) << c.name << made.errors;
        // Copies the stream without encoding it again, so the file holds the same bytes the
        // transport stream carries and can be compared byte for byte.
        ASSERT_EQ(tavrin::test::ExternalProcess::Run({"ffmpeg", "-hide_banner", "-loglevel", "error", "-i",
                                                      directory.File("in.ts"), "-c", "copy", "-f", c.format,
                                                      directory.File("copy")})
                      .exitCode,
                  0);
        auto probed = tavrin::test::ExternalProcess::Run({"ffprobe", "-v", "error", "-select_streams", c.selector,
                                                          "-show_entries", "packet=pts", "-of", "csv=p=0",
                                                          directory.File("in.ts")});
        ASSERT_EQ(probed.exitCode, 0) << probed.errors;
        std::vector<uint64_t> presentationTimestamps;
        std::istringstream lines(probed.output);
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty()) {
                // stoull stops at the first character that is no digit, so the trailing comma does
                // no harm.
                presentationTimestamps.push_back(std::stoull(line));  // "133200," in decoding order
            }
        }

        const std::string stream = directory.ReadFile("in.ts");
        std::vector<std::shared_ptr<Payload>> input;
        // Cuts the file at the packet size, one payload per packet, which is the form in which the
        // filter takes its input.
        for (size_t offset = 0; offset < stream.size(); offset += 188) {
            input.push_back(Mp2tPayload(stream.substr(offset, 188)));
        }
        // No further start follows the last unit; without this payload it would stay in the filter
        // and be missing from the comparison.
        input.push_back(Control(ControlPayloadType::kEndOfStream));
        auto filter = MakeFilter();
        const auto out = Apply(*filter, input);
        ASSERT_FALSE(out.empty()) << c.name;
        EXPECT_EQ(out.back()->GetMediaType(), MediaType::kControl) << c.name << ": the end of stream comes last";
        std::string joined;
        std::vector<uint64_t> ours;
        // Leaves out the last entry, the control payload. Hence i + 2 == out.size() below marks
        // the last media payload: with 25 video units out.size() is 26, and index 24 carries the
        // segment marker.
        for (size_t i = 0; i + 1 < out.size(); ++i) {
            const auto& payload = out[i];
            EXPECT_EQ(payload->GetMediaType(), c.mediaType) << c.name;
            EXPECT_EQ(payload->GetMediaProtocol(), c.protocol) << c.name;
            EXPECT_EQ(payload->GetSequenceNumber(), i) << c.name;
            EXPECT_EQ(payload->GetPayloadIdentifier(), kStream) << c.name;
            EXPECT_EQ(payload->GetExtendedMarker(), i + 2 == out.size()
                                                        ? pipeline::ExtendedMediaMarker::kLastPacketInSegment
                                                        : pipeline::ExtendedMediaMarker::kNone)
                << c.name << " " << i;
            // Media time is the 90 kHz count turned into microseconds and rounded to the nearest
            // one: 90 ticks are 1000 microseconds.
            EXPECT_EQ(payload->GetTimeStamp().count(),
                      std::llround(static_cast<double>(payload->GetRtpTimeStamp()) * 1000000.0 / 90000.0))
                << c.name;
            // Takes off the starting cycle to get back to ffprobe's numbers. This holds because so
            // short a clip does not pass the 33-bit limit.
            ours.push_back(payload->GetRtpTimeStamp() - kCycle);
            joined += BytesOf(*payload->GetMediaData());
        }
        EXPECT_EQ(ours, presentationTimestamps) << c.name;
        // Compares inside EXPECT_TRUE, so a mismatch prints the size instead of the binary data.
        EXPECT_TRUE(joined == directory.ReadFile("copy")) << c.name << ": " << joined.size() << " bytes";
    }
}

TEST_F(DepacketizerFilterTest, EndsAndHoldsBackAsTheControlPayloadsSay) {
    // 0x1000 ties the two tables together, and the PMT's 256 is the PID VideoPacket writes.
    // Without both tables the filter could not tell that this PID carries H.264.
    const std::string pat = PacketBytes(PacketFactory::CreatePatPacket(0, 0x1000));
    const std::string pmt = PacketBytes(PacketFactory::CreatePmtPacket(0, 0x1000, 256, ElementaryStream::kH264));
    auto filter = MakeFilter();
    // A fresh filter's first PTS of 0 lies one cycle up; its media time is that count in microseconds.
    auto out = Apply(*filter, {Mp2tPayload(pat), Mp2tPayload(pmt), Mp2tPayload(VideoPacket(0, 'a')),
                               Mp2tPayload(VideoPacket(boost::none, 'b')), Control(ControlPayloadType::kEndOfStream)});
    // The two video packets form one unit, which the end of the stream closes; the control payload
    // follows it.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0]->GetRtpTimeStamp(), kCycle);
    // 8589934592 ticks / 90000 per second = 95443.717689 seconds, rounded to the microsecond.
    EXPECT_EQ(out[0]->GetTimeStamp().count(), 95443717689);
    EXPECT_EQ(out[0]->GetMediaData()->GetSize(), 170u + 184u);
    EXPECT_EQ(out[0]->GetExtendedMarker(), pipeline::ExtendedMediaMarker::kLastPacketInSegment);
    EXPECT_EQ(out[1]->GetPayloadInfo().GetControlInfo().GetControlPayloadType(), ControlPayloadType::kEndOfStream);

    // A sequence start waits for the next PES; a second one replaces the first.
    out = Apply(*filter, {Control(ControlPayloadType::kTimeStampSequenceStart, 1),
                          Control(ControlPayloadType::kTimeStampSequenceStart, 90000),
                          Mp2tPayload(VideoPacket(90000, 'c')), Mp2tPayload(VideoPacket(180000, 'd'))});
    // The sequence start and unit 'c' come out once 'd' begins; 'd' itself stays open. The tables
    // are not sent again, so the filter has kept them across the end of the stream.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0]->GetPayloadInfo().GetControlInfo().GetControlPayloadType(),
              ControlPayloadType::kTimeStampSequenceStart);
    // The sequence start went in with 90000 and comes out with the cycle added, on the same time
    // as the unit behind it. One second after the first unit, its media time is 1000000
    // microseconds larger.
    EXPECT_EQ(out[0]->GetRtpTimeStamp(), kCycle + 90000);
    EXPECT_EQ(out[0]->GetTimeStamp().count(), 95444717689);
    EXPECT_EQ(out[1]->GetRtpTimeStamp(), kCycle + 90000);
    // Units are numbered on across the end of the stream, and the control payload between them
    // uses up no number.
    EXPECT_EQ(out[1]->GetSequenceNumber(), 1u);

    // A payload with a foreign identifier raises a debug assertion. This object expects it and
    // must exist before the payload is sent.
    tavrin::test::ExpectedDebugAssertions expected;
    // The packet is a unit start, yet nothing comes out: it is dropped before it can close the
    // open unit 'd'.
    EXPECT_TRUE(Apply(*filter, {Mp2tPayload(VideoPacket(270000, 'e'), PayloadIdentifier(7))}).empty());
    EXPECT_EQ(expected.CountContaining("]: Expected payload with identifier [1337], received ["), 1u);
    // The last packet of a segment ends the PES it belongs to.
    out = Apply(*filter, {Mp2tPayload(VideoPacket(boost::none, 'f'), kStream,
                                      pipeline::ExtendedMediaMarker::kLastPacketInSegment)});
    ASSERT_EQ(out.size(), 1u);
    // This is unit 'd', still whole: its own 170 bytes plus 184 of 'f'. The foreign 'e' left no
    // trace in it.
    EXPECT_EQ(out[0]->GetRtpTimeStamp(), kCycle + 180000);
    EXPECT_EQ(out[0]->GetMediaData()->GetSize(), 170u + 184u);
    std::ostringstream printed;
    filter->Print(&printed);
    // Units 0, 1 and 2 have gone out, so 3 is the next number. The flag for a segment's last
    // packet is back at 0 once the unit has been sent.
    EXPECT_EQ(
        printed.str(),
        "DepacketizerFilter[payloadIdentifier=1337, elementaryStreamPacketId=256, mediaProtocol=H264AnnexB, "
        "sequenceNumber=3, lastPacketInSegmentReceived=0, "
        "clearAccumulatedPacketizedElementaryStreamFragmentsOnNextPayload=0, numberOfConsecutiveZeroTimeStamps=0]");
}

// A unit is copied out of its packets as they come, so the packets need not outlive it; the units of
// packets handed over go on handed over, those of packets others may read do not.
TEST_F(DepacketizerFilterTest, UnitsOfHandedOverPacketsGoOnHandedOver) {
    const std::string pat = PacketBytes(PacketFactory::CreatePatPacket(0, 0x1000));
    const std::string pmt = PacketBytes(PacketFactory::CreatePmtPacket(0, 0x1000, 256, ElementaryStream::kH264));
    for (const bool handedOver : {true, false}) {
        SCOPED_TRACE(handedOver);
        const auto filter = MakeFilter();
        std::vector<std::shared_ptr<Payload>> out;
        const pipeline::SharedPayloadSinkHandler sink([&out](pipeline::SharedPayloadFlow p) { out.push_back(p); });
        // Packets go in one at a time rather than through Apply, whose input vector would keep
        // them alive until the end. Here each is released before the next one is made.
        for (const auto& bytes :
             {pat, pmt, VideoPacket(0, 'a'), VideoPacket(boost::none, 'b'), VideoPacket(3000, 'c')}) {
            const auto packet = Mp2tPayload(bytes);
            if (handedOver) {
                // Has to happen before the filter sees the packet, since the filter passes the
                // property on to the unit.
                pipeline::PayloadRewriter::HandOver(packet);
            }
            filter->ApplyFilter(packet, sink);
        }
        // The start 'c' closes the unit of 'a' and 'b' and stays open itself, so just one unit is
        // out.
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(BytesOf(*out[0]->GetMediaData()), std::string(170, 'a') + std::string(184, 'b'));
        EXPECT_EQ(pipeline::PayloadRewriter::CanRewrite(out[0]), handedOver);
    }
}

// A sender that never ends a PES unit: past the bound the unit is dropped with a warning, nothing of it
// reaches the output, and the units after it come out whole with their own time stamps.
TEST_F(DepacketizerFilterTest, DropsAUnitThatOutgrowsTheBoundAndReadsTheNextStart) {
    // 65536 bytes, the number the warning below quotes.
    constexpr size_t kBound = 64 * 1024;
    tavrin::test::CapturingLogSink log;
    const std::string pat = PacketBytes(PacketFactory::CreatePatPacket(0, 0x1000));
    const std::string pmt = PacketBytes(PacketFactory::CreatePmtPacket(0, 0x1000, 256, ElementaryStream::kH264));
    auto filter = std::make_shared<DepacketizerFilter>(buffers_, payloads_, clock_, logger_, kStream, kBound);
    std::vector<std::shared_ptr<Payload>> out;
    const pipeline::SharedPayloadSinkHandler sink([&out](pipeline::SharedPayloadFlow p) { out.push_back(p); });
    filter->ApplyFilter(Mp2tPayload(pat), sink);
    filter->ApplyFilter(Mp2tPayload(pmt), sink);
    // 170 bytes after the PES header, then 184 per continuation: ten times the bound, in one unit.
    filter->ApplyFilter(Mp2tPayload(VideoPacket(90000, 'a')), sink);
    // One payload is sent again and again; the continuations are alike, so there is no need to
    // build each anew.
    const auto continuation = Mp2tPayload(VideoPacket(boost::none, 'a'));
    // The bound is passed at the 356th continuation: 170 + 355 * 184 = 65490 still fits, 65674
    // does not. The loop sends 3561 in all, so some 3200 more arrive after the unit has been
    // dropped.
    for (size_t sent = 170; sent < 10 * kBound; sent += 184) {
        filter->ApplyFilter(continuation, sink);
    }
    EXPECT_TRUE(out.empty());
    // The count stays at 1: the continuations after the drop belong to the same lost unit and are
    // not counted again.
    EXPECT_TRUE(
        log.Contains("PES packet of more than [65536] bytes dropped, waiting for the next unit start; [1] "
                     "dropped in all"));
    // Nor are those leftovers reported as packets without a start; the filter is waiting for the
    // next start on purpose.
    EXPECT_FALSE(log.Contains("First payload in the buffer is not the start of a payload"));
    // A unit within the bound, ended by the next start, then a last one ended by the end of the stream.
    filter->ApplyFilter(Mp2tPayload(VideoPacket(180000, 'b')), sink);
    filter->ApplyFilter(Mp2tPayload(VideoPacket(boost::none, 'c')), sink);
    filter->ApplyFilter(Mp2tPayload(VideoPacket(270000, 'd')), sink);
    filter->ApplyFilter(Control(ControlPayloadType::kEndOfStream), sink);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(BytesOf(*out[0]->GetMediaData()), std::string(170, 'b') + std::string(184, 'c'));
    EXPECT_EQ(out[0]->GetRtpTimeStamp(), kCycle + 180000);
    // The dropped unit used up no sequence number, so the first unit to come out has number 0.
    EXPECT_EQ(out[0]->GetSequenceNumber(), 0u);
    EXPECT_EQ(BytesOf(*out[1]->GetMediaData()), std::string(170, 'd'));
    EXPECT_EQ(out[2]->GetMediaType(), MediaType::kControl);

    // A unit of exactly the bound is kept.
    auto exact = std::make_shared<DepacketizerFilter>(buffers_, payloads_, clock_, logger_, kStream, 170 + 184);
    // The sink still writes to this vector, so the results of the first filter have to go first.
    out.clear();
    for (const auto& packet : {pat, pmt, VideoPacket(90000, 'e'), VideoPacket(boost::none, 'f')}) {
        exact->ApplyFilter(Mp2tPayload(packet), sink);
    }
    exact->ApplyFilter(Control(ControlPayloadType::kEndOfStream), sink);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0]->GetMediaData()->GetSize(), 170u + 184u);
}

// Outside data the depacketizer refuses: each kind is counted under its reason, no assertion fires, and
// the next good unit comes out whole on its time stamp.
TEST_F(DepacketizerFilterTest, CountsWhatItRefusesAndReadsTheNextGoodUnit) {
    test::CapturedDropLines lines;
    const std::string pat = PacketBytes(PacketFactory::CreatePatPacket(0, 0x1000));
    const std::string pmt = PacketBytes(PacketFactory::CreatePmtPacket(0, 0x1000, 256, ElementaryStream::kH264));
    // A PES start whose header carries no time stamp.
    std::string withoutPts = {0x47, 0x41, 0x00, 0x10, 0, 0, 1, static_cast<char>(0xE0), 0, 0, static_cast<char>(0x80),
                              0,    0};
    // The flags and the header length above are both 0, so the PES header is 9 bytes long and the
    // unit's data starts right behind it.
    withoutPts.resize(188, 'n');
    std::string garbage = VideoPacket(90000, 'g');
    // Spoils just the sync byte. The rest stays a valid start, so the refusal can be put down to
    // this byte; the 71 in the report is 0x47.
    garbage[0] = 0x12;
    struct Case {
        const char* name;
        std::vector<std::string> packets;
        const char* reason;
        const char* report;
    };
    // Each case has to raise its counter by exactly one, even where it sends two packets: start
    // and continuation without a time stamp make a single refused unit.
    const std::vector<Case> cases = {
        {"out of order: a continuation before any start",
         {VideoPacket(boost::none, 'o')},
         "mpegts-unit-without-start",
         "First payload in the buffer is not the start of a payload, skipping"},
        {"a unit without a time stamp",
         {withoutPts, VideoPacket(boost::none, 'n')},
         "mpegts-unit-without-pts",
         "Reassembled PES packet contains no Presentation Time Stamp"},
        {"garbage", {garbage}, "mpegts-sync-byte", "isn't valid, should be [71]"},
        {"truncated",
         {VideoPacket(90000, 't').substr(0, 100)},
         "mpegts-packet-size",
         "Incoming buffer size [100] should be equal [188]"},
    };
    uint64_t timeStamp = 90000;
    for (const auto& c : cases) {
        // A new filter per case, so nothing is left over from the case before; it therefore needs
        // the PAT and PMT again.
        auto filter = MakeFilter();
        std::vector<std::shared_ptr<Payload>> out;
        const pipeline::SharedPayloadSinkHandler sink([&out](pipeline::SharedPayloadFlow p) { out.push_back(p); });
        filter->ApplyFilter(Mp2tPayload(pat), sink);
        filter->ApplyFilter(Mp2tPayload(pmt), sink);
        // Counts are not tied to a filter and may already hold drops from elsewhere, so the test
        // compares with the count taken here instead of with 1.
        const uint64_t before = system::InputDropCounter::CountOf(c.reason);
        const size_t reportsBefore = lines.CountContaining(c.report);
        tavrin::test::CapturingLogSink log;
        for (const auto& packet : c.packets) {
            filter->ApplyFilter(Mp2tPayload(packet), sink);
        }
        // Gives each good unit its own time stamp, 93000 in the first case and 102000 in the last,
        // so a unit cannot pass with the value of another.
        timeStamp += 3000;
        // This start also closes whatever the case left open, and that is when a unit without a
        // start or a time stamp can be judged. It must come before the counters are read.
        filter->ApplyFilter(Mp2tPayload(VideoPacket(timeStamp, 'a')), sink);
        filter->ApplyFilter(Control(ControlPayloadType::kEndOfStream), sink);
        EXPECT_EQ(system::InputDropCounter::CountOf(c.reason), before + 1) << c.name;
        EXPECT_EQ(lines.CountContaining(c.report), reportsBefore + 1) << c.name;
        // Only the unit without a time stamp is told of as one whose first packet has none.
        EXPECT_EQ(log.Contains("nope"), std::string(c.reason) == "mpegts-unit-without-pts") << c.name;
        ASSERT_EQ(out.size(), 2u) << c.name << ": the good unit, then the end of the stream";
        EXPECT_EQ(BytesOf(*out[0]->GetMediaData()), std::string(170, 'a')) << c.name;
        EXPECT_EQ(out[0]->GetRtpTimeStamp(), kCycle + timeStamp) << c.name;
    }
}

TEST(PresentationTimestampHelperTest, ExtendsThirtyThreeBitsAcrossWrapArounds) {
    // With no counter there is no cycle to add, and the PTS is returned as it is.
    EXPECT_EQ(PresentationTimestampHelper::ConvertTo90kHzRtpTimeStamp(90000, boost::none), 90000u);
    struct Step {
        uint64_t pts;
        uint64_t extended;
    };
    // The first PTS lands one cycle up, and each later one goes to the nearest matching value.
    // From 1000, a PTS of kCycle - 4096 is 5096 ticks back, not almost a cycle ahead; without the
    // extra cycle that result would fall below zero in an unsigned type. From kCycle - 256, a PTS
    // of 256 is 512 ticks ahead, in the next cycle. In the last sequence the fall from 6442450944
    // to 256 is more than half a cycle, so it too counts as a wrap.
    const std::vector<std::vector<Step>> sequences = {
        {{90000, kCycle + 90000}},
        {{kCycle - 256, kCycle + kCycle - 256}, {256, 2 * kCycle + 256}},
        {{1000, kCycle + 1000},
         {kCycle - 4096, kCycle - 4096},
         {uint64_t{1} << 32, kCycle + (uint64_t{1} << 32)},
         {kCycle - 4096, kCycle + kCycle - 4096},
         {256, 2 * kCycle + 256}},
        {{6442450944, kCycle + 6442450944}, {256, 2 * kCycle + 256}},
    };
    for (size_t s = 0; s < sequences.size(); ++s) {
        // One counter per sequence: it carries the cycle from step to step, and a shared one would
        // start the next sequence at the wrong height.
        parsing::PresentationTimestampRolloverCounter counter;
        for (const auto& step : sequences[s]) {
            EXPECT_EQ(PresentationTimestampHelper::ConvertTo90kHzRtpTimeStamp(step.pts, &counter), step.extended)
                << "sequence " << s << ", PTS " << step.pts;
        }
    }
}

}  // namespace
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
