/*
 * Runs hand-made NAL units and a real libx264 stream through the SEI extraction filter and
 * compares the records it writes with values known independently. The fixture opens the reading
 * end of a named pipe before a filter is built on it. Apply pushes payloads through the filter and
 * collects what reaches the sink, and ReadRecords then drains the pipe and hands the text to
 * ParseRecords. Pipe text gathers in the fixture, so a test applies its payloads first and then
 * asks for the number of records it expects.
 */
#include "Media/AncillaryDataManagerFactory.h"
#include "Media/Video/GolombCodeReader.h"
#include "Media/Video/H264BitStreamParser.h"
#include "Media/Video/H264EmulationPreventionByteSkippingBitDecoder.h"
#include "Media/Video/H264SupplementalEnhancementInformationExtractionFilter.h"

#include "CommonTest/ExternalProcess.h"
#include "CommonTest/HexBytes.h"
#include "CommonTest/ScratchDirectory.h"
#include "CommonTest/ThreadingTestServices.h"
#include "CommonTest/WaitUntil.h"
#include "MediaTest/InputDropsSince.h"

#include "Common/Environment/TimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BitReader.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Network/AncillaryDataOptions.h"
#include "Pipeline/PayloadBuilder.h"

#include <gtest/gtest.h>

#include <map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace {

using pipeline::MediaProtocol;
using pipeline::MediaType;
using pipeline::Payload;

// The defaults describe a bare H.264 video unit, the kind whose messages the table expects to be
// written; rows override them to get payloads that must pass unread. An empty string gives a
// payload with a zero-length buffer, not one without a buffer.
std::shared_ptr<Payload> NalUnitPayload(const std::string& bytes, MediaProtocol protocol = MediaProtocol::kH264,
                                        MediaType type = MediaType::kVideo) {
    auto buffer = memory::BufferFactory().CreateBuffer(bytes.size(), bytes.size());
    if (!bytes.empty()) {
        buffer->CopyDataToBuffer(0, bytes.data(), bytes.size());
    }
    return pipeline::PayloadBuilder()
        .WithMediaType(type)
        .WithMediaProtocol(protocol)
        .WithMediaData(std::shared_ptr<const memory::IBuffer>(buffer))
        .BuildPayload();
}

std::string FromHex(const std::string& hex) {
    const auto bytes = crypto::test::FromHex(hex);
    return std::string(bytes.begin(), bytes.end());
}

// One record read back: its id line and its payload, decoded by coreutils.
struct Record {
    std::string idLine;
    std::string payload;
};

// A record is four lines: id, length, base64 text and an empty line. For the payload aa bb the
// last three are "4", "qrs=" and "". A group cut short at the end of the text fails one of the
// reads and is left out, so it shows up as a missing record.
std::vector<Record> ParseRecords(const std::string& text) {
    std::vector<Record> records;
    std::istringstream lines(text);
    std::string idLine;
    std::string length;
    std::string base64;
    std::string empty;
    while (std::getline(lines, idLine) && std::getline(lines, length) && std::getline(lines, base64) &&
           std::getline(lines, empty)) {
        // The length line counts base64 characters, not decoded bytes: two payload bytes give 4.
        EXPECT_EQ(length, std::to_string(base64.size()));
        const auto decoded = tavrin::test::ExternalProcess::Run({"base64", "-d"}, base64);
        EXPECT_EQ(decoded.exitCode, 0) << decoded.errors;
        records.push_back({idLine, decoded.output});
    }
    return records;
}

class SeiExtractionFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(mkfifo(fifo_.c_str(), 0600), 0);
        // Opening a FIFO for reading would block until a writer appears, and the filter that
        // supplies the writer does not exist yet, so O_NONBLOCK is needed. It also lets the read
        // loop in ReadRecords end when the pipe is empty.
        reader_ = open(fifo_.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader_, 0);
    }
    void TearDown() override { close(reader_); }

    std::shared_ptr<H264SupplementalEnhancementInformationExtractionFilter> MakeFilter(bool withPipe) {
        // The bit reader and the Golomb reader share this one decoder, so both go through the same
        // handling of emulation prevention bytes.
        const auto decoder = std::make_shared<H264EmulationPreventionByteSkippingBitDecoder>();
        auto parser =
            std::make_shared<H264BitStreamParser>(logger_, std::make_shared<memory::BitReader>(logger_, decoder),
                                                  std::make_shared<GolombCodeReader>(logger_, decoder));
        auto factory = std::make_shared<AncillaryDataManagerFactory>(
            std::make_shared<environment::TimeProvider>(), std::make_shared<memory::BufferFactory>(),
            services_.producerConsumerThreadFactory,
            std::make_shared<network::AncillaryDataOptions>(
                withPipe ? boost::optional<std::string>(fifo_) : boost::none, uint64_t{65536}, boost::none, boost::none,
                boost::none),
            logger_);
        return std::make_shared<H264SupplementalEnhancementInformationExtractionFilter>(parser, factory, logger_);
    }

    // Applies the payloads; returns those that reached the sink.
    std::vector<std::shared_ptr<Payload>> Apply(pipeline::ISharedPayloadFilter& filter,
                                                const std::vector<std::shared_ptr<Payload>>& payloads) {
        std::vector<std::shared_ptr<Payload>> passed;
        // The sink refers to the local vector, so it may be called only while Apply runs. The
        // tests rely on the filter delivering a payload before ApplyFilter returns.
        const pipeline::SharedPayloadSinkHandler sink(
            [&passed](pipeline::SharedPayloadFlow payload) { passed.push_back(payload); });
        for (const auto& payload : payloads) {
            filter.ApplyFilter(payload, sink);
        }
        return passed;
    }

    // Reads the FIFO until `count` records have come, or nothing more comes for a while.
    std::vector<Record> ReadRecords(size_t count) {
        tavrin::test::WaitUntil(
            [this, count] {
                char chunk[4096];
                // An empty pipe gives -1 while a writer has it open and 0 when none has; both end
                // the loop, and the count below decides whether to wait on. A record may be split
                // between reads, which is why the chunks are joined in text_ before being
                // searched.
                for (ssize_t got; (got = read(reader_, chunk, sizeof(chunk))) > 0;) {
                    text_.append(chunk, static_cast<size_t>(got));
                }
                size_t ends = 0;
                // Stepping by two keeps a terminator from being counted twice. A record with an
                // empty base64 line ends in three newlines and still counts once, because only one
                // newline is left after the first match.
                for (size_t at = text_.find("\n\n"); at != std::string::npos; at = text_.find("\n\n", at + 2)) {
                    ++ends;
                }
                return ends >= count;
            },
            std::chrono::milliseconds(count == 0 ? 200 : 10000));
        // Parses everything received since the test began, so a second call would return the
        // earlier records again.
        return ParseRecords(text_);
    }

    tavrin::test::ScratchDirectory directory_{"sei-filter"};
    // Built from directory_, so it must stay declared after it: members are initialised in
    // declaration order.
    const std::string fifo_ = directory_.File("fifo");
    // If SetUp fails before the open, TearDown still runs, and closing -1 merely returns an error.
    int reader_ = -1;
    std::string text_;
    tavrin::test::ThreadingTestServices services_;
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("SeiFilter", boost::none, true);
};

