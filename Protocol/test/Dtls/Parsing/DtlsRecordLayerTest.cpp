/*
 * Checks how a datagram is cut into DTLS records and how record headers, alerts and change cipher
 * spec bodies are decoded. The message reader reads a 13-byte header, takes the length from it,
 * and then either decodes the content or, for a protected record, keeps the ciphertext. A record
 * it can't decode still gives an entry, so the tests look at header and message separately, and
 * what can't be split off is returned as the remainder. The last test covers the printed forms
 * that warnings and the other tests rely on.
 */
#include "DtlsParsingTestSupport.h"

#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Dtls/Parsing/DtlsAlertContentReader.h"
#include "Dtls/Parsing/DtlsChangeCipherSpecContentReader.h"
#include "Dtls/Parsing/DtlsCiphertextMessage.h"
#include "Dtls/Parsing/DtlsPlaintextMessage.h"
#include "Protocol/Dtls/DtlsMessageReader.h"
#include "Protocol/Dtls/Parsing/DtlsMessageHeaderReader.h"
#include "Protocol/Dtls/Parsing/DtlsRandom.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {
namespace test {
namespace {

using tavrin::test::CapturedWarnings;

// 14 bytes: type 14, version FE FD, 2-byte epoch 0, 6-byte sequence number 0, 2-byte length 1,
// then the body 01.
const char* const kChangeCipherSpecRecord = "14 FE FD 00 00 00 00 00 00 00 00 00 01 01";
// 17 bytes: epoch 1, sequence number 3, length 4 and four bytes of body. The tests below count on
// these sizes.
const char* const kProtectedRecord = "17 FE FD 00 01 00 00 00 00 00 03 00 04 AA BB CC DD";

TEST(DtlsMessageHeaderReaderTest, ReadsThirteenBytesAndChecksOnlyTheContentType) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    const DtlsMessageHeaderReader reader;
    std::shared_ptr<DtlsMessageHeader> header;
    // The header claims 26 bytes of body and none follow, yet it is accepted. Comparing the length
    // with the bytes present is left to the code that uses the header.
    const memory::Buffer2 alert = Buffer(FromHex("15 FE FD 00 01 00 00 00 00 00 07 00 1A"));
    ASSERT_TRUE(reader.TryParse(memory::Buffer2View<const uint8_t*>(alert), &header));
    EXPECT_EQ(header->GetContentType(), DtlsContentType::kAlert);
    EXPECT_EQ(header->GetVersion().major, 254);
    EXPECT_EQ(header->GetVersion().minor, 253);
    EXPECT_EQ(header->GetEpoch(), 1);
    EXPECT_EQ(static_cast<uint64_t>(header->GetSequenceNumber()), 7u);
    EXPECT_EQ(header->GetLength(), 26);

    // The sequence bytes 00 01 00 00 00 00 are 2 to the power 32, one more than 32 bits can hold,
    // so a narrower field would read 0.
    const memory::Buffer2 hello = Buffer(FromHex("16 FE FF 00 00 00 01 00 00 00 00 00 9E"));
    ASSERT_TRUE(reader.TryParse(memory::Buffer2View<const uint8_t*>(hello), &header));
    EXPECT_EQ(static_cast<uint64_t>(header->GetSequenceNumber()), 4294967296u);
    EXPECT_EQ(Printed(*header),
              "DtlsMessageHeader[ContentType=kHandshake, Version=DtlsVersion[-254.-255], Epoch=0, "
              "SequenceNumber=4294967296, Length=158]");

    struct Case {
        std::string bytes;
        const char* warning;
    };
    // 12 bytes are one short of a header. 0x19 and 0x13 are whole headers refused for their
    // content type alone.
    const Case cases[] = {
        {"16 FE FD 00 00 00 00 00 00 00 00 00", "Incoming buffer size [12] isn't big enough for a header [13]"},
        {"19 FE FD 00 00 00 00 00 00 00 00 00 00", "Unable to cast value [25] to DtlsContentType"},
        {"13 FE FD 00 00 00 00 00 00 00 00 00 00", "Unable to cast value [19] to DtlsContentType"},
        {"", "Incoming buffer size [0] isn't big enough for a header [13]"},
    };
    for (const Case& testCase : cases) {
        CapturedWarnings warnings;
        std::shared_ptr<DtlsMessageHeader> untouched;
        const memory::Buffer2 bytes = Buffer(FromHex(testCase.bytes));
        EXPECT_FALSE(reader.TryParse(memory::Buffer2View<const uint8_t*>(bytes), &untouched));
        EXPECT_FALSE(untouched);
        EXPECT_TRUE(warnings.Contains(testCase.warning)) << testCase.warning;
    }
    // Any version bytes pass.
    const memory::Buffer2 odd = Buffer(FromHex("17 00 00 00 00 00 00 00 00 00 00 00 00"));
    EXPECT_TRUE(reader.TryParse(memory::Buffer2View<const uint8_t*>(odd), &header));
    // Zero version bytes print without the minus sign that 254 and 253 get.
    EXPECT_EQ(Printed(*header).find("Version=DtlsVersion[0.0]") != std::string::npos, true);
}

TEST(DtlsMessageReaderTest, SplitsADatagramIntoItsRecords) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    const auto reader = DtlsMessageReader::Create();
    memory::Buffer2View<const uint8_t*> remainder;

