/*
 * Tests how PAT and PMT sections are read, from the CRC upwards: the checksum alone, the section
 * reader on single payloads, the packet reader on whole 188-byte packets, and the tracker that
 * learns from PATs which PIDs carry tables. Sections are written as hex without their CRC, and
 * SectionPayload completes them, so a malformed case fails for the field it names. Refusals are
 * checked by the log line they leave and by an output position that stays untouched. The tracker
 * holds state across calls: until it has a complete PAT it cannot tell what most PIDs carry, so
 * packets have to be fed in stream order. One test compares the results with ffprobe on a stream
 * made by ffmpeg.
 */
#include "MpegTsTestBytes.h"

#include "Media/MpegTs/Parsing/PacketReader.h"
#include "Media/MpegTs/Parsing/Psi/Mpeg2ChecksumCalculator.h"
#include "Media/MpegTs/Parsing/Psi/ProgramSpecificInformationReader.h"
#include "Media/MpegTs/PsiTracker.h"

#include "CommonTest/ExternalProcess.h"
#include "CommonTest/HexBytes.h"
#include "CommonTest/ScratchDirectory.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"

#include <gtest/gtest.h>

#include <boost/optional/optional_io.hpp>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {
namespace psi {
namespace {

std::shared_ptr<const memory::IBuffer> ProgramSpecificInformationBytes(const std::vector<uint8_t>& bytes) {
    auto buffer = memory::BufferFactory().CreateBuffer(bytes.size(), bytes.size());
    // An empty vector may return a null data pointer, so nothing is copied for it and the buffer
    // stays at size 0.
    if (!bytes.empty()) {
        buffer->CopyDataToBuffer(0, bytes.data(), bytes.size());
    }
    return buffer;
}

// Each char is converted to uint8_t, which keeps its bits even where char is signed, so 0x80 and
// above arrive unchanged.
std::shared_ptr<const memory::IBuffer> ProgramSpecificInformationBytes(const std::string& bytes) {
    return ProgramSpecificInformationBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// A PSI payload: pointer field 0, the section from its table id up to its CRC, the CRC-32/MPEG-2 of it
// (or the one given), then stuffing to the 184 bytes after a packet header.
std::vector<uint8_t> SectionPayload(const std::string& sectionHex, const boost::optional<uint32_t>& crc = boost::none) {
    std::vector<uint8_t> section = crypto::test::FromHex(sectionHex);
    // The checksum runs from the table id to the last byte before the CRC. The pointer field is
    // added only afterwards, as it is not part of the section.
    const uint32_t value =
        crc ? *crc : Mpeg2ChecksumCalculator().CalculateCrc32(ProgramSpecificInformationBytes(section));
    std::vector<uint8_t> payload{0};
    payload.insert(payload.end(), section.begin(), section.end());
    // The CRC goes out with its highest byte first.
    for (int shift = 24; shift >= 0; shift -= 8) {
        payload.push_back(static_cast<uint8_t>(value >> shift));
    }
    payload.resize(184, 0xFF);
    return payload;
}

// Header of a packet of the PID that starts a unit, payload only, then the payload.
std::string PsiPacket(uint16_t pid, const std::vector<uint8_t>& payload) {
    // 0x47 is the sync byte, 0x40 the flag for a starting unit, and 0x10 says payload only with
    // continuity counter 0. The PID has 13 bits: 0x1000 gives the bytes 0x50 0x00, and a larger
    // value would spill into the flags.
    std::string packet = {0x47, static_cast<char>(0x40 | (pid >> 8)), static_cast<char>(pid & 0xFF), 0x10};
    packet.append(payload.begin(), payload.end());
    packet.resize(188, static_cast<char>(0xFF));
    return packet;
}

// Section length 0x0d is 13: 5 bytes up to the last section number, one entry of 4, and a CRC of
// 4. In 0xf000 the top three bits are reserved ones, which leaves PID 0x1000 for program 1.
const std::string kPatProgram1On1000 =
    "00b00d0001c10000"
    "0001f000";
// Section length 0x17 is 23: 5 bytes up to the last section number, 4 for PCR PID and program info
// length, two entries of 5, and a CRC of 4. Types 0x1b and 0x0f are H.264 and AAC. The PCR runs on
// PID 0x100, the video.
const std::string kPmtH264On100AacOn101 =
    "02b0170001c10000"
    "e100f000"
    "1be100f000"
    "0fe101f000";

TEST(Mpeg2ChecksumCalculatorTest, IsCrc32Mpeg2) {
    const Mpeg2ChecksumCalculator crc;
    // The check value of CRC-32/MPEG-2 in the catalogue of parametrised CRC algorithms.
    EXPECT_EQ(crc.CalculateCrc32(ProgramSpecificInformationBytes(std::string("123456789"))), 0x0376E6E7u);
    // With no input the initial value comes out as it is, so this CRC has no final inversion.
    EXPECT_EQ(crc.CalculateCrc32(ProgramSpecificInformationBytes(std::string())), 0xFFFFFFFFu);
    EXPECT_EQ(Mpeg2ChecksumCalculator::kMpeg2CrcTable[0], 0u);
    // Entry 1 of the table is the generator polynomial itself.
    EXPECT_EQ(Mpeg2ChecksumCalculator::kMpeg2CrcTable[1], 0x04C11DB7u);
    // As nothing is done to the value at the end, a running CRC can be carried from one buffer to
    // the next: "1234" then "56789" equals the nine digits in one go.
    uint32_t running = Mpeg2ChecksumCalculator::kInitialValue;
    crc.UpdateCrc32(&running, ProgramSpecificInformationBytes(std::string("1234")));
    crc.UpdateCrc32(&running, ProgramSpecificInformationBytes(std::string("56789")));
    EXPECT_EQ(running, 0x0376E6E7u);
}

// A range of a buffer held in pieces, as a section is read inside its packet: each range gives the
// CRC of the same bytes held whole, wherever it starts and ends.
TEST(Mpeg2ChecksumCalculatorTest, RangesOfAPiecedBufferMatchTheSameBytesWhole) {
    const std::string text = "0123456789abcdefghijklmnopqrstuvwxyz";
    // Pieces of 10, 15 and 11 bytes.
    const auto pieced = memory::BufferFactory().CreateBuffer(std::vector<std::shared_ptr<const memory::IBuffer>>{
        ProgramSpecificInformationBytes(text.substr(0, 10)), ProgramSpecificInformationBytes(text.substr(10, 15)),
        ProgramSpecificInformationBytes(text.substr(25))});
    ASSERT_EQ(pieced->GetSize(), text.size());
    struct Case {
        const char* name;
        size_t offset;
        size_t length;
    };
    // The pieces cover offsets 0 to 9, 10 to 24 and 25 to 35. The range 10, 15 is therefore
    // exactly the second piece, while 3, 31 starts in the first and ends at 33 in the third. The
    // empty range must leave the running value alone.
    const Case cases[] = {
        {"Empty", 5, 0},
        {"WithinTheFirstPiece", 1, 7},
        {"ShorterThanFourBytes", 11, 3},
        {"FromAPieceBoundaryToTheNext", 10, 15},
        {"AcrossEveryPiece", 3, 31},
        {"EndingAtTheLastByte", 26, 10},
        {"Whole", 0, 36},
    };
    const Mpeg2ChecksumCalculator crc;
    for (const Case& c : cases) {
        uint32_t running = Mpeg2ChecksumCalculator::kInitialValue;
        crc.UpdateCrc32(&running, *pieced, c.offset, c.length);
        EXPECT_EQ(running, crc.CalculateCrc32(ProgramSpecificInformationBytes(text.substr(c.offset, c.length))))
            << c.name;
    }
}

TEST(ProgramSpecificInformationReaderTest, ReadsPatAndPmtSections) {
    // The 100 must be replaced, not added to. What is reported is the pointer field, the section
    // and its CRC: 17 bytes for this PAT, without the stuffing behind it.
    size_t read = 100;
    const auto pat = ProgramSpecificInformationReader::TryParse(
        ProgramSpecificInformationBytes(SectionPayload(kPatProgram1On1000)), &read);
    ASSERT_TRUE(pat);
    EXPECT_EQ(read, 1u + 12u + 4u);
    EXPECT_EQ(pat->tableId, TableId::kProgramAssociationTable);
    EXPECT_EQ(pat->tableSyntaxSection.tableIdExtension, 1);
    ASSERT_TRUE(pat->patTableElements);
    ASSERT_EQ(pat->patTableElements->size(), 1u);
    EXPECT_EQ(pat->patTableElements->front().programNumber, 1);
    EXPECT_EQ(pat->patTableElements->front().GetProgramMapPacketId(), 0x1000);

    const auto pmt = ProgramSpecificInformationReader::TryParse(
        ProgramSpecificInformationBytes(SectionPayload(kPmtH264On100AacOn101)), &read);
    ASSERT_TRUE(pmt);
    EXPECT_EQ(read, 1u + 22u + 4u);
    EXPECT_EQ(pmt->tableId, TableId::kProgramMapTable);
    ASSERT_TRUE(pmt->pmtTableHeader);
    EXPECT_EQ(pmt->pmtTableHeader->GetPcrSynchronizationPacketId(), 0x100);
    // A program info length of 0 leaves this member empty instead of giving it an empty descriptor
    // list.
    EXPECT_FALSE(pmt->pmtProgramInformation);
    ASSERT_TRUE(pmt->pmtElementaryStreamDescriptors);
    ASSERT_EQ(pmt->pmtElementaryStreamDescriptors->size(), 2u);
    EXPECT_EQ((*pmt->pmtElementaryStreamDescriptors)[0].elementaryStream, pmt::ElementaryStream::kH264);
    EXPECT_EQ((*pmt->pmtElementaryStreamDescriptors)[0].GetPacketId(), 0x100);
    EXPECT_EQ((*pmt->pmtElementaryStreamDescriptors)[1].elementaryStream, pmt::ElementaryStream::kAdtsAac);
    EXPECT_EQ((*pmt->pmtElementaryStreamDescriptors)[1].GetPacketId(), 0x101);

    // Program information with a CUEI registration and a language descriptor; an SCTE-35 entry whose
    // 6 bytes of stream-level descriptors are skipped, then an H.264 entry.
    const auto scte =
        ProgramSpecificInformationReader::TryParse(ProgramSpecificInformationBytes(SectionPayload("02b0290001c10000"
                                                                                                  "e100f00c"
                                                                                                  "050443554549"
                                                                                                  "0a04656e6700"
                                                                                                  "86e102f006"
                                                                                                  "0a04656e6700"
                                                                                                  "1be100f000")),
                                                   &read);
    ASSERT_TRUE(scte);
    ASSERT_TRUE(scte->pmtProgramInformation);
    // Descriptors are grouped by tag, and a tag may occur more than once, so each maps to a list
    // of byte strings. Tag 10, the language, is not among those kept, and only its number is
    // noted.
    const auto& registrations = *scte->pmtProgramInformation->GetDescriptors();
    ASSERT_EQ(registrations.count(pmt::ProgramDescriptorTag::kRegistrationDescriptor), 1u);
    EXPECT_EQ(registrations.at(pmt::ProgramDescriptorTag::kRegistrationDescriptor),
              std::vector<std::vector<uint8_t>>({{'C', 'U', 'E', 'I'}}));
    EXPECT_EQ(*scte->pmtProgramInformation->GetUnsupportedDescriptorTags(), std::set<uint8_t>({10}));
    ASSERT_EQ(scte->pmtElementaryStreamDescriptors->size(), 2u);
    EXPECT_EQ((*scte->pmtElementaryStreamDescriptors)[0].elementaryStream, pmt::ElementaryStream::kScte35);
    // This entry is found only if the six descriptor bytes of the one before it were skipped in
    // full. Otherwise they would be taken for the start of a new entry.
    EXPECT_EQ((*scte->pmtElementaryStreamDescriptors)[1].GetPacketId(), 0x100);

    // Values without a name, here 3 and 7, print as a number with the full type name.
    std::ostringstream printed;
    printed << pmt::ElementaryStream::kH264 << "|" << static_cast<pmt::ElementaryStream>(3) << "|"
            << TableId::kConditionalAccessTable << "|" << static_cast<TableId>(7);
    EXPECT_EQ(printed.str(),
              "ITU-T Rec. H.264 and ISO/IEC 14496-10 (lower bit-rate video)|"
              "[Unknown tavrin::media::mpegts::parsing::psi::pmt::ElementaryStream=3]|kConditionalAccessTable|"
              "[Unknown tavrin::media::mpegts::parsing::psi::TableId=7]");
}

TEST(ProgramSpecificInformationReaderTest, RefusesMalformedSections) {
    mpegts::test::CapturedDropLines expected;
    struct Case {
        const char* name;
        std::vector<uint8_t> payload;
        const char* report;  // null: refused without a line
    };
    // Pointer field 183 is the largest allowed, but it skips the other 183 bytes of the payload,
    // so 0 are left for the 3-byte table header. 184 is refused by its value alone.
    std::vector<uint8_t> pointerPastTheEnd(184, 0xFF);
    pointerPastTheEnd[0] = 183;
    // SectionPayload computes a matching CRC for these rows, except where one is given, so a row
    // is refused for what its name says. Some of the bits: 0xa0 is 1010, so the two reserved bits
    // hold 2 instead of 3; 0x41 starts with 01, so they hold 1; 0xc1 starts with 110, which is 6
    // of 7. The smallest PMT length, 18, is 5 + 4 + one entry of 5 + 4 of CRC. The given CRC
    // 0x12345678 is 305419896 in decimal.
    const std::vector<Case> cases = {
        {"empty payload", {}, "Incoming buffer size is zero"},
        {"pointer field 184",
         {184, 0},
         "Alignment bytes count [184] should be less than or equal to "
         "kMaxAlignmentBytesCount [183]"},
        {"pointer field 183 leaves no room for the header", pointerPastTheEnd,
         "Incoming buffer size [0] isn't big enough for a table header [3]"},
        {"conditional access table",
         SectionPayload("01b00d0001c10000"
                        "0001f000"),
         nullptr},
        {"reserved bits 2",
         SectionPayload("00a00d0001c10000"
                        "0001f000"),
         "Wrong reserved bits [2] should be [3]"},
        {"PAT without the section syntax indicator",
         SectionPayload("00300d0001c10000"
                        "0001f000"),
         "Wrong section syntax indicator [0] should be [1]"},
        {"section 0 of 2",
         SectionPayload("00b00d0001c10001"
                        "0001f000"),
         "Program specific information sections count [2] present"},
        {"version byte without its reserved bits",
         SectionPayload("00b00d0001410000"
                        "0001f000"),
         "Wrong reserved bits [1] should be [3]"},
        {"a PAT of two programs: the second entry is taken as the CRC",
         SectionPayload("00b0110001c10000"
                        "0000e010"
                        "0001f000"),
         "Wrong CRC32 checksum ["},
        {"wrong CRC", SectionPayload(kPatProgram1On1000, 0x12345678u), "Wrong CRC32 checksum [305419896] should be ["},
        {"PAT entry reserved bits 6",
         SectionPayload("00b00d0001c10000"
                        "0001c100"),
         "Wrong reserved bits [6] should be [7]"},
        {"PMT section length 17",
         SectionPayload("02b0110001c10000"
                        "e100f000"
                        "1be100f000"),
         "Wrong section length [17], it should be larger than minPmtSectionLength [18]"},
        {"PMT entries leaving 3 bytes",
         SectionPayload("02b0150001c10000"
                        "e100f000"
                        "1be100f000"
                        "000000"),
         "Wrong elementary stream descriptors size [3], it should be more than or equal to "
         "sizeof(pmt::ElementaryStreamDescriptor) [5]"},
        {"PMT entry of type 0x24",
         SectionPayload("02b0120001c10000"
                        "e100f000"
                        "24e100f000"),
         "Unexpected elementary stream type [36]"},
        {"PMT entry reserved bits 0",
         SectionPayload("02b0120001c10000"
                        "e100f000"
                        "1be1000000"),
         "Wrong reserved bits [0] should be [15]"},
        {"PMT entry unused bits 3",
         SectionPayload("02b0120001c10000"
                        "e100f000"
                        "1be100fc00"),
         "Wrong elementary stream info length unused bits [3] should be [0]"},
        {"PMT header unused bits 3",
         SectionPayload("02b0120001c10000"
                        "e1000c00"
                        "1be100f000"),
         "Wrong program info length unused bits [3] should be [0]"},
        {"PMT entry whose descriptors run past the section",
         SectionPayload("02b0120001c10000"
                        "e100f000"
                        "1be100f006"),
         "runs past the section"},
    };
    for (const auto& c : cases) {
        const size_t before = expected.Count();
        // One capture serves the whole table and a report can match the line of an earlier row
        // too, as "Wrong CRC32 checksum [" does. Only the growth during this row is therefore
        // compared.
        const size_t reportsBefore = c.report ? expected.CountContaining(c.report) : 0;
        size_t read = 7;
        EXPECT_FALSE(ProgramSpecificInformationReader::TryParse(ProgramSpecificInformationBytes(c.payload), &read))
            << c.name;
        EXPECT_EQ(read, 7u) << c.name << ": untouched";
        if (c.report) {
            EXPECT_EQ(expected.CountContaining(c.report), reportsBefore + 1) << c.name;
        } else {
            // A row without a report must be refused in silence: a conditional access table is a
            // valid table that this reader does not handle, so it adds no line.
            EXPECT_EQ(expected.Count(), before) << c.name;
        }
    }

    // A corrupt program information leaves it out and keeps the table.
    size_t read = 0;
    // The program information is 6 bytes long, but its one descriptor claims 5 bytes after its
    // 2-byte head, which makes 7. The declared 6 bytes still say where the stream entries start,
    // so the table can be read on without it.
    const auto pmt =
        ProgramSpecificInformationReader::TryParse(ProgramSpecificInformationBytes(SectionPayload("02b0180001c10000"
                                                                                                  "e100f006"
                                                                                                  "050543554549"
                                                                                                  "1be100f000")),
                                                   &read);
    ASSERT_TRUE(pmt);
    EXPECT_FALSE(pmt->pmtProgramInformation);
    EXPECT_EQ(expected.CountContaining("sum [7] of lengths of descriptors is not equal to expected section length [6]"),
              1u);
}

// A program info length past the section's end is refused before the descriptors are walked: the bytes
// after the section (its CRC and the packet's stuffing) are never read as descriptors.
TEST(ProgramSpecificInformationReaderTest, ProgramInformationIsNeverReadBeyondTheSection) {
    mpegts::test::CapturedDropLines expected;
    size_t read = 7;
    EXPECT_FALSE(
        ProgramSpecificInformationReader::TryParse(ProgramSpecificInformationBytes(SectionPayload("02b0120001c10000"
                                                                                                  "e100f006"
                                                                                                  "1be100f000")),
                                                   &read));
    EXPECT_EQ(read, 7u);
    // The length 18 would do for a PMT with one entry and no program information. Here 6 bytes of
    // it are announced, which raises the minimum to 18 + 6 = 24.
    EXPECT_EQ(expected.CountContaining("Wrong section length [18], it should be larger than minPmtSectionLength [24]"),
              1u);
    EXPECT_EQ(expected.CountContaining("ProgramInformation"), 0u);
    // A single line in total shows that the length check ended the read and no later step had
    // anything to report.
    EXPECT_EQ(expected.Count(), 1u);
}

// A section after an adaptation field is read from where the field ends, inside the packet: the same
// section as after a bare header, refused when the field leaves it too few bytes, with the sizes
// counted from the section's start.
TEST(ProgramSpecificInformationReaderTest, ASectionIsReadFromWhereTheAdaptationFieldEnds) {
    mpegts::test::CapturedDropLines expected;
    const PacketReader reader(std::make_shared<logging::Logger>("PacketReader", boost::none, true));
    const std::vector<uint8_t> pmt = SectionPayload(kPmtH264On100AacOn101);
    // A PMT of one stream whose 100 bytes of stream descriptors fit its section length but, after 100
    // bytes of stuffing, not the packet: its body ends 118 bytes after the pointer field.
    const std::vector<uint8_t> longDescriptors = SectionPayload(
        "02b0760001c10000"
        "e100f000"
        "1be100f064");
    // The pointer field, 3 bytes of table header and 0x17 of section: 27 bytes.
    constexpr size_t kSectionBytes = 27;
    // 188 less the 4-byte header, the 2 bytes for length and flags of the adaptation field, and
    // the 27 of the section leave 155. With that much stuffing the CRC ends on the last byte of
    // the packet, and one more cuts it to 3 bytes.
    constexpr size_t kMostStuffing = 188 - 4 - 2 - kSectionBytes;
    struct Case {
        const char* name;
        // A reference, so the payload vectors above must outlive the table.
        const std::vector<uint8_t>& payload;
        size_t stuffing;
        const char* report;  // null: read
    };
    const Case cases[] = {
        {"NoStuffing", pmt, 0, nullptr},
        {"SomeStuffing", pmt, 100, nullptr},
        {"SectionEndingAtThePacketEnd", pmt, kMostStuffing, nullptr},
        {"SectionCutByThePacketEnd", pmt, kMostStuffing + 1, "Incoming buffer size [3] isn't big enough for a CRC32"},
        {"OnlyThePointerFieldLeft", pmt, 188 - 4 - 2 - 1,
         "Incoming buffer size [0] isn't big enough for a table header"},
        {"BodyRunningPastThePacket", longDescriptors, 100, "Section of [117] bytes runs past the [82]-byte payload"},
    };
    for (const Case& c : cases) {
        // Header of PID 0x1000 starting a unit, an adaptation field then a payload; the field's flags
        // byte, its stuffing, then the payload cut at the packet's end.
        std::string packet = {0x47, 0x50, 0x00, 0x30, static_cast<char>(1 + c.stuffing), 0x00};
        packet.append(c.stuffing, static_cast<char>(0xFF));
        packet.append(c.payload.begin(), c.payload.end());
        // The payload has 184 bytes, more than what is left after the field, so this cuts its end
        // off and never pads. What is lost is its stuffing first, then the section.
        packet.resize(188);
        const size_t before = expected.Count();
        // The packet type is given by the caller here, so the PID need not be known from a PAT.
        const auto read = reader.TryParseAsType(ProgramSpecificInformationBytes(packet),
                                                PacketType::kProgramSpecificInformation, boost::none);
        if (c.report != nullptr) {
            EXPECT_FALSE(read) << c.name;
            EXPECT_EQ(expected.CountContaining(c.report), 1u) << c.name;
            // A refused packet has no section to look into, so the checks below are for rows that
            // were read.
            continue;
        }
        ASSERT_TRUE(read && read->programSpecificInformation) << c.name;
        // A section that is read must not leave a line behind, however much stuffing came before
        // it.
        EXPECT_EQ(expected.Count(), before) << c.name;
        const auto& section = *read->programSpecificInformation;
        EXPECT_EQ(section.tableId, TableId::kProgramMapTable) << c.name;
        ASSERT_TRUE(section.pmtElementaryStreamDescriptors) << c.name;
        ASSERT_EQ(section.pmtElementaryStreamDescriptors->size(), 2u) << c.name;
        EXPECT_EQ((*section.pmtElementaryStreamDescriptors)[0].GetPacketId(), 0x100) << c.name;
        EXPECT_EQ((*section.pmtElementaryStreamDescriptors)[1].GetPacketId(), 0x101) << c.name;
    }
}

TEST(PsiTrackerTest, LearnsTheProgramMapPidsFromCompletePats) {
    mpegts::test::CapturedDropLines expected;
    PsiTracker tracker(std::make_shared<logging::Logger>("PsiTracker", boost::none, true));
    // Builds the parsed form directly, without bytes or CRC, as the tracker takes sections already
    // read. 0xE000 sets the three reserved bits above the 13-bit PID.
    const auto pat = [](const std::vector<std::pair<uint16_t, uint16_t>>& programs, uint8_t section = 0,
                        uint8_t last = 0) {
        ProgramSpecificInformation information;
        information.tableId = TableId::kProgramAssociationTable;
        information.tableSyntaxSection.sectionNumber = section;
        information.tableSyntaxSection.lastSectionNumber = last;
        information.patTableElements.emplace();
        for (const auto& program : programs) {
            pat::TableElement element;
            element.programNumber = program.first;
            element.reservedAndProgramMapPacketId = static_cast<uint16_t>(0xE000 | program.second);
            information.patTableElements->push_back(element);
        }
        return information;
    };
    // Gives one character for each PID: the number of its packet type, or "-" when the tracker
    // cannot tell. 0 is a table, 1 an elementary stream, and 3 is what the null packet PID 0x1FFF
    // gets.
    const auto types = [&tracker](const std::vector<uint16_t>& pids) {
        std::string text;
        for (const uint16_t pid : pids) {
            const auto type = tracker.GetPacketTypeForPid(pid);
            text += type ? std::to_string(static_cast<int>(*type)) : "-";
        }
        return text;
    };
    const std::vector<uint16_t> pids = {0x0, 0x11, 0x1FFF, 0x100, 0x1000, 0x1001, 0x10};
    // The first three PIDs have a fixed meaning and need no PAT. The others stay unknown, because
    // any of them could turn out to carry a PMT.
    EXPECT_EQ(types(pids), "003----");
    EXPECT_FALSE(tracker.HasPatBeenReceived());
    EXPECT_FALSE(tracker.GetProgramNumberContainingElementaryStreamPid(0x100));

    tracker.AddPsiSection(0, pat({{1, 0x1000}}));
    // With a complete PAT, 0x1000 becomes a table and every other PID asked for that has no fixed
    // meaning is taken as an elementary stream, whether or not a PMT has named it.
    EXPECT_EQ(types(pids), "0031011");
    EXPECT_TRUE(tracker.HasPatBeenReceived());
    // No table has mentioned 0x1234. With a single program, the answer is that program's number
    // for it as well.
    EXPECT_EQ(tracker.GetProgramNumberContainingElementaryStreamPid(0x1234), boost::optional<uint16_t>(1));

    ProgramSpecificInformation pmt;
    pmt.tableId = TableId::kProgramMapTable;
    tracker.AddPsiSection(0x1000, pmt);
    tracker.AddPsiSection(0x20, pat({{1, 0x1001}}));
    EXPECT_EQ(types(pids), "0031011") << "neither a PMT nor a PAT off PID 0 changes anything";

    tracker.AddPsiSection(0, pat({{1, 0x1001}}));
    // The new PAT replaces the old one: 0x1001 becomes a table and 0x1000 falls back to an
    // elementary stream.
    EXPECT_EQ(types(pids), "0031101");
    EXPECT_EQ(tracker.TryGetProgramMapPacketId(1), boost::optional<uint16_t>(0x1001));

    tracker.AddPsiSection(0, pat({{0, 0x10}}, 0, 1));
    EXPECT_EQ(types(pids), "0031101") << "section 0 of 2 waits";
    tracker.AddPsiSection(0, pat({{1, 0x1000}}, 1, 1));
    // The second section completes the PAT and both count together: 0x10 from section 0 and 0x1000
    // from section 1 are tables now, and 0x1001 from the former PAT no longer is.
    EXPECT_EQ(types(pids), "0031010");
    const auto program = tracker.GetProgramNumberContainingElementaryStreamPid(0x100);
    // With two programs either number is accepted, so callers must not rely on which one they get.
    // The question leaves a line in the log.
    EXPECT_TRUE(program == boost::optional<uint16_t>(0) || program == boost::optional<uint16_t>(1));
    EXPECT_EQ(expected.CountContaining("Stream has multiple programs. Add support for this."), 1u);

    // A complete PAT without programs takes the tracker back to where it began: no map PIDs, and
    // no PAT received.
    tracker.AddPsiSection(0, pat({}));
    EXPECT_EQ(types(pids), "003----");
    EXPECT_FALSE(tracker.HasPatBeenReceived());

    // A PAT repeated as it stands changes nothing; one that differs in any way, repeats included, is
    // what the tracker then knows.
    struct RepeatedPat {
        std::vector<std::pair<uint16_t, uint16_t>> programs;
        std::string types;
        std::vector<boost::optional<uint16_t>> programMapPids;  // of programs 1 and 2
    };
    // The rows go through the same tracker in turn, so each is judged against the one before.
    // Where a program is listed twice with different PIDs, as in row 5, both PIDs count as tables
    // but the lookup gives the later one, 0x1001. Two programs may also share one PID, and both
    // then find it.
    const RepeatedPat repeated[] = {
        {{{1, 0x1000}, {2, 0x1001}}, "0031001", {0x1000, 0x1001}},
        {{{1, 0x1000}, {2, 0x1001}}, "0031001", {0x1000, 0x1001}},
        {{{1, 0x1001}, {2, 0x1000}}, "0031001", {0x1001, 0x1000}},
        {{{1, 0x1001}, {1, 0x1001}}, "0031101", {0x1001, boost::none}},
        {{{1, 0x1001}, {2, 0x1000}}, "0031001", {0x1001, 0x1000}},
        {{{1, 0x1000}, {1, 0x1001}}, "0031001", {0x1001, boost::none}},
        {{{1, 0x1001}, {2, 0x1001}}, "0031101", {0x1001, 0x1001}},
        {{{1, 0x1001}, {2, 0x1001}}, "0031101", {0x1001, 0x1001}},
        {{{2, 0x1000}}, "0031011", {boost::none, 0x1000}},
    };
    for (size_t k = 0; k < std::size(repeated); ++k) {
        tracker.AddPsiSection(0, pat(repeated[k].programs));
        EXPECT_EQ(types(pids), repeated[k].types) << k;
        EXPECT_EQ(tracker.TryGetProgramMapPacketId(1), repeated[k].programMapPids[0]) << k;
        EXPECT_EQ(tracker.TryGetProgramMapPacketId(2), repeated[k].programMapPids[1]) << k;
    }
}

// ffmpeg's MPEG-TS muxer writes H.264 and AAC; read with a tracker, its PAT and PMT say what ffprobe
// says of the same file, every packet of the two streams is read, and the SDT is passed by.
TEST(PsiTrackerTest, ReadsTheTablesOfAnFfmpegStreamAsFfprobeDoes) {
    // The test needs ffmpeg with libx264, and ffprobe, to be runnable. It makes one second of
    // picture and tone with fixed PIDs: 0x1234 for the PMT and 0x150 upwards for the streams.
    tavrin::test::ScratchDirectory directory("mpegts-psi");
    const std::string ts = directory.File("av.ts");
    auto made = tavrin::test::ExternalProcess::Run({"ffmpeg",
                                                    "-hide_banner",
                                                    "-loglevel",
                                                    "error",
                                                    "-f",
                                                    "lavfi",
                                                    "-i",
                                                    "testsrc=size=160x120:rate=25",
                                                    "-f",
                                                    "lavfi",
                                                    "-i",
                                                    "sine=frequency=440:sample_rate=48000",
                                                    "-t",
                                                    "1",
                                                    "-c:v",
                                                    "libx264",
                                                    "-c:a",
                                                    "aac",
                                                    "-mpegts_pmt_start_pid",
                                                    "0x1234",
                                                    "-mpegts_start_pid",
                                                    "0x150",
                                                    "-f",
                                                    "mpegts",
                                                    ts});
    ASSERT_EQ(made.exitCode, 0) << made.errors;
    auto probed = tavrin::test::ExternalProcess::Run({"ffprobe", "-v", "error", "-show_entries",
                                                      "program=program_num,pmt_pid,pcr_pid:stream=codec_name,id", "-of",
                                                      "compact=nokey=1", ts});
    ASSERT_EQ(probed.exitCode, 0) << probed.errors;
    // "program|1|4660|336" with the program's streams, then "stream|h264|0x150" and "stream|aac|0x151".
    std::istringstream lines(probed.output);
    std::string programLine;
    std::getline(lines, programLine);
    // The line goes on with the streams of the program. Cutting it there leaves the four fields
    // that are later rebuilt from our own tables and compared as text.
    programLine = programLine.substr(0, programLine.find("|stream"));  // the program's own streams follow
    std::map<std::string, int> streamPids;
    for (std::string line; std::getline(lines, line);) {
        const auto bar = line.rfind('|');
        // rfind with position 0 can match at the very start only, so this picks the lines that
        // begin with "stream|". The codec name lies between the two bars, and the id after the
        // last is read as hex: "h264|0x150" becomes 336.
        if (line.rfind("stream|", 0) == 0 && bar != std::string::npos) {
            streamPids[line.substr(7, bar - 7)] = std::stoi(line.substr(bar + 1), nullptr, 16);
        }
    }
    ASSERT_EQ(streamPids.size(), 2u) << probed.output;

    const PacketReader reader(std::make_shared<logging::Logger>("PacketReader", boost::none, true));
    const auto tracker = std::make_shared<PsiTracker>(std::make_shared<logging::Logger>("Psi", boost::none, true));
    const std::string stream = directory.ReadFile("av.ts");
    // The loop below steps by whole packets, and a remainder would make its last substring too
    // short.
    ASSERT_EQ(stream.size() % 188, 0u);
    boost::optional<ProgramSpecificInformation> lastPmt;
    size_t pmtPid = 0;
    std::map<uint16_t, size_t> elementaryPackets;
    size_t sdtPackets = 0;
    for (size_t offset = 0; offset < stream.size(); offset += 188) {
        const std::string bytes = stream.substr(offset, 188);
        // The PID is the low 5 bits of byte 1 and the whole of byte 2. The second cast is needed
        // where char is signed: a byte such as 0x80 would otherwise turn negative and set all the
        // upper bits of the result.
        const uint16_t pid = static_cast<uint16_t>(((bytes[1] & 0x1F) << 8) | static_cast<uint8_t>(bytes[2]));
        // Reading a packet also feeds the tracker, so a PAT in the stream decides how the packets
        // after it are read.
        const auto packet = reader.TryParse(ProgramSpecificInformationBytes(bytes), tracker, boost::none);
        // The SDT has a fixed PID and is known as a table without a PAT, yet its table id is not
        // one that is read, so the packet is refused. It has to be set aside before the check that
        // all others succeed.
        if (pid == 0x11) {
            EXPECT_FALSE(packet) << "the SDT is no table read here";
            ++sdtPackets;
            continue;
        }
        // This holds only because the PAT comes ahead of the PMT and the streams: a packet on
        // their PIDs would be dropped before it.
        ASSERT_TRUE(packet) << "packet at " << offset << " on PID " << pid;
        if (packet->packetType == PacketType::kElementaryStream) {
            ++elementaryPackets[pid];
        } else if (packet->programSpecificInformation->tableId == TableId::kProgramMapTable) {
            // Tables are repeated through the stream, and the last PMT is the one compared with
            // ffprobe.
            lastPmt = packet->programSpecificInformation;
            pmtPid = pid;
        }
    }
    EXPECT_GT(sdtPackets, 0u);
    ASSERT_TRUE(lastPmt);
    // In a PMT the table id extension holds the program number. The PIDs are printed in decimal as
    // ffprobe does: 4660 is 0x1234 and 336 is 0x150.
    const std::string ours = "program|" + std::to_string(lastPmt->tableSyntaxSection.tableIdExtension) + "|" +
                             std::to_string(pmtPid) + "|" +
                             std::to_string(lastPmt->pmtTableHeader->GetPcrSynchronizationPacketId());
    EXPECT_EQ(programLine, ours);
    ASSERT_EQ(lastPmt->pmtElementaryStreamDescriptors->size(), 2u);
    const auto& video = (*lastPmt->pmtElementaryStreamDescriptors)[0];
    const auto& audio = (*lastPmt->pmtElementaryStreamDescriptors)[1];
    EXPECT_EQ(video.elementaryStream, pmt::ElementaryStream::kH264);
    EXPECT_EQ(video.GetPacketId(), streamPids["h264"]);
    EXPECT_EQ(audio.elementaryStream, pmt::ElementaryStream::kAdtsAac);
    EXPECT_EQ(audio.GetPacketId(), streamPids["aac"]);
    // Any PID that is not a table counts as an elementary stream, so exactly two entries also show
    // that no table was mistaken for one.
    EXPECT_EQ(elementaryPackets.size(), 2u);
    EXPECT_GT(elementaryPackets[video.GetPacketId()], 0u);
    EXPECT_GT(elementaryPackets[audio.GetPacketId()], 0u);
    EXPECT_EQ(tracker->GetProgramNumberContainingElementaryStreamPid(video.GetPacketId()),
              boost::optional<uint16_t>(1));
}

TEST(PsiTrackerTest, PacketsBeforeThePatAreDroppedWithoutALine) {
    mpegts::test::CapturedDropLines expected;
    const PacketReader reader(std::make_shared<logging::Logger>("PacketReader", boost::none, true));
    const auto tracker = std::make_shared<PsiTracker>(std::make_shared<logging::Logger>("Psi", boost::none, true));
    // PID 0x100 with payload only. It is no fixed PID, so without a PAT the tracker cannot class
    // it and the reader gives up on the packet. A receiver that joins in mid-stream meets many of
    // these, and none may leave a line.
    std::string elementary = {0x47, 0x01, 0x00, 0x10};
    elementary.resize(188, static_cast<char>(0xFF));
    EXPECT_FALSE(reader.TryParse(ProgramSpecificInformationBytes(elementary), tracker, boost::none));
    EXPECT_EQ(expected.Count(), 0u);

    const auto pat = reader.TryParse(ProgramSpecificInformationBytes(PsiPacket(0, SectionPayload(kPatProgram1On1000))),
                                     tracker, boost::none);
    ASSERT_TRUE(pat);
    EXPECT_EQ(pat->packetType, PacketType::kProgramSpecificInformation);
    EXPECT_TRUE(tracker->HasPatBeenReceived());
    // The very same bytes are read now that the PAT has been seen. The payload is the packet less
    // its 4-byte header.
    const auto packet = reader.TryParse(ProgramSpecificInformationBytes(elementary), tracker, boost::none);
    ASSERT_TRUE(packet);
    ASSERT_TRUE(packet->payload);
    EXPECT_EQ(packet->payload->GetSize(), 184u);
    const auto pmt =
        reader.TryParse(ProgramSpecificInformationBytes(PsiPacket(0x1000, SectionPayload(kPmtH264On100AacOn101))),
                        tracker, boost::none);
    ASSERT_TRUE(pmt);
    EXPECT_EQ(pmt->programSpecificInformation->tableId, TableId::kProgramMapTable);

    // The same PAT read as a given type tells no tracker.
    const auto fresh = std::make_shared<PsiTracker>(std::make_shared<logging::Logger>("Psi", boost::none, true));
    const auto asType =
        reader.TryParseAsType(ProgramSpecificInformationBytes(PsiPacket(0, SectionPayload(kPatProgram1On1000))),
                              PacketType::kProgramSpecificInformation, boost::none);
    ASSERT_TRUE(asType);
    EXPECT_TRUE(asType->programSpecificInformation->patTableElements);
    EXPECT_FALSE(fresh->HasPatBeenReceived());
}

}  // namespace
}  // namespace psi
}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