TEST_F(SeiExtractionFilterTest, WritesEachSeiMessageAndPassesEveryPayloadOn) {
    struct Case {
        const char* name;
        std::shared_ptr<Payload> payload;
        bool passes;
        // Runs parallel to payloadsHex: entry i of both describes one message, so the two lists
        // need equal lengths.
        std::vector<std::string> idLines;
        std::vector<std::string> payloadsHex;
        // Refusals counted, by reason.
        std::map<std::string, uint64_t> drops = {};
    };
    // One refusal is counted per damaged unit, however far its parsing got.
    const std::map<std::string, uint64_t> truncated{{"h264-sei-truncated", 1}};
    // Type and size are each a run of ff bytes, worth 255 apiece, plus a last byte. In the first
    // row ff 05 is type 255 + 5 = 260, and 02 its size. In the oversized row ff 20 asks for 255 +
    // 32 = 287 bytes where three are left. In the emulation prevention row size 4 covers 00 00 00
    // 01, with the 03 between them skipped, so the next message starts at 01 01. A complete
    // message ahead of a damaged one is still written.
    const std::vector<Case> cases = {
        {"two messages, then the trailing bits",
         NalUnitPayload(FromHex("06"
                                "0502aabb"
                                "ff0502ccdd"
                                "80")),
         true,
         {"H264_SEI 5", "H264_SEI 260"},
         {"aabb", "ccdd"}},
        {"only the trailing bits", NalUnitPayload(FromHex("0680")), true, {}, {}},
        {"a type without a size field", NalUnitPayload(FromHex("0605")), true, {}, {}, truncated},
        {"a size field that runs out", NalUnitPayload(FromHex("0605ffff")), true, {}, {}, truncated},
        {"a message, then one cut short",
         NalUnitPayload(FromHex("060501aa"
                                "0105")),
         true,
         {"H264_SEI 5"},
         {"aa"},
         truncated},
        {"oversized: a size past the unit", NalUnitPayload(FromHex("0605ff20aabb80")), true, {}, {}, truncated},
        {"emulation prevention bytes are not counted",
         NalUnitPayload(FromHex("06"
                                "0504"
                                "0000030001"
                                "0101"
                                "03"
                                "80")),
         true,
         {"H264_SEI 5", "H264_SEI 1"},
         {"00000001", "03"}},
        {"an SPS", NalUnitPayload(FromHex("6742c01e")), true, {}, {}},
        {"a slice", NalUnitPayload(FromHex("65888400")), true, {}, {}},
        {"forbidden zero bit set", NalUnitPayload(FromHex("860501aa80")), true, {}, {}},
        {"an Annex B payload is not looked into",
         NalUnitPayload(FromHex("0000000106"
                                "0501aa80"),
                        MediaProtocol::kH264AnnexB),
         true,
         {},
         {}},
        {"an audio payload",
         NalUnitPayload(FromHex("060501aa80"), MediaProtocol::kH264, MediaType::kAudio),
         true,
         {},
         {}},
        {"an empty H.264 payload is dropped", NalUnitPayload(""), false, {}, {}, {{"h264-sei-filter-empty-unit", 1}}},
        {"a message after the rows that write none",
         NalUnitPayload(FromHex("060501bb80")),
         true,
         {"H264_SEI 5"},
         {"bb"}},
    };
    // One filter serves all rows, so a refused or dropped unit must leave it able to handle the
    // next; the last row checks that.
    auto filter = MakeFilter(true);
    // One writer thread keeps the order: the records, read once all have come, line up with the rows.
    std::vector<std::pair<std::string, std::string>> expected;
    for (const auto& c : cases) {
        // Created anew for each row, so only the refusals of this row are compared. Rows that name
        // none expect an empty map, which rules out refusals for other reasons too.
        const tavrin::test::InputDropsSince drops;
        const auto passed = Apply(*filter, {c.payload});
        // Has to be fatal, as passed[0] is read below.
        ASSERT_EQ(passed.size(), c.passes ? 1u : 0u) << c.name;
        EXPECT_EQ(drops.Moved(), c.drops) << c.name;
        if (c.passes) {
            // Compares pointers: the filter must hand on the same payload object, not an equal
            // copy.
            EXPECT_EQ(passed[0], c.payload) << c.name << ": unchanged";
        }
        for (size_t i = 0; i < c.idLines.size(); ++i) {
            // The row name goes in front so that a mismatch in the final comparison shows which
            // row it belongs to.
            expected.emplace_back(std::string(c.name) + ": " + c.idLines[i], c.payloadsHex[i]);
        }
    }
    const auto records = ReadRecords(expected.size());
    std::vector<std::pair<std::string, std::string>> written;
    for (size_t i = 0; i < records.size(); ++i) {
        const std::string& bytes = records[i].payload;
        // A record carries no row name, so it borrows the one expected at its position. The search
        // runs from the back because a row name may itself contain ": ". Surplus records get no
        // prefix and make the lists differ in length.
        written.emplace_back(
            (i < expected.size() ? expected[i].first.substr(0, expected[i].first.rfind(": ") + 2) : "") +
                records[i].idLine,
            crypto::test::ToHex(std::vector<uint8_t>(bytes.begin(), bytes.end())));
    }
    EXPECT_EQ(written, expected);
}

TEST_F(SeiExtractionFilterTest, WithoutAPipeEveryPayloadPassesAndNothingIsWritten) {
    auto filter = MakeFilter(false);
    // The empty unit, which is dropped when there is a pipe, has to pass here.
    const std::vector<std::shared_ptr<Payload>> payloads = {NalUnitPayload(FromHex("060501aa80")), NalUnitPayload("")};
    EXPECT_EQ(Apply(*filter, payloads), payloads);
    EXPECT_TRUE(ReadRecords(0).empty());
    std::ostringstream printed;
    filter->Print(&printed);
    EXPECT_EQ(printed.str(), "H264SupplementalEnhancementInformationExtractionFilter[]");
}