    const memory::Buffer2 empty;
    // An empty datagram is no error: it has no entries and no remainder.
    EXPECT_TRUE(reader->ParseMessages(memory::Buffer2View<const uint8_t*>(empty), &remainder).empty());
    EXPECT_EQ(remainder.GetSize(), 0u);

    // A change cipher spec record of epoch 0, a protected record, 5 stray bytes.
    auto bytes = FromHex(kChangeCipherSpecRecord);
    // 14 + 17 + 5 = 36 bytes, the original size named in the warning. Epochs 0 and 1 lead to
    // different message classes: the first record is decoded to its content, the second keeps only
    // header and ciphertext.
    const auto protectedRecord = FromHex(kProtectedRecord);
    bytes.insert(bytes.end(), protectedRecord.begin(), protectedRecord.end());
    bytes.insert(bytes.end(), {1, 2, 3, 4, 5});
    const memory::Buffer2 datagram = Buffer(bytes);
    CapturedWarnings warnings;
    const auto entries = reader->ParseMessages(memory::Buffer2View<const uint8_t*>(datagram), &remainder);
    ASSERT_EQ(entries.size(), 3u);
    // The message is a wrapper around a pointer, so it is tested first and then dereferenced
    // twice.
    ASSERT_TRUE(entries[0].message);
    EXPECT_EQ(Printed(**entries[0].message),
              "DtlsPlaintextMessage[DtlsMessageHeader[ContentType=kChangeCipherSpec, Version=DtlsVersion[-254.-253], "
              "Epoch=0, SequenceNumber=0, Length=1], DtlsChangeCipherSpecContent[Type=kChangeCipherSpec]]");
    EXPECT_EQ((*entries[0].message)->GetLength(), 14u);
    EXPECT_EQ(entries[0].buffer.GetTotalSize(), 14u);
    ASSERT_TRUE(entries[1].message);
    EXPECT_EQ(Printed(**entries[1].message),
              "DtlsCiphertextMessage[DtlsMessageHeader[ContentType=kApplicationData, Version=DtlsVersion[-254.-253], "
              "Epoch=1, SequenceNumber=3, Length=4]]");
    EXPECT_EQ(entries[1].buffer.GetTotalSize(), 17u);
    // 5 bytes can't hold a header, so the last entry has only its buffer. The same 5 bytes come
    // back as the remainder, so a caller must not handle them twice.
    EXPECT_FALSE(entries[2].header);
    EXPECT_FALSE(entries[2].message);
    EXPECT_EQ(entries[2].buffer.GetTotalSize(), 5u);
    EXPECT_EQ(remainder.GetSize(), 5u);
    EXPECT_TRUE(
        warnings.Contains("Unable to parse Dtls Message Header with original buffer size [36] and remaining "
                          "buffer size [5] Potentially this isn't a dtls message: 01 02 03 04 05"));
}

TEST(DtlsMessageReaderTest, UndecodableRecordsKeepTheirHeaderAndTheSplitGoesOn) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    const auto reader = DtlsMessageReader::Create();
    memory::Buffer2View<const uint8_t*> remainder;
    // Application data of epoch 0 has no content reader; the change cipher spec after it is still read.
    auto bytes = FromHex("17 FE FD 00 00 00 00 00 00 00 00 00 02 AA BB");
    const auto ccs = FromHex(kChangeCipherSpecRecord);
    bytes.insert(bytes.end(), ccs.begin(), ccs.end());
    const memory::Buffer2 datagram = Buffer(bytes);
    CapturedWarnings warnings;
    const auto entries = reader->ParseMessages(memory::Buffer2View<const uint8_t*>(datagram), &remainder);
    // The header was readable, so its length, 13 + 2 = 15, still tells where the next record
    // starts. The failed record keeps its header for the caller, and the other 14 of the 29 bytes
    // are parsed as usual.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries[0].header);
    EXPECT_FALSE(entries[0].message);
    EXPECT_TRUE(entries[1].message);
    EXPECT_TRUE(warnings.Contains("Unable to create a content reader for DTLS attribute type [23]"));
    EXPECT_TRUE(
        warnings.Contains("Unable to parse Dtls Message with original buffer size [29] and remaining buffer "
                          "size [29] and header [DtlsMessageHeader[ContentType=kApplicationData"));
    EXPECT_EQ(remainder.GetSize(), 0u);
}

