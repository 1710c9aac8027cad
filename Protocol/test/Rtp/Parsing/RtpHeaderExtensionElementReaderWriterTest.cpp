// One header-extension element read into header and data objects and written back, in both forms,
// at every cut of the bytes into two fragments; refusals counted with their texts.
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "Protocol/Rtp/Parsing/OneByteRtpHeaderExtensionElementHeader.h"
#include "Protocol/Rtp/Parsing/RtpHeaderExtensionElementDataOfKnownSize.h"
#include "Protocol/Rtp/Parsing/RtpHeaderExtensionElementDataOfUnknownSize.h"
#include "Protocol/Rtp/Parsing/TwoBytesRtpHeaderExtensionElementHeader.h"
#include "Rtp/Parsing/RtpHeaderExtensionReaderFactory.h"
#include "Rtp/Parsing/RtpHeaderExtensionWriterFactory.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {
namespace {

using memory::Buffer2;
using memory::Buffer2View;
using tavrin::crypto::test::BytesOf;
using tavrin::crypto::test::FromHex;
using tavrin::crypto::test::MakeFragmented;
using tavrin::crypto::test::Split;
using tavrin::crypto::test::ToHex;

// Refused elements are counted under this name. The count is read through a static call that other
// tests may also have raised, so the tests compare it before and after a read instead of expecting
// a fixed number.
constexpr const char* kDrops = "rtp-malformed-extension-element";

// The data class an object is of, by name.
std::string ClassOf(const std::shared_ptr<const IRtpHeaderExtensionElementData>& data) {
    // A null pointer passes through the casts as null and ends at "none", so a missing data object
    // shows up as a wrong class name and not as a crash.
    const auto* raw = data.get();
    if (dynamic_cast<const RtpHeaderExtensionElementData64*>(raw) != nullptr) {
        return "64-bit";
    }
    if (dynamic_cast<const RtpHeaderExtensionElementData24*>(raw) != nullptr) {
        return "24-bit";
    }
    if (dynamic_cast<const RtpHeaderExtensionElementData8*>(raw) != nullptr) {
        return "8-bit";
    }
    // Generic and unknown data both print as UnknownSize, so the printed text cannot tell them
    // apart; these two casts are what does.
    if (dynamic_cast<const RtpHeaderExtensionElementDataOfGenericField*>(raw) != nullptr) {
        return "generic";
    }
    if (dynamic_cast<const RtpHeaderExtensionElementDataOfUnknownField*>(raw) != nullptr) {
        return "unknown";
    }
    return "none";
}

// Gives the number held by known-size data, widened to 64 bits. Data of unknown size and a null
// pointer give 0, so a 0 says nothing by itself and has to be read together with ClassOf; the
// known-size rows in the table below therefore use nonzero values.
uint64_t ValueOf(const std::shared_ptr<const IRtpHeaderExtensionElementData>& data) {
    const auto* raw = data.get();
    if (const auto* d = dynamic_cast<const RtpHeaderExtensionElementData64*>(raw)) {
        return d->value;
    }
    if (const auto* d = dynamic_cast<const RtpHeaderExtensionElementData24*>(raw)) {
        return d->value;
    }
    if (const auto* d = dynamic_cast<const RtpHeaderExtensionElementData8*>(raw)) {
        return d->value;
    }
    return 0;
}

// The bytes unknown-size data keeps.
std::vector<uint8_t> KeptBytesOf(const std::shared_ptr<const IRtpHeaderExtensionElementData>& data) {
    if (const auto* d = dynamic_cast<const RtpHeaderExtensionElementDataOfGenericField*>(data.get())) {
        // The length field, not the extent of bytes, tells how much is in use; what lies behind it
        // in the storage is left out of the comparison.
        return std::vector<uint8_t>(d->bytes.begin(), d->bytes.begin() + d->length);
    }
    if (const auto* d = dynamic_cast<const RtpHeaderExtensionElementDataOfUnknownField*>(data.get())) {
        return std::vector<uint8_t>(d->bytes.begin(), d->bytes.begin() + d->length);
    }
    // Known-size data ends here too. The reading test asks for kept bytes only when the class is
    // generic or unknown, and checks the others through ValueOf.
    return {};
}

// Goes through the stream operator, so the tests cover the text a log line would carry, with the
// header and the data nested in it.
std::string Printed(const TypedRtpHeaderExtensionElement& element) {
    std::ostringstream stream;
    stream << element;
    return stream.str();
}

// Holds the two factories and switches off the throttling of debug-assertion logging while a test
// runs. The writer test expects an exact number of assertions per row, and several rows raise the
// same text, so repeats must not be held back.
class RtpHeaderExtensionElementReaderWriterTest : public ::testing::Test {
protected:
    RtpHeaderExtensionElementReaderWriterTest()
        : throttled_(system::TavrinDebugAssert::throttleLogging.exchange(false)) {}
    ~RtpHeaderExtensionElementReaderWriterTest() override { system::TavrinDebugAssert::throttleLogging = throttled_; }