// The SEI messages of a libx264 stream (its own settings, and one added by ffmpeg's h264_metadata)
// as ffmpeg's trace_headers reads them: type, UUID and user data bytes of each message.
TEST_F(SeiExtractionFilterTest, TheMessagesOfALibx264StreamAreThoseFfmpegReads) {
    const std::string path = directory_.File("x264.h264");
    const auto made = tavrin::test::ExternalProcess::Run(
        {"ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=64x64:rate=10", "-frames:v",
         "3", "-c:v", "libx264", "-bsf:v",
         "h264_metadata=sei_user_data=086f3693-b7b3-4f2c-9653-21492feee5b8+tavrin-sei-test", "-f", "h264", path});
    ASSERT_EQ(made.exitCode, 0) << made.errors;
    // The trace is printed to standard error, hence the parsing of traced.errors below. Stream
    // copy passes the packets to trace_headers without encoding them again.
    const auto traced =
        tavrin::test::ExternalProcess::Run({"ffmpeg", "-hide_banner", "-loglevel", "trace", "-i", path, "-c", "copy",
                                            "-bsf:v", "trace_headers", "-f", "null", "-"});
    ASSERT_EQ(traced.exitCode, 0) << traced.errors;

    std::vector<Record> expected;
    {
        std::istringstream lines(traced.errors);
        // Matches trace lines such as "[trace_headers @ 0x1] 8 last_payload_type_byte 00000101 =
        // 5". Group 1 is the element name, group 2 an optional array index and group 3 the decimal
        // value.
        const std::regex field(R"(\[trace_headers @ [^\]]*\] +\d+ +(\w+)(\[\d+\])? +[01]+ = (\d+))");
        std::string line;
        // Sum of the ff bytes seen since the last complete field. Types and sizes share the
        // element name ff_byte, so the sum must also be cleared after a size: a size of 700 leaves
        // 510 here, which would otherwise be added to the next type.
        uint64_t pending = 0;
        while (std::getline(lines, line)) {
            std::smatch match;
            if (!std::regex_search(line, match, field)) {
                continue;
            }
            const std::string name = match[1];
            const uint64_t value = std::stoull(match[3]);
            if (name == "ff_byte") {
                pending += value;
            } else if (name == "last_payload_type_byte") {
                expected.push_back({"H264_SEI " + std::to_string(pending + value), ""});
                pending = 0;
            } else if (name == "last_payload_size_byte") {
                pending = 0;
            } else if (name == "uuid_iso_iec_11578" || name == "user_data_payload_byte") {
                // The type line of a message comes before its payload bytes, so the last record is
                // the one they belong to.
                expected.back().payload.push_back(static_cast<char>(value));
            }
        }
    }
    // One message comes from libx264 itself and at least one from the metadata filter.
    ASSERT_GE(expected.size(), 2u) << traced.errors.substr(0, 2000);

    const std::string stream = directory_.ReadFile("x264.h264");
    std::vector<std::shared_ptr<Payload>> payloads;
    std::vector<size_t> starts;
    for (size_t i = 0; i + 3 <= stream.size(); ++i) {
        if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1) {
            starts.push_back(i + 3);
        }
    }
    for (size_t k = 0; k < starts.size(); ++k) {
        // The next start lies just past its 00 00 01, so going back three bytes ends this unit
        // before that prefix. The loop then strips zeros, such as the first one of a four-byte
        // start code. In 00 00 00 01 09 F0 00 00 00 01 06 the starts are 4 and 10; the end goes
        // from 7 to 6, leaving 09 F0.
        size_t end = k + 1 < starts.size() ? starts[k + 1] - 3 : stream.size();
        while (end > starts[k] && stream[end - 1] == 0) {
            --end;
        }
        payloads.push_back(NalUnitPayload(stream.substr(starts[k], end - starts[k])));
    }
    auto filter = MakeFilter(true);
    EXPECT_EQ(Apply(*filter, payloads), payloads);
    const auto records = ReadRecords(expected.size());
    ASSERT_EQ(records.size(), expected.size());
    bool sawOurs = false;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(records[i].idLine, expected[i].idLine) << i;
        // Compared as a plain condition so that a failure prints the sizes instead of binary
        // payloads.
        EXPECT_TRUE(records[i].payload == expected[i].payload)
            << i << ": " << records[i].payload.size() << " bytes, " << expected[i].payload.size() << " traced";
        // The added text has to follow directly on the 16-byte UUID.
        sawOurs = sawOurs || records[i].payload.find("tavrin-sei-test") == 16;
    }
    EXPECT_TRUE(sawOurs);
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