TEST(DtlsMessageReaderTest, ALengthPastTheDatagramMakesTheLastRecordWithoutReadingOn) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    const auto reader = DtlsMessageReader::Create();
    memory::Buffer2View<const uint8_t*> remainder;
    // FF F3 is 65523, and with the 13 header bytes 65536, which is 0 in 16 bits; FF FF gives
    // 65548, or 12. A record size held in 16 bits would look small or not move forward at all, so
    // the sum needs a wider type.
    for (const char* length : {"FF FF", "FF F3"}) {
        auto bytes = FromHex(std::string("16 FE FD 00 00 00 00 00 00 00 00 ") + length);
        bytes.resize(100, 0x01);
        const memory::Buffer2 datagram = Buffer(bytes);
        CapturedWarnings warnings;
        const auto entries = reader->ParseMessages(memory::Buffer2View<const uint8_t*>(datagram), &remainder);
        ASSERT_EQ(entries.size(), 1u) << length;
        // The entry is cut to the 100 bytes that exist and uses them up, so the loop ends with one
        // entry and no remainder.
        EXPECT_EQ(entries[0].buffer.GetTotalSize(), 100u);
        EXPECT_FALSE(entries[0].message);
        EXPECT_EQ(remainder.GetSize(), 0u);
    }
}

TEST(DtlsMessageReaderTest, TwoProtectedRecordsShareTheFirstOnesCiphertextView) {
    auto bytes = FromHex(kProtectedRecord);
    const auto second = FromHex(kProtectedRecord);
    bytes.insert(bytes.end(), second.begin(), second.end());
    // The 34 bytes become fragments of 7, 13 and 14: one border lies in the first header, the
    // other 3 bytes into the second record.
    const memory::Buffer2 datagram = Buffer(bytes, {7, 20});
    memory::Buffer2View<const uint8_t*> remainder;
    const auto entries =
        DtlsMessageReader::Create()->ParseMessages(memory::Buffer2View<const uint8_t*>(datagram), &remainder);
    ASSERT_EQ(entries.size(), 2u);
    const auto* first = dynamic_cast<const DtlsCiphertextMessage*>(entries[0].message->get());
    ASSERT_NE(first, nullptr);
    // The view starts after the 13-byte header and runs on through the second record, 34 - 13 = 21
    // bytes. The record's own part is the first 4, as given by the header length, while the
    // entry's buffer does end with its record.
    EXPECT_EQ(first->GetCiphertext().GetTotalSize(), 4u + 17u) << "to the end of the datagram";
    EXPECT_EQ(entries[1].buffer.GetTotalSize(), 17u);
}

TEST(DtlsContentReadersTest, AlertBytesInEitherOrder) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    const DtlsAlertContentReader reader;
    struct Case {
        const char* body;
        uint16_t recordLength;
        bool result;
        const char* printed;
        const char* warning;
    };
    // The first byte decides the order. 02 is a level, so 28 is the description; 28 is no level,
    // so it is taken as the description and 02 as the level. 00 01 works the same way, with 0 as
    // close notify. 01 01 fails because 1 is a level but no description, 0A 0A because 10 is a
    // description but no level, and 3 is neither. A record length under 2 is refused even when
    // both bytes are present.
    const Case cases[] = {
        {"02 28", 2, true,
         "DtlsAlertContent[AlertLevel=kFatal, AlertDescription=kHandshakeFailure, TotalAlertLength=2]", nullptr},
        {"28 02", 2, true,
         "DtlsAlertContent[AlertLevel=kFatal, AlertDescription=kHandshakeFailure, TotalAlertLength=2]", nullptr},
        {"00 01", 2, true, "DtlsAlertContent[AlertLevel=kWarning, AlertDescription=kCloseNotify, TotalAlertLength=2]",
         nullptr},
        {"01 01", 2, false, nullptr, "Unable to cast value [1] to DtlsAlertDescriptionType"},
        {"03 07", 2, false, nullptr, "Unable to cast value [3] to DtlsAlertLevelType nor DtlsAlertDescriptionType"},
        {"0A 0A", 2, false, nullptr, "Unable to cast value [10] to DtlsAlertLevelType"},
        {"02 73", 2, false, nullptr, "Unable to cast value [115] to DtlsAlertDescriptionType"},
        {"02 28", 1, false, nullptr,
         "Header length [1] needs to be greater than or equal to size of alert message [2]"},
        {"02", 2, false, nullptr, "Incoming buffer size [1] isn't big enough for an alert [2]"},
        {"02 28", 26, false,
         "DtlsAlertContent[AlertLevel=kFatal, AlertDescription=kHandshakeFailure, "
         "TotalAlertLength=26]",
         nullptr},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.body);
        const auto header = std::make_shared<DtlsMessageHeader>(DtlsContentType::kAlert, DtlsProtocolVersion{254, 253},
                                                                0, system::Uint48_t(0), testCase.recordLength);
        const memory::Buffer2 body = Buffer(FromHex(testCase.body));
        std::shared_ptr<IDtlsContent> content;
        CapturedWarnings warnings;
        EXPECT_EQ(reader.TryParse(header, memory::Buffer2View<const uint8_t*>(body), &content), testCase.result);
        // Content is checked by the printed text and not by the result, because the row with
        // record length 26 returns false and still sets the content. A caller has to go by the
        // return value.
        if (testCase.printed != nullptr) {
            ASSERT_TRUE(content);
            EXPECT_EQ(Printed(*content), testCase.printed);
        } else {
            EXPECT_FALSE(content);
        }
        if (testCase.warning != nullptr) {
            EXPECT_TRUE(warnings.Contains(testCase.warning));
        }
    }
}