    // Made without a map, so the kinds come from the reader's own default ids. The tables below
    // show them: 3 and 5 are 24-bit, 7 is 64-bit, 8 is 8-bit, 2 is generic, and the other ids used
    // are unknown.
    const RtpHeaderExtensionReaderFactory readers_;
    const RtpHeaderExtensionWriterFactory writers_;
    // The flag is global to the process, so its former value has to be kept for the lifetime of
    // the fixture.
    const bool throttled_;
};

// Runs a full round trip per row: the bytes are read into an element, its header, data and print
// are checked, and the element is written into a new buffer that must match the input. The same
// profile goes to the reader and the writer, since it decides the form of the header.
TEST_F(RtpHeaderExtensionElementReaderWriterTest, ReadsEitherFormAndWritesTheSameBytesBack) {
    struct Case {
        const char* name;
        // 0xBEDE selects the one-byte form. The rows with 0x1000, 0x1001 and 0x0000 are all read
        // as two-byte, so this reader does not refuse a profile it has no special form for.
        uint16_t profile;
        std::string hex;
        uint32_t id;
        // Bytes of data, not the number in the header. The one-byte form stores the length less
        // one: 0x32 is id 3 with a stored 2, thus 3 bytes of data. The two-byte form stores it as
        // it is, so 0303 also means 3 bytes.
        size_t dataLength;
        std::string dataClass;
        uint64_t value;
        // The element's bytes; the rest follows it.
        size_t elementLength;
        // The header prints the stored length and the data its real size, which is why a one-byte
        // row reads length=2 beside KnownSize=3, while a two-byte row shows the same number twice.
        std::string printed;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"one-byte 24-bit, id 3", 0xBEDE, "32123456 aa", 3, 3, "24-bit", 0x123456, 4,
         "RtpHeaderExtensionElement[OneByteHeader[id=3, length=2], KnownSize=3]"},
        {"one-byte 24-bit, id 5", 0xBEDE, "52064190", 5, 3, "24-bit", 0x064190, 4,
         "RtpHeaderExtensionElement[OneByteHeader[id=5, length=2], KnownSize=3]"},
        {"one-byte generic, id 2", 0xBEDE, "22aabbcc", 2, 3, "generic", 0, 4,
         "RtpHeaderExtensionElement[OneByteHeader[id=2, length=2], UnknownSize=3]"},
        {"one-byte id 1 without a kind", 0xBEDE, "1005 0000", 1, 1, "unknown", 0, 2,
         "RtpHeaderExtensionElement[OneByteHeader[id=1, length=0], UnknownSize=1]"},
        {"one-byte id 4", 0xBEDE, "4005", 4, 1, "unknown", 0, 2,
         "RtpHeaderExtensionElement[OneByteHeader[id=4, length=0], UnknownSize=1]"},
        {"one-byte id 6", 0xBEDE, "6005", 6, 1, "unknown", 0, 2,
         "RtpHeaderExtensionElement[OneByteHeader[id=6, length=0], UnknownSize=1]"},
        {"one-byte id 15 is an element here", 0xBEDE, "f0ab", 15, 1, "unknown", 0, 2,
         "RtpHeaderExtensionElement[OneByteHeader[id=15, length=0], UnknownSize=1]"},
        {"one-byte id 0 with 16 bytes", 0xBEDE, "0f 00112233 44556677 8899aabb ccddeeff", 0, 16, "unknown", 0, 17,
         "RtpHeaderExtensionElement[OneByteHeader[id=0, length=15], UnknownSize=16]"},
        {"one-byte 8-bit, id 8", 0xBEDE, "8001", 8, 1, "8-bit", 1, 2,
         "RtpHeaderExtensionElement[OneByteHeader[id=8, length=0], KnownSize=1]"},
        {"one-byte 64-bit, id 7", 0xBEDE, "77 00000000 00000102", 7, 8, "64-bit", 0x0102, 9,
         "RtpHeaderExtensionElement[OneByteHeader[id=7, length=7], KnownSize=8]"},
        {"two-byte 64-bit, id 7", 0x1000, "0708 00000000 00000102", 7, 8, "64-bit", 0x0102, 10,
         "RtpHeaderExtensionElement[TwoByteHeader[id=7, length=8], KnownSize=8]"},
        {"two-byte 8-bit, id 8", 0x1000, "080107", 8, 1, "8-bit", 7, 3,
         "RtpHeaderExtensionElement[TwoByteHeader[id=8, length=1], KnownSize=1]"},
        {"0x1001 reads two-byte", 0x1001, "080107", 8, 1, "8-bit", 7, 3,
         "RtpHeaderExtensionElement[TwoByteHeader[id=8, length=1], KnownSize=1]"},
        {"0x0000 reads two-byte", 0x0000, "080107", 8, 1, "8-bit", 7, 3,
         "RtpHeaderExtensionElement[TwoByteHeader[id=8, length=1], KnownSize=1]"},
        {"two-byte no data, id 200", 0x1000, "c800 0102", 200, 0, "unknown", 0, 2,
         "RtpHeaderExtensionElement[TwoByteHeader[id=200, length=0], UnknownSize=0]"},
        {"two-byte 24-bit, id 3", 0x1000, "0303 abcdef", 3, 3, "24-bit", 0xabcdef, 5,
         "RtpHeaderExtensionElement[TwoByteHeader[id=3, length=3], KnownSize=3]"},
        {"two-byte 255 bytes, id 255", 0x1000, "ffff" + std::string(510, 'e'), 255, 255, "unknown", 0, 257,
         "RtpHeaderExtensionElement[TwoByteHeader[id=255, length=255], UnknownSize=255]"},
    };
    // clang-format on
    const auto& reader = readers_.GetHeaderExtensionElementReader();
    const auto& writer = writers_.GetHeaderExtensionElementWriter();
    // Taken once for the whole table: no read in it may count a drop, whatever the cut.
    const uint64_t dropsBefore = system::InputDropCounter::CountOf(kDrops);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = FromHex(c.hex);
        // Both ends are included, so the bytes also come with nothing before or nothing after the
        // cut. For "32123456 aa" the cuts run from 0 to 5 and fall before the header, right behind
        // it, inside the value and after the element.
        for (size_t cut = 0; cut <= bytes.size(); ++cut) {
            SCOPED_TRACE(cut);
            // The view refers to this buffer's memory, so the buffer is declared first and stays
            // alive until the checks of this cut are done.
            const Buffer2 buffer = MakeFragmented(Split(bytes, {cut}));
            Buffer2View<const uint8_t*> view(buffer);
            // A new element for each cut, so a field the reader failed to set cannot pass on the
            // result of the cut before.
            TypedRtpHeaderExtensionElement element;
            // The rest may be the view read from.
            ASSERT_TRUE(reader->TryRead(c.profile, view, &view, &element));
            EXPECT_EQ(element.header->GetHeaderExtensionElementId(), c.id);
            EXPECT_EQ(element.header->GetHeaderExtensionElementLength(), c.dataLength);
            EXPECT_EQ(element.data->GetLength(), c.dataLength);
            EXPECT_EQ(ClassOf(element.data), c.dataClass);
            EXPECT_EQ(ValueOf(element.data), c.value);
            // The view has moved past this element and no further. For "32123456 aa" there are 5
            // bytes, the element takes 4, and 1 is left for the next read.
            EXPECT_EQ(view.GetSize(), bytes.size() - c.elementLength);
            EXPECT_EQ(Printed(element), c.printed);
            // Known-size data was already checked through its value. For the other classes ValueOf
            // gives 0, so their bytes are compared with the input directly.
            if (c.dataClass == "generic" || c.dataClass == "unknown") {
                // One byte or two, depending on the form; the data starts right behind it. In
                // "22aabbcc" the header is 1 byte long and the kept bytes must be aabbcc.
                const size_t headerLength = element.header->GetLength();
                EXPECT_EQ(ToHex(KeptBytesOf(element.data)),
                          ToHex(std::vector<uint8_t>(bytes.begin() + headerLength,
                                                     bytes.begin() + headerLength + c.dataLength)));
            }

            // The fill of 0x5a makes a byte the writer skipped visible. The output is as long as
            // the element alone, shorter than an input with a tail, so the cut is halved to stay
            // inside it: "c800 0102" has 4 bytes and an element of 2, and its last cut falls at 2.
            // A row whose tail is longer than its element would put the cut past the end.
            Buffer2 out = MakeFragmented(Split(std::vector<uint8_t>(c.elementLength, 0x5a), {cut / 2}));
            // The return value counts header and data together, so it must equal the whole element
            // and not the data length.
            EXPECT_EQ(writer->AddToBuffer(c.profile, element, Buffer2View<uint8_t*>(out)), c.elementLength);
            EXPECT_EQ(ToHex(BytesOf(out)), ToHex(std::vector<uint8_t>(bytes.begin(), bytes.begin() + c.elementLength)));
        }
    }
    EXPECT_EQ(system::InputDropCounter::CountOf(kDrops), dropsBefore);
}

