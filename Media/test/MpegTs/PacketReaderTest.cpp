/*
 * Reads MPEG-TS packets, written by hand or made by ffmpeg, and checks the header fields, the
 * payload view and the refusals that come back. The small cases are hex text filled up to 188
 * bytes, copied into a buffer and read under a packet type the caller names. The stream tests run
 * ffmpeg in a scratch directory, cut its output into 188-byte packets and read them in stream
 * order. Drop counters and captured log lines build up from case to case, so the refusal test
 * compares their values before and after each read.
 */
#include "MpegTsTestBytes.h"

#include "Media/MpegTs/Parsing/PacketReader.h"
#include "Media/MpegTs/PsiTracker.h"

#include "CommonTest/ExternalProcess.h"
#include "CommonTest/HexBytes.h"
#include "CommonTest/ScratchDirectory.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/System/InputDropCounter.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {
namespace {

// Copies the bytes into a buffer of exactly their length. The reader judges a packet by its
// buffer's size, so a string of 187 characters has to arrive as 187 bytes for the size cases to
// mean anything.
std::shared_ptr<const memory::IBuffer> Bytes(const std::string& bytes) {
    auto buffer = memory::BufferFactory().CreateBuffer(bytes.size(), bytes.size());
    // An empty string has no bytes to copy, and the buffer is returned with size 0.
    if (!bytes.empty()) {
        buffer->CopyDataToBuffer(0, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    return buffer;
}

// A packet from its header and the bytes after it, filled up to 188 bytes with 0xFF.
std::string Packet188(const std::string& hexStart) {
    const std::vector<uint8_t> start = crypto::test::FromHex(hexStart);
    std::string packet(start.begin(), start.end());
    // The fill matters to the cases: a start of 5 bytes is followed by 183 bytes of 0xFF, which
    // count as payload or stuffing, or show up as a wrong value where a header runs on into them.
    // A start longer than 188 bytes would be cut.
    packet.resize(188, static_cast<char>(0xFF));
    return packet;
}

// Keeps one reader for all reads of a test, so a read that follows a refused packet goes through
// the same reader that refused it.
class PacketReaderTest : public ::testing::Test {
protected:
    // The caller names the packet type, so no PSI tracker takes part and a packet can be read
    // alone, without the PAT and PMT that would come before it in a stream.
    boost::optional<Packet> Read(const std::string& bytes, PacketType type = PacketType::kElementaryStream) {
        return reader_.TryParseAsType(Bytes(bytes), type, boost::none);
    }

    PacketReader reader_{std::make_shared<logging::Logger>("PacketReader", boost::none, true)};
};

TEST_F(PacketReaderTest, ElementaryStreamPacketsGiveThePayloadAfterTheHeaders) {
    struct Case {
        const char* name;
        std::string packet;
        uint16_t pid;
        bool unitStart;
        size_t payloadSize;
    };
    // The sizes follow from 188 - 4 = 184 bytes after the header. The PES header takes 6 + 3 + 5 =
    // 14 of them, leaving 170, and an adaptation field of length 7 takes 7 + 1 = 8 more, leaving
    // 162. Length 0xb7 is 183, so with its length byte the field fills the packet. Length 0xff
    // would end at 4 + 1 + 255 = 260, and the payload is empty. The padding stream has just the
    // 6-byte PES start, leaving 178.
    const std::vector<Case> cases = {
        {"no unit start, payload only", Packet188("47010010"), 0x100, false, 184},
        {"unit start, PES header with a PTS (14 bytes)",
         Packet188("47410010"
                   "000001e00000848005"
                   "2100010001"),
         0x100, true, 170},
        {"unit start, 8-byte adaptation field with a PCR, then the PES header",
         Packet188("47410030"
                   "0710000000007e00"
                   "000001e00000848005"
                   "2100010001"),
         0x100, true, 162},
        {"adaptation field only, of length 183",
         Packet188("47011f20"
                   "b7"),
         0x11f, false, 0},
        {"adaptation field past the packet: an empty payload",
         Packet188("47010130"
                   "ff00"),
         0x101, false, 0},
        {"PES stream without an optional header (padding)",
         Packet188("47400110"
                   "000001be00b2"),
         0x001, true, 178},
    };
    for (const auto& c : cases) {
        const auto packet = Read(c.packet);
        ASSERT_TRUE(packet) << c.name;
        EXPECT_EQ(packet->packetType, PacketType::kElementaryStream) << c.name;
        EXPECT_EQ(packet->header.syncByte, 0x47) << c.name;
        EXPECT_EQ(packet->header.packetId, c.pid) << c.name;
        EXPECT_EQ(packet->header.payloadUnitStartIndicator, c.unitStart) << c.name;
        // The payload is set even when it has no bytes: a packet with nothing but an adaptation
        // field gives a view of size 0, not an absent one.
        ASSERT_TRUE(packet->payload) << c.name;
        EXPECT_FALSE(packet->payloads) << c.name << ": no buffer list besides the view";
        EXPECT_EQ(packet->payload->GetSize(), c.payloadSize) << c.name;
        // The view has to end where the packet ends. For the adaptation field that claims 255
        // bytes this means an offset cut to 188, not 260.
        EXPECT_EQ(packet->payload->GetOffset() + c.payloadSize, 188u) << c.name;
    }
}

// The payload is a view of the packet read: it keeps the packet's bytes when the caller's buffer is
// gone, every way of reading it gives the bytes after the headers, and nothing past its end is read.
TEST_F(PacketReaderTest, PayloadViewOutlivesTheCallersBuffer) {
    std::string bytes = Packet188(
        "47010030"  // adaptation field then payload
        "0700");    // 7 bytes of adaptation field, no flags, stuffing
    // The headers end at 4 + 1 + 7 = 12, so the fill of 0xFF is dropped from there and replaced
    // below.
    bytes.resize(12);
    for (size_t i = bytes.size(); i < 188; ++i) {
        // Each payload byte holds its own position, 12 to 187, so no two are alike and a view that
        // starts or ends one byte off gives a different string.
        bytes.push_back(static_cast<char>(i));
    }
    boost::optional<Packet> packet;
    {
        // The caller's pointer to the buffer goes away at the end of this block. The reads further
        // down work only if the packet holds the buffer itself.
        const auto buffer = Bytes(bytes);
        packet = reader_.TryParseAsType(buffer, PacketType::kElementaryStream, boost::none);
    }
    ASSERT_TRUE(packet && packet->payload);
    const PayloadView& payload = *packet->payload;
    const std::string expected = bytes.substr(12);
    // A fatal check, because the loop and the slice below index by these sizes.
    ASSERT_EQ(payload.GetSize(), expected.size());
    EXPECT_EQ(payload.GetOffset(), 12u);
    std::string read;
    for (size_t i = 0; i < payload.GetSize(); ++i) {
        read.push_back(static_cast<char>(payload.GetUInt8(i)));
    }
    EXPECT_EQ(read, expected);
    std::string visited;
    // The visitor appends, so the result does not depend on whether the bytes come in one run or
    // in several.
    payload.Visit([&visited](const uint8_t* data, size_t length) {
        visited.append(reinterpret_cast<const char*>(data), length);
    });
    EXPECT_EQ(visited, expected);
    // The buffer made from the view counts from the payload's start: its index 0 is byte 12 of the
    // packet and its last index, 175, is byte 187.
    const auto slice = payload.ToBuffer();
    ASSERT_EQ(slice->GetSize(), expected.size());
    EXPECT_EQ(slice->GetUInt8(0), static_cast<uint8_t>(expected.front()));
    EXPECT_EQ(slice->GetUInt8(slice->GetSize() - 1), static_cast<uint8_t>(expected.back()));
    // The view has 176 bytes, so index 176 is the first one outside it and has to throw.
    EXPECT_ANY_THROW(payload.GetUInt8(payload.GetSize())) << "the byte after the view is the buffer's end";

    // Offset 188 is the packet's size, the last offset that needs no cutting. It gives an empty
    // view, and the buffer made from that has size 0.
    const PayloadView empty(Bytes(bytes), 188);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.ToBuffer()->GetSize(), 0u);
    EXPECT_EQ(PayloadView(Bytes(bytes), 500).GetSize(), 0u) << "an offset past the end is cut to the end";
}

// Outside data the reader refuses: each kind is counted under its reason and written through the drop
// lines' throttle, no assertion fires, and the next good packet is read as usual.
TEST_F(PacketReaderTest, RefusesWhatIsNoSuchPacket) {
    // Has to exist before the first read, so that the lines of all cases are caught. It is not
    // emptied between cases.
    mpegts::test::CapturedDropLines expected;
    struct Case {
        const char* name;
        std::string packet;
        PacketType type;
        const char* reason;
        const char* report;
    };
    // The values in the reports can be traced in the hex. Sync byte 0x46 is 70. After 00 00 the
    // third start code byte is the fill, 255. Adaptation field length 5 less its flags byte leaves
    // 4, too few for a PCR of 6. PES header data of 0xff bytes would end at 4 + 9 + 255 = 268. The
    // section's byte 0xa0 is 1010 0000 in binary, whose reserved bits are 10, so 2 where 3 is due.
    const std::vector<Case> cases = {
        {"187 bytes: truncated", Packet188("47010010").substr(0, 187), PacketType::kElementaryStream,
         "mpegts-packet-size", "Incoming buffer size [187] should be equal [188]"},
        {"3 bytes: shorter than a header", Packet188("47010010").substr(0, 3), PacketType::kElementaryStream,
         "mpegts-packet-size", "Incoming buffer size [3] should be equal [188]"},
        {"376 bytes: oversized", Packet188("47010010") + Packet188("47010010"), PacketType::kElementaryStream,
         "mpegts-packet-size", "Incoming buffer size [376] should be equal [188]"},
        {"garbage: no sync byte", Packet188("46010010"), PacketType::kElementaryStream, "mpegts-sync-byte",
         "MPEG-TS header sync byte [70] isn't valid, should be [71] Transport Packet [46 01 00 10 FF"},
        {"unit start without a PES start code", Packet188("474100100000"), PacketType::kElementaryStream,
         "mpegts-pes-header",
         "Packetized elementary stream header start code third byte [255] isn't valid, should be [1]"},
        {"PES header longer than the packet",
         Packet188("47410010"
                   "000001e00000"
                   "8080ff"),
         PacketType::kElementaryStream, "mpegts-pes-header", "runs past"},
        {"adaptation field announcing a PCR without room for it",
         Packet188("47010030"
                   "0510"),
         PacketType::kElementaryStream, "mpegts-adaptation-field",
         "Program clock reference flag set but program clock reference data doesn't fit by the adaptation field "
         "length [4], needs to have at least ProgramClockReference structure size [6]"},
        {"adaptation field past the packet, then a PES header",
         Packet188("47410030"
                   "ff"),
         PacketType::kElementaryStream, "mpegts-pes-header",
         "Incoming buffer size [0] isn't big enough for a packetized elementary stream header [6]"},
        {"out of order: a PSI packet that continues a section",
         Packet188("47000010"
                   "00"),
         PacketType::kProgramSpecificInformation, "mpegts-psi",
         "TS stream contains PSI sections fragmented across multiple transport packets"},
        {"a PSI packet whose section does not parse",
         Packet188("47400010"
                   "0000a00d"),
         PacketType::kProgramSpecificInformation, "mpegts-psi", "Wrong reserved bits [2] should be [3]"},
        {"null PID with unit start", Packet188("475fff10"), PacketType::kNull, "mpegts-header",
         "Wrong NULL payload unit start indicator [1] should be [0]"},
        {"PCR whose reserved bits are 0",
         Packet188("47010030"
                   "0710"
                   "000000010000"),
         PacketType::kElementaryStream, "mpegts-adaptation-field", "Wrong reserved bits [0] should be [63]"},
        {"null packet: skipped, not refused", Packet188("471fff10"), PacketType::kNull, nullptr, nullptr},
    };
    // All reasons are looked at for each case, so a packet counted under a second reason, or under
    // another than its own, fails as well.
    const std::vector<std::string> reasons = {"mpegts-packet-size",      "mpegts-sync-byte",  "mpegts-header",
                                              "mpegts-adaptation-field", "mpegts-pes-header", "mpegts-psi"};
    for (const auto& c : cases) {
        // Earlier cases have already raised some of these counters, so the check below is on the
        // difference one read makes, not on the total.
        std::vector<uint64_t> counts;
        for (const auto& reason : reasons) {
            counts.push_back(system::InputDropCounter::CountOf(reason));
        }
        // Several cases may share a reason but each has its own report text. A case without a
        // report has nothing to search for and goes by the number of all lines.
        const size_t before = c.report ? expected.CountContaining(c.report) : 0;
        const size_t linesBefore = expected.Count();
        EXPECT_FALSE(Read(c.packet, c.type)) << c.name;
        for (size_t i = 0; i < reasons.size(); ++i) {
            // The null check has to come first: a std::string must not be compared with a null
            // pointer. For the skipped null packet this leaves the flag false for all reasons, so
            // no counter may move.
            const bool counted = c.reason && reasons[i] == c.reason;
            EXPECT_EQ(system::InputDropCounter::CountOf(reasons[i]), counts[i] + (counted ? 1 : 0))
                << c.name << ": " << reasons[i];
        }
        if (c.report) {
            EXPECT_EQ(expected.CountContaining(c.report), before + 1) << c.name;
        } else {
            // A null packet gives no result either, but it is ordinary stream filling, so it must
            // leave no line at all behind.
            EXPECT_EQ(expected.Count(), linesBefore) << c.name << ": no line";
        }
        // Nothing of a refused packet may stay in the reader: the same plain packet has to give
        // its 184 payload bytes after each case.
        const auto next = Read(Packet188("47010010"));
        ASSERT_TRUE(next && next->payload) << c.name << ": the next good packet is read";
        EXPECT_EQ(next->payload->GetSize(), 184u) << c.name;
    }
    std::ostringstream printed;
    // The last value, 2, has no name of its own, so it shows the text that the stream operator
    // prints for a number outside the known types.
    printed << PacketType::kProgramSpecificInformation << "|" << PacketType::kElementaryStream << "|"
            << PacketType::kNull << "|" << static_cast<PacketType>(2);
    EXPECT_EQ(printed.str(),
              "PSI packet|Elementary stream packet|Null packet|[Unknown tavrin::media::mpegts::PacketType=2]");
}

// Every field of a packet read, the payload's bytes included, as one line to compare.
std::string DescribedPacket(const boost::optional<Packet>& packet) {
    if (!packet) {
        return "refused";
    }
    std::ostringstream text;
    const PacketHeader& h = packet->header;
    // The braces turn the one-byte fields into int. Streamed as they are, they would be printed as
    // characters, and a zero byte would be invisible in a failure message.
    text << static_cast<int>(packet->packetType) << " pid " << h.packetId << " sync " << int{h.syncByte} << " tei "
         << h.transportErrorIndicator << " pusi " << h.payloadUnitStartIndicator << " prio " << h.transportPriority
         << " scr " << int{h.transportScramblingControl} << " afc " << int{h.adaptationFieldControl} << " cc "
         << int{h.continuityCounter};
    // The optional parts add text just when they are present, so a read that misses one, or finds
    // one too many, differs in the line and not merely in a value.
    if (const auto& field = packet->adaptationField) {
        const AdaptationFieldHeader& f = field->header;
        text << " | af " << int{f.adaptationFieldLength} << " flags " << f.discontinuityIndicator
             << f.randomAccessIndicator << f.elementaryStreamPriorityIndicator << f.programClockReferenceFlag
             << f.opcrFlag << f.splicingPointFlag << f.transportPrivateDataFlag << f.adaptationFieldExtensionFlag
             << " stuffing " << field->stuffingBytesCount;
        if (field->programClockReference) {
            text << " pcr " << field->programClockReference->GetBase() << "/"
                 << field->programClockReference->GetExtension();
        }
    }
    if (const auto& pes = packet->packetizedElementaryStreamPacket) {
        text << " | pes " << int{pes->streamId} << " length " << pes->packetLength << " optional "
             << pes->hasOptionalHeader << " " << int{pes->optionalHeaderFlags} << " "
             << int{pes->ptsDtsIndicatorAndFlags} << " " << int{pes->headerDataLength} << " pts "
             << (pes->presentationTimestamp ? std::to_string(*pes->presentationTimestamp) : "none");
    }
    if (const auto& psi = packet->programSpecificInformation) {
        text << " | psi " << static_cast<int>(psi->tableId) << " programs "
             << (psi->patTableElements ? psi->patTableElements->size() : 0) << " streams "
             << (psi->pmtElementaryStreamDescriptors ? psi->pmtElementaryStreamDescriptors->size() : 0);
    }
    // Written whether or not there is a payload, so a read of the headers alone is still held to
    // the right payload offset.
    text << " | at " << packet->payloadOffset;
    if (packet->payload) {
        std::string bytes;
        packet->payload->Visit([&bytes](const uint8_t* data, size_t length) {
            bytes.append(reinterpret_cast<const char*>(data), length);
        });
        // The payload goes in as offset, length and hash, which keeps a failure message to one
        // readable line. std::hash gives the same value for the same bytes within one run of the
        // program, and that is all the comparison needs.
        text << " payload " << packet->payload->GetOffset() << "+" << bytes.size() << " "
             << std::hash<std::string>{}(bytes);
    }
    return text.str();
}

// The packet's bytes as a buffer of pieces of the given sizes, the last one taking the rest.
std::shared_ptr<const memory::IBuffer> PiecesOf(const std::string& bytes, const std::vector<size_t>& sizes) {
    std::vector<std::shared_ptr<const memory::IBuffer>> pieces;
    size_t at = 0;
    for (const size_t size : sizes) {
        pieces.push_back(Bytes(bytes.substr(at, size)));
        at += size;
    }
    // Added without a condition: with no sizes it is the whole packet as a single piece, and with
    // sizes that add up to the packet it is an empty piece.
    pieces.push_back(Bytes(bytes.substr(at)));
    return memory::BufferFactory().CreateBuffer(pieces);
}

// A stream of ffmpeg's with PCRs, stuffing and PES headers of both kinds of stream, read every way the
// reader offers, from one buffer and from buffers held in pieces (cut inside the header, the adaptation
// field and the PES header): each gives the fields and payload bytes of the shared read of the whole
// packet, a borrowing read takes no reference on the buffer, and a read of the headers alone leaves the
// payload out.
TEST_F(PacketReaderTest, EveryWayOfReadingGivesTheSameFieldsWholeOrInPieces) {
    tavrin::test::ScratchDirectory directory("mpegts");
    const std::string ts = directory.File("av.ts");
    auto made = tavrin::test::ExternalProcess::Run({"ffmpeg",    "-hide_banner",
                                                    "-loglevel", "error",
                                                    "-f",        "lavfi",
                                                    "-i",        "testsrc=size=160x120:rate=25",
                                                    "-f",        "lavfi",
                                                    "-i",        "sine=frequency=1000:sample_rate=48000",
                                                    "-t",        "1",
                                                    "-c:v",      "libx264",
                                                    "-bf",       "2",
                                                    "-c:a",      "aac",
                                                    "-f",        "mpegts",
                                                    ts});
    ASSERT_EQ(made.exitCode, 0) << made.errors;
    const std::string stream = directory.ReadFile("av.ts");
    // With whole packets only, each substr in the loop below gives a full 188 bytes.
    ASSERT_EQ(stream.size() % 188, 0u);

    enum class Way { kShared, kSharedOwnTracker, kBorrowing, kHeaders };
    struct Case {
        const char* name;
        Way way;
        std::vector<size_t> pieces;  // none: one buffer
    };
    // The cuts are counted from the packet's start: {4, 3} cuts at 4 and 7, right after the header
    // and within a PCR, which lies at bytes 6 to 11. {12, 9} cuts at 12 and 21, which falls inside
    // a PES header that starts at 4 and at both ends of the 9 fixed bytes of one that starts at
    // 12, after a PCR field.
    const std::vector<Case> cases = {
        {"borrowing, whole", Way::kBorrowing, {}},
        {"headers only, whole", Way::kHeaders, {}},
        {"shared, cut inside the header", Way::kShared, {1, 2}},
        {"borrowing, cut inside the header", Way::kBorrowing, {3}},
        {"shared, cut inside the adaptation field", Way::kShared, {4, 3}},
        {"shared, the tracker by reference, cut inside the PES header", Way::kSharedOwnTracker, {12, 9}},
        {"borrowing, cut inside the PES header", Way::kBorrowing, {13, 5}},
        {"shared, a byte a piece", Way::kShared, std::vector<size_t>(187, 1)},
        {"headers only, a byte a piece", Way::kHeaders, std::vector<size_t>(187, 1)},
    };
    const auto logger = std::make_shared<logging::Logger>("PacketReader", boost::none, true);
    const auto reference = std::make_shared<PsiTracker>(logger);
    std::vector<std::shared_ptr<PsiTracker>> trackers;
    for (size_t k = 0; k < cases.size(); ++k) {
        // Each case has its own tracker, which is given the stream's packets in order, so no case
        // can lean on what another one's tracker has seen.
        trackers.push_back(std::make_shared<PsiTracker>(logger));
    }
    size_t readCount = 0;
    size_t withField = 0;
    size_t withPcr = 0;
    size_t withPes = 0;
    size_t sections = 0;
    for (size_t offset = 0; offset < stream.size(); offset += 188) {
        const std::string bytes = stream.substr(offset, 188);
        // The SDT is no section the reader takes: it and anything else refused must be refused every way.
        const auto expected = reader_.TryParse(Bytes(bytes), reference, boost::none);
        if (expected) {
            ++readCount;
            withField += expected->adaptationField ? 1 : 0;
            withPcr += expected->adaptationField && expected->adaptationField->programClockReference ? 1 : 0;
            withPes += expected->packetizedElementaryStreamPacket ? 1 : 0;
            sections += expected->programSpecificInformation ? 1 : 0;
        }
        for (size_t k = 0; k < cases.size(); ++k) {
            const Case& c = cases[k];
            if (!expected) {
                // The borrowed buffer is a temporary. It lives until the end of the full
                // expression, which takes in both the read and the description made from it.
                EXPECT_EQ(
                    DescribedPacket(reader_.TryParseBorrowing(*PiecesOf(bytes, c.pieces), *trackers[k], boost::none)),
                    "refused")
                    << c.name << ", packet at " << offset;
                continue;
            }
            const auto buffer = c.pieces.empty() ? Bytes(bytes) : PiecesOf(bytes, c.pieces);
            // Taken before the read, so that a reference kept by a borrowing read would show as a
            // higher count.
            const long holders = buffer.use_count();
            // Declared after the buffer and so destroyed before it: a borrowed view never outlasts
            // the bytes it points to, and they are still there when the packet is described.
            boost::optional<Packet> read;
            switch (c.way) {
                case Way::kShared:
                    read = reader_.TryParse(buffer, trackers[k], boost::none);
                    break;
                case Way::kSharedOwnTracker:
                    read = reader_.TryParse(buffer, *trackers[k], boost::none);
                    break;
                case Way::kBorrowing:
                    read = reader_.TryParseBorrowing(*buffer, *trackers[k], boost::none);
                    if (read && read->payload) {
                        EXPECT_FALSE(read->payload->IsShared()) << c.name;
                        EXPECT_EQ(buffer.use_count(), holders) << c.name << ": the view took a reference";
                    }
                    break;
                case Way::kHeaders:
                    read = reader_.TryParseHeaders(*buffer, *trackers[k], boost::none);
                    if (read) {
                        EXPECT_FALSE(read->payload) << c.name;
                        // The rest of the line compares as if the payload were there.
                        if (expected->payload) {
                            // The view is built from the offset that this very read reported, so a
                            // wrong offset shows in the payload's size and hash too. Where the
                            // expected packet has no payload, none is put in.
                            read->payload.emplace(buffer, read->payloadOffset);
                        }
                    }
                    break;
            }
            ASSERT_EQ(DescribedPacket(read), DescribedPacket(expected)) << c.name << ", packet at " << offset;
        }
    }
    // The stream has every kind of header that the cases cut.
    EXPECT_GT(readCount, stream.size() / 188 - 5);
    EXPECT_GT(withField, 0u);
    EXPECT_GT(withPcr, 0u);
    // One second at 25 frames a second gives 25 video units, so a higher number needs audio units
    // as well.
    EXPECT_GT(withPes, 25u);
    EXPECT_GT(sections, 1u);
}

// ffmpeg's MPEG-TS muxer packs a libx264 stream; the payloads of its video PID, read here, are the
// stream that ffmpeg's own demuxer takes out of the same file.
TEST_F(PacketReaderTest, ThePayloadsOfAVideoPidAreTheStreamFfmpegDemultiplexes) {
    tavrin::test::ScratchDirectory directory("mpegts");
    const std::string ts = directory.File("x264.ts");
    auto made = tavrin::test::ExternalProcess::Run({"ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                                                    "testsrc=size=160x120:rate=25", "-frames:v", "25", "-c:v",
                                                    "libx264", "-f", "mpegts", ts});
    ASSERT_EQ(made.exitCode, 0) << made.errors;
    const std::string h264 = directory.File("copy.h264");
    // The copy codec leaves the video as it is and the h264 format writes it without a container,
    // so the file holds just what the demuxer took out.
    auto copied = tavrin::test::ExternalProcess::Run(
        {"ffmpeg", "-hide_banner", "-loglevel", "error", "-i", ts, "-c:v", "copy", "-f", "h264", h264});
    ASSERT_EQ(copied.exitCode, 0) << copied.errors;

    const std::string stream = directory.ReadFile("x264.ts");
    ASSERT_EQ(stream.size() % 188, 0u);
    std::string payloads;
    size_t unitStarts = 0;
    for (size_t offset = 0; offset < stream.size(); offset += 188) {
        const std::string bytes = stream.substr(offset, 188);
        // The PID is 13 bits: the low 5 of byte 1 and all of byte 2, so 41 00 gives 0x100. Byte 2
        // needs the cast because char may be signed, and a value from 0x80 up would then set the
        // upper bits as well.
        const uint16_t pid = static_cast<uint16_t>(((bytes[1] & 0x1F) << 8) | static_cast<uint8_t>(bytes[2]));
        if (pid != 0x100) {
            continue;  // PSI and the SDT
        }
        const auto packet = Read(bytes);
        ASSERT_TRUE(packet) << "packet at " << offset;
        unitStarts += packet->header.payloadUnitStartIndicator ? 1 : 0;
        // A packet that is all adaptation field still has a payload, an empty one, and adds
        // nothing in the loop.
        const auto& payload = *packet->payload;
        for (size_t i = 0; i < payload.GetSize(); ++i) {
            payloads.push_back(static_cast<char>(payload.GetUInt8(i)));
        }
    }
    EXPECT_EQ(unitStarts, 25u) << "one PES packet per frame";
    const std::string expected = directory.ReadFile("copy.h264");
    // Rules out a match of two empty strings.
    ASSERT_FALSE(expected.empty());
    // Compared inside EXPECT_TRUE, so a failure prints two sizes and not two whole video streams.
    EXPECT_TRUE(payloads == expected) << payloads.size() << " bytes read, ffmpeg demultiplexed " << expected.size();
}

}  // namespace
}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