TEST(DtlsContentReadersTest, ChangeCipherSpecIsOneByteOfOne) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    const DtlsChangeCipherSpecContentReader reader;
    const auto header = std::make_shared<DtlsMessageHeader>(DtlsContentType::kChangeCipherSpec,
                                                            DtlsProtocolVersion{254, 253}, 0, system::Uint48_t(0), 1);
    // The reader takes one byte and ignores what follows it, so "01 16 FE" succeeds with length 1.
    const std::pair<const char*, const char*> cases[] = {
        {"01", nullptr},
        {"01 16 FE", nullptr},
        {"02", "Unable to cast value [2] to DtlsChangeCipherSpecType"},
        {"", "Incoming buffer size [0] isn't big enough for a change cipher spec [1]"},
    };
    for (const auto& testCase : cases) {
        const memory::Buffer2 body = Buffer(FromHex(testCase.first));
        std::shared_ptr<IDtlsContent> content;
        CapturedWarnings warnings;
        EXPECT_EQ(reader.TryParse(header, memory::Buffer2View<const uint8_t*>(body), &content),
                  testCase.second == nullptr);
        if (testCase.second != nullptr) {
            EXPECT_TRUE(warnings.Contains(testCase.second));
        } else {
            EXPECT_EQ(content->GetLength(), 1u);
        }
    }
    // A record whose header says two bytes: the content took one, so the record is refused.
    const memory::Buffer2 record = Buffer(FromHex("14 FE FD 00 00 00 00 00 00 00 00 00 02 01 00"));
    // The content reader alone accepted extra bytes above; the comparison of 1 byte taken with the
    // header's 2 is made by the message reader. The record still gives its one entry, without a
    // message.
    memory::Buffer2View<const uint8_t*> remainder;
    const auto entries =
        DtlsMessageReader::Create()->ParseMessages(memory::Buffer2View<const uint8_t*>(record), &remainder);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_FALSE(entries[0].message);
}

TEST(DtlsValuePrintersTest, VersionsRandomsAndEnumerationsOutsideTheirValues) {
    std::ostringstream text;
    text << DtlsProtocolVersion{254, 255} << " " << DtlsProtocolVersion{0, 0};
    EXPECT_EQ(text.str(), "DtlsVersion[-254.-255] DtlsVersion[0.0]");
    DtlsRandom random;
    // The largest 32-bit value falls in 2106 when the time is unsigned; read as signed it would be
    // -1, a second before 1970. The random bytes are not set yet and print as nothing.
    random.gmtUnixTime = 4294967295u;
    std::ostringstream late;
    late << random;
    EXPECT_EQ(late.str(), "DtlsRandom[GmtUnixTime=2106-02-07T06:28:15.000000Z, RandomBytes=]");
    random.gmtUnixTime = 0;
    // Two fragments of 2 bytes print as one run, so the split doesn't show in the text.
    random.randomBytes = Buffer(FromHex("01 02 03 04"), {2});
    std::ostringstream early;
    early << random;
    EXPECT_EQ(early.str(), "DtlsRandom[GmtUnixTime=1970-01-01T00:00:00.000000Z, RandomBytes=01 02 03 04]");
    std::ostringstream unknown;
    // Neither 30 nor 7 has an enumerator, so both print as type name and number.
    unknown << static_cast<DtlsContentType>(30) << static_cast<DtlsHandshakeMessageType>(7);
    EXPECT_EQ(unknown.str(),
              "[Unknown tavrin::protocol::dtls::parsing::DtlsContentType=30][Unknown "
              "tavrin::protocol::dtls::parsing::DtlsHandshakeMessageType=7]");
}

}  // namespace
}  // namespace test
}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