// Each row is refused either for its header, for a length that does not fit the kind, or for
// missing data. A refusal must leave the outputs alone, count one drop and log the text that
// belongs to the cause.
TEST_F(RtpHeaderExtensionElementReaderWriterTest, RefusesShortOrMisdeclaredElementsWithTheirTexts) {
    struct Case {
        const char* name;
        uint16_t profile;
        std::string hex;
        // The start of the message up to the class name, with the numbers in it, so a refusal for
        // another cause does not pass as the right one.
        std::string text;
        // The data class the text names after the "[", in full.
        std::string dataClass;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"24-bit kind with 4 bytes", 0xBEDE, "33 00000000",
         "Read length [4] is different from the declared size of data [3] for extension id [3] and [",
         "[tavrin::protocol::rtp::parsing::RtpHeaderExtensionElementDataOfKnownSize<unsigned int, 3"},
        {"8-bit kind with 2 bytes", 0x1000, "0802 0102",
         "Read length [2] is different from the declared size of data [1] for extension id [8] and [",
         "[tavrin::protocol::rtp::parsing::RtpHeaderExtensionElementDataOfKnownSize<unsigned char, 1"},
        {"wrong length told before a short view", 0x1000, "0709 0102",
         "Read length [9] is different from the declared size of data [8] for extension id [7] and [",
         "[tavrin::protocol::rtp::parsing::RtpHeaderExtensionElementDataOfKnownSize<unsigned long, 8"},
        {"64-bit kind, 5 of 8 bytes", 0x1000, "0708 0102030405",
         "Buffer size [5] is less than the read length [8] for extension id [7] and [",
         "[tavrin::protocol::rtp::parsing::RtpHeaderExtensionElementDataOfKnownSize<unsigned long, 8"},
        {"24-bit kind, 2 of 3 bytes", 0xBEDE, "52 0641",
         "Buffer size [2] is less than the read length [3] for extension id [5] and [",
         "[tavrin::protocol::rtp::parsing::RtpHeaderExtensionElementDataOfKnownSize<unsigned int, 3"},
        {"unknown kind, 3 of 10 bytes", 0x1000, "090a 010203",
         "Buffer size [3] is less than the read length [10] for extension id [9] and [",
         "[tavrin::protocol::rtp::parsing::RtpHeaderExtensionElementDataOfUnknownSize<tavrin::protocol::rtp::parsing::UnknownField>]"},
        {"generic kind, 15 of 16 bytes", 0xBEDE, "2f 00112233 44556677 8899aabb ccddee",
         "Buffer size [15] is less than the read length [16] for extension id [2] and [",
         "[tavrin::protocol::rtp::parsing::RtpHeaderExtensionElementDataOfUnknownSize<tavrin::protocol::rtp::parsing::GenericField>]"},
        {"empty view, one-byte", 0xBEDE, "", "Buffer size [0] is less than the read length [1]", ""},
        {"1-byte view, two-byte", 0x1000, "07", "Buffer size [1] is less than the read length [2]", ""},
    };
    // clang-format on
    const auto& reader = readers_.GetHeaderExtensionElementReader();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = FromHex(c.hex);
        for (size_t cut = 0; cut <= bytes.size(); ++cut) {
            SCOPED_TRACE(cut);
            // A new sink for each cut, so a message logged at an earlier cut cannot satisfy the
            // checks of this one.
            tavrin::test::CapturingLogSink log;
            // Taken again for each read, since here one refusal must count exactly one drop, not
            // two for a header and its data.
            const uint64_t dropsBefore = system::InputDropCounter::CountOf(kDrops);
            const Buffer2 buffer = MakeFragmented(Split(bytes, {cut}));
            const Buffer2View<const uint8_t*> view(buffer);
            Buffer2View<const uint8_t*> remaining;
            // Stands in the element before the read. Comparing the pointer afterwards shows that
            // the reader did not store a header it had already parsed when the data behind it
            // turned out to be bad.
            const auto sentinelHeader = std::make_shared<OneByteRtpHeaderExtensionElementHeader>(0x10);
            TypedRtpHeaderExtensionElement element{sentinelHeader, nullptr};
            // The declared length is held against the kind before it is held against the bytes at
            // hand. "0709 0102" fails both ways, 9 is not 8 and only 2 bytes follow, and the text
            // must name the 9 against the 8. In "0708 0102030405" the length fits the kind, so the
            // 5 bytes left behind the header are reported.
            EXPECT_FALSE(reader->TryRead(c.profile, view, &remaining, &element));
            EXPECT_EQ(element.header, sentinelHeader);
            EXPECT_EQ(element.data, nullptr);
            // The view for the rest started empty and must not have been pointed at the bytes
            // behind the header.
            EXPECT_EQ(remaining.GetSize(), 0u);
            EXPECT_EQ(system::InputDropCounter::CountOf(kDrops) - dropsBefore, 1u);
            EXPECT_TRUE(log.Contains(c.text)) << c.text;
            EXPECT_TRUE(log.Contains(c.dataClass)) << c.dataClass;
        }
    }
}

// The writer does not throw or stop at a bad element: it raises a debug assertion for each part it
// cannot write and returns the number of bytes that it did write. The rows pin the count, the
// bytes and the assertions together.
TEST_F(RtpHeaderExtensionElementReaderWriterTest, ElementWriterReportsWhatItCannotWrite) {
    const auto& writer = writers_.GetHeaderExtensionElementWriter();
    // 0x32 holds id 3 in the high four bits and length less one in the low four, so it announces
    // the 3 bytes of the 24-bit value.
    const auto oneByte = std::make_shared<OneByteRtpHeaderExtensionElementHeader>(0x32);
    // Takes the id and the length as two numbers, and the length is the plain 3, so this header
    // describes the same data as the one above.
    const auto twoBytes = std::make_shared<TwoBytesRtpHeaderExtensionElementHeader>(3, 3);
    auto sendTime = std::make_shared<RtpHeaderExtensionElementData24>();
    sendTime->value = 0xff123456;  // the top byte is not written
    auto opaque = std::make_shared<RtpHeaderExtensionElementDataOfUnknownField>();
    // The bytes themselves are not set here; the row that writes this object expects them to be
    // three zeros.
    opaque->length = 3;
    struct Case {
        const char* name;
        uint16_t profile;
        TypedRtpHeaderExtensionElement element;
        size_t viewLength;
        // Adds up the parts that succeeded. With 3 bytes of room the one-byte header is written, 2
        // bytes are left for a value of 3, and the result is 1.
        uint16_t written;
        std::string bytes;
        // One entry per assertion expected. A row where header and data both fail has two, and a
        // row that writes everything has none.
        std::vector<std::string> texts;
    };
    // The header of the other form shows how the parts are placed: nothing is written for the
    // header, so the value starts at the first byte, giving 123456 followed by an untouched 5a,
    // and 3 is returned. Where both parts fail, the second text still names the full room, since
    // the offset has not moved.
    const std::vector<Case> cases = {
        {"24-bit value, low bits", 0xBEDE, {oneByte, sendTime}, 4, 4, "32123456", {}},
        {"24-bit value, two-byte form", 0x1000, {twoBytes, sendTime}, 5, 5, "0303123456", {}},
        {"unknown-size data as it is",
         0x1000,
         {std::make_shared<TwoBytesRtpHeaderExtensionElementHeader>(9, 3), opaque},
         5,
         5,
         "0903000000",
         {}},
        // A failed header does not stop the data, which goes where the header should have stood.
        {"no room for the header or the data",
         0xBEDE,
         {oneByte, sendTime},
         0,
         0,
         "",
         {"Buffer size [0] is less than the sum of offset and read length [1]",
          "Buffer size [0] is less than read length [3]"}},
        {"two-byte header, one byte of room",
         0x1000,
         {twoBytes, sendTime},
         1,
         0,
         "5a",
         {"Buffer size [1] is less than the sum of offset and read length [2]",
          "Buffer size [1] is less than read length [3]"}},
        {"header of the other form", 0xBEDE, {twoBytes, sendTime}, 4, 3, "1234565a", {"header object type is wrong"}},
        {"no room for the data",
         0xBEDE,
         {oneByte, sendTime},
         3,
         1,
         "325a5a",
         {"Buffer size [2] is less than read length [3]"}},
        {"data of another class for id 3",
         0xBEDE,
         {oneByte, opaque},
         4,
         1,
         "325a5a5a",
         {"Header extension element data object does not have the expected type"}},
        {"no data",
         0xBEDE,
         {oneByte, nullptr},
         4,
         1,
         "325a5a5a",
         {"Header extension element data object does not have the expected type"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to be in place before the writer is called, to collect the assertions of this row
        // and no others.
        tavrin::test::ExpectedDebugAssertions expected;
        // Room that was not written must still read 0x5a, which is how the expected bytes show
        // where the writer stopped.
        Buffer2 out = MakeFragmented({std::vector<uint8_t>(c.viewLength, 0x5a)});
        EXPECT_EQ(writer->AddToBuffer(c.profile, c.element, Buffer2View<uint8_t*>(out)), c.written);
        EXPECT_EQ(ToHex(BytesOf(out)), ToHex(FromHex(c.bytes)));
        // Together with the loop below this rules out extra assertions: the number must match, and
        // each expected text must occur exactly once.
        EXPECT_EQ(expected.Count(), c.texts.size());
        for (const auto& text : c.texts) {
            EXPECT_EQ(expected.CountContaining(text), 1u) << text;
        }
    }
}

// Checks the header and data objects by themselves, without a reader or writer, so a fault in
// their lengths or their printing is told apart from one in the parsing.
TEST(RtpHeaderExtensionElementTest, HeadersAndDataTellTheirLengthsAndPrint) {
    struct Case {
        std::shared_ptr<const IRtpHeaderExtensionElementHeader> header;
        uint32_t id;
        // The length after decoding, while the printed text keeps the stored one: 0x0f is id 0
        // with a stored 15, meaning 16 bytes.
        size_t dataLength;
        size_t headerLength;
        std::string printed;
    };
    // The edges of the forms: one stored byte cannot say "no data", since 0xf0 still means 1 byte,
    // while the two-byte header with length 0 means just that.
    const std::vector<Case> cases = {
        {std::make_shared<OneByteRtpHeaderExtensionElementHeader>(0x22), 2, 3, 1, "OneByteHeader[id=2, length=2]"},
        {std::make_shared<OneByteRtpHeaderExtensionElementHeader>(0x0f), 0, 16, 1, "OneByteHeader[id=0, length=15]"},
        {std::make_shared<OneByteRtpHeaderExtensionElementHeader>(0xf0), 15, 1, 1, "OneByteHeader[id=15, length=0]"},
        {std::make_shared<TwoBytesRtpHeaderExtensionElementHeader>(3, 3), 3, 3, 2, "TwoByteHeader[id=3, length=3]"},
        {std::make_shared<TwoBytesRtpHeaderExtensionElementHeader>(9, 0), 9, 0, 2, "TwoByteHeader[id=9, length=0]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printed);
        EXPECT_EQ(c.header->GetHeaderExtensionElementId(), c.id);
        EXPECT_EQ(c.header->GetHeaderExtensionElementLength(), c.dataLength);
        EXPECT_EQ(c.header->GetLength(), c.headerLength);
        std::ostringstream printed;
        printed << *c.header;
        EXPECT_EQ(printed.str(), c.printed);
    }
    RtpHeaderExtensionElementData24 known;
    known.value = 0x123456;
    // Left as constructed, it has length 0 and must print so.
    RtpHeaderExtensionElementDataOfGenericField empty;
    std::ostringstream printed;
    printed << known << " " << empty;
    // Data prints its size and not its value, so 0x123456 does not appear in the text.
    EXPECT_EQ(printed.str(), "KnownSize=3 UnknownSize=0");
}

}  // namespace
}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
