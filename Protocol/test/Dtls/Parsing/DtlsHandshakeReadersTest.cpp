/*
 * Feeds hex byte strings to the DTLS handshake readers and compares the bytes they take, their
 * printed form and the warnings logged on refusal. The tests start at the 12-byte handshake header
 * and the factory that picks a body reader by message type and version, then go down to extension
 * blocks, hello messages, other bodies and the length-prefixed fields these are built from. Many
 * tests run a table whose rows hold an input and its expected outcome; a null text in a row means
 * that check is skipped. Readers keep what they parsed, so a row that looks at the reader
 * afterwards gets a new one.
 */
#include "DtlsParsingTestSupport.h"

#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Dtls/Parsing/DtlsCertificateReader.h"
#include "Dtls/Parsing/DtlsCertificateRequestReader.h"
#include "Dtls/Parsing/DtlsCertificateRequestV120Reader.h"
#include "Dtls/Parsing/DtlsCertificateVerifyReader.h"
#include "Dtls/Parsing/DtlsClientHelloReader.h"
#include "Dtls/Parsing/DtlsClientKeyExchangeReader.h"
#include "Dtls/Parsing/DtlsDefaultHelloExtensionReader.h"
#include "Dtls/Parsing/DtlsHandshakeContentReader.h"
#include "Dtls/Parsing/DtlsHandshakeTypeReaderFactory.h"
#include "Dtls/Parsing/DtlsHelloExtensionReaderFactory.h"
#include "Dtls/Parsing/DtlsHelloExtensionsReader.h"
#include "Dtls/Parsing/DtlsNewSessionTicketReader.h"
#include "Dtls/Parsing/DtlsServerHelloDoneReader.h"
#include "Dtls/Parsing/DtlsServerHelloReader.h"
#include "Dtls/Parsing/DtlsUseSrtpDataExtensionReader.h"
#include "Protocol/Dtls/Parsing/DtlsVariableLengthFieldReaderComposite.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {
namespace test {
namespace {

using tavrin::test::CapturedWarnings;

// The hello readers take the extension block reader as a constructor argument, and that one takes
// the factory that chooses a reader by extension type. A new chain is built per call, so two hello
// readers in one test don't share a parsed extension list.
std::shared_ptr<IDtlsHelloExtensionsReader> ExtensionsReader() {
    return std::make_shared<DtlsHelloExtensionsReader>(std::make_shared<const DtlsHelloExtensionReaderFactory>());
}

// Parses the bytes with a fresh reader; the result of Parse/TryParse and the reader.
template <typename Reader, typename... Arguments>
std::pair<int, std::shared_ptr<Reader>> ParseWith(const std::string& hex, Arguments... arguments) {
    auto reader = std::make_shared<Reader>(arguments...);
    const memory::Buffer2 bytes = Buffer(FromHex(hex));
    // The Buffer2 is a local that ends here while the reader lives on, and callers print the
    // parsed bytes afterwards. The reader must therefore keep hold of the data itself and not go
    // through this object. The int is the number of bytes taken, or -1 on refusal.
    return {static_cast<int>(reader->Parse(memory::Buffer2View<const uint8_t*>(bytes))), reader};
}

template <typename Reader>
std::pair<bool, std::shared_ptr<Reader>> TryParseWith(const std::string& hex) {
    auto reader = std::make_shared<Reader>();
    const memory::Buffer2 bytes = Buffer(FromHex(hex));
    return {reader->TryParse(memory::Buffer2View<const uint8_t*>(bytes)), reader};
}

TEST(DtlsHandshakeContentReaderTest, WholeMessagesFragmentsAndRefusals) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    // Version {254, 253} is DTLS 1.2. The content reader asks this factory for a body reader once
    // it knows the message type, so what the factory can't make is refused as a whole message.
    const DtlsHandshakeContentReader reader(
        std::make_shared<const DtlsHandshakeTypeReaderFactory>(DtlsProtocolVersion{254, 253}));
    // One record header serves all inputs of this test. Its length says 12, yet fragments of 262
    // bytes are accepted below, so this reader measures by the view it is given and not by the
    // record length.
    const auto header = std::make_shared<DtlsMessageHeader>(DtlsContentType::kHandshake, DtlsProtocolVersion{254, 253},
                                                            0, system::Uint48_t(0), 12);
    auto parse = [&](const std::vector<uint8_t>& bytes, std::shared_ptr<IDtlsContent>* content) {
        const memory::Buffer2 body = Buffer(bytes);
        return reader.TryParse(header, memory::Buffer2View<const uint8_t*>(body), content);
    };
    std::shared_ptr<IDtlsContent> content;
    // Header by position: type 0E, 3-byte length 0, 2-byte sequence 2, 3-byte fragment offset 0,
    // 3-byte fragment length 0. Fragment length equals length, so the message is whole and goes to
    // a body reader, which for this type needs no bytes.
    ASSERT_TRUE(parse(FromHex("0E 00 00 00 00 02 00 00 00 00 00 00"), &content));
    EXPECT_EQ(content->GetLength(), 12u);
    EXPECT_FALSE(content->IsFragment());
    EXPECT_EQ(Printed(*content),
              "DtlsHandshakeContent[MessageType=kServerHelloDone, Length=0, MessageSequence=2, "
              "FragmentOffset=0, FragmentLength=0, DtlsServerHelloDoneReader[]]");

    // Length 300, a fragment of 200 with 250 bytes present; a type with no reader is accepted as a fragment.
    for (const char* type : {"01", "63"}) {
        // 00 01 2C is 300 and 00 00 C8 is 200. As 200 is less than 300, the bytes are kept raw and
        // no body reader is needed, which is why type 63 passes here and is refused below as a
        // whole message.
        auto fragment = FromHex(std::string(type) + " 00 01 2C 00 00 00 00 00 00 00 C8");
        fragment.resize(12 + 250, 0xEE);
        std::shared_ptr<IDtlsContent> pieces;
        ASSERT_TRUE(parse(fragment, &pieces)) << type;
        EXPECT_TRUE(pieces->IsFragment());
        // 12 header bytes plus the 200 of the fragment. The other 50 of the 250 bytes present are
        // left out of the count.
        EXPECT_EQ(pieces->GetLength(), 212u);
        if (std::string(type) == "01") {
            EXPECT_EQ(Printed(*pieces),
                      "DtlsHandshakeFragmentContent[MessageType=kClientHello, Length=300, "
                      "MessageSequence=0, FragmentOffset=0, FragmentLength=200, FragmentBuffer "
                      "Size=200]");
        }
    }

    struct Case {
        std::vector<uint8_t> bytes;
        const char* warning;
    };
    // Sets the input to exactly 12 + bodySize bytes, so that the number of body bytes present can
    // differ from the fragment length written in the header.
    auto withBody = [](const std::string& hex, size_t bodySize) {
        auto bytes = FromHex(hex);
        bytes.resize(12 + bodySize, 0);
        return bytes;
    };
    // The rows follow the checks in turn: 11 bytes can't hold the header; offset 60 + fragment 41
    // = 101 is past length 100 although all 41 bytes are there; a fragment of 10 has 9 bytes
    // present. Types 03, 14 and 63 have no reader. Type 10 has one, but its empty body lacks even
    // a length byte, so the failure comes from the body reader and gives another warning.
    const Case cases[] = {
        {FromHex("0E 00 00 00 00 02 00 00 00 00 00"),
         "Buffer size [11] is not big enough to contain size of DtlsHandshakeContentReader header [12]"},
        {withBody("01 00 00 64 00 00 00 00 3C 00 00 29", 41),
         "Dtls Message fragmentLength [41] + fragmentOffset [60] needs to be less than or equal to length [100] and "
         "fragmentLength [41] needs to be less than or equal to remaining buffer size[41]"},
        {withBody("01 00 00 0A 00 00 00 00 00 00 00 0A", 9),
         "needs to be less than or equal to remaining buffer size[9]"},
        {withBody("03 00 00 00 00 00 00 00 00 00 00 00", 0),
         "Unable to create a Dtls reader for this handshake having message type [kHelloVerifyRequest]."},
        {withBody("14 00 00 00 00 00 00 00 00 00 00 00", 0),
         "Unable to create a Dtls reader for this handshake having message type [kFinished]."},
        {withBody("63 00 00 00 00 00 00 00 00 00 00 00", 0),
         "Unable to create a Dtls reader for this handshake having message type [[Unknown "
         "tavrin::protocol::dtls::parsing::DtlsHandshakeMessageType=99]]."},
        {withBody("10 00 00 00 00 00 00 00 00 00 00 00", 0), "Unable to parse handshake type"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.warning);
        CapturedWarnings warnings;
        std::shared_ptr<IDtlsContent> untouched;
        // A refusal must leave the out pointer null as well as return false, so a caller can't
        // pick up a half-read message. The expected texts are parts of the logged warnings, not
        // whole lines.
        EXPECT_FALSE(parse(testCase.bytes, &untouched));
        EXPECT_FALSE(untouched);
        EXPECT_TRUE(warnings.Contains(testCase.warning));
    }
}

TEST(DtlsHandshakeTypeReaderFactoryTest, ReadersByTypeAndVersion) {
    // {254, 253} is DTLS 1.2 and {254, 255} is DTLS 1.0. The certificate request differs between
    // them: the 1.2 form has a list of signature and hash algorithms between the certificate types
    // and the authorities, so the version must pick the reader.
    const DtlsHandshakeTypeReaderFactory dtls12(DtlsProtocolVersion{254, 253});
    const DtlsHandshakeTypeReaderFactory dtls10(DtlsProtocolVersion{254, 255});
    EXPECT_TRUE(std::dynamic_pointer_cast<DtlsCertificateRequestV120Reader>(
        dtls12.CreateHandshakeTypeReader(DtlsHandshakeMessageType::kCertificateRequest)));
    EXPECT_TRUE(std::dynamic_pointer_cast<DtlsCertificateRequestReader>(
        dtls10.CreateHandshakeTypeReader(DtlsHandshakeMessageType::kCertificateRequest)));
    // A type without a reader gives a null pointer, not an exception. That covers named types as
    // well as 99, which has no enumerator.
    for (const auto type : {DtlsHandshakeMessageType::kHelloVerifyRequest, DtlsHandshakeMessageType::kFinished,
                            DtlsHandshakeMessageType::kHelloRequest, static_cast<DtlsHandshakeMessageType>(99)}) {
        EXPECT_FALSE(dtls12.CreateHandshakeTypeReader(type));
    }
    // Two calls give two objects. A reader stores its parsed fields, so a shared one would let the
    // second message overwrite the first. Both pointers are alive during the comparison, so equal
    // addresses through reuse of freed memory are ruled out.
    EXPECT_NE(dtls12.CreateHandshakeTypeReader(DtlsHandshakeMessageType::kClientHello),
              dtls12.CreateHandshakeTypeReader(DtlsHandshakeMessageType::kClientHello));
}

TEST(DtlsHelloExtensionsReaderTest, TheExtensionBlockAndItsReaders) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    struct Case {
        const char* hex;
        int result;
        const char* printed;
        const char* warning;
    };
    // In the first row 00 0E declares 14 bytes: FF 01 takes 2 + 2 + 1 = 5 and 00 0E takes 2 + 2 +
    // 5 = 9, and with the 2-byte header the result is 16. Bytes after the declared block are not
    // read, so "00 00 AA BB" gives 2. In the last row 4 bytes are declared but the extension needs
    // 2 + 2 + 1 = 5; its data is present, yet the block is refused for ending 1 byte late.
    const Case cases[] = {
        {"00 0E FF 01 00 01 00 00 0E 00 05 00 02 00 01 00", 16,
         "DtlsDefaultHelloExtensionReader[ExtensionType[kRenegotiationInfo], Data[[Length=1, Data=00]]], "
         "DtlsUseSrtpDataExtensionReader[SrtpProtectionProfiles[[Length=2, Data=00 01]], SrtpMki[[Length=0, Data=]]]",
         nullptr},
        {"00 00", 2, "", nullptr},
        {"00 00 AA BB", 2, "", nullptr},
        {"", -1, "", "Incoming buffer size [0] isn't big enough for a DtlsHelloExtensionsHeader [2]"},
        {"00", -1, "", "Incoming buffer size [1] isn't big enough for a DtlsHelloExtensionsHeader [2]"},
        {"00 01 0B", -1, "", "Incoming buffer size [1] isn't big enough for a DtlsHelloExtensionType [2]"},
        {"00 04 00 0B 00", -1, "",
         "Error trying to parse DtlsDefaultHelloExtensionReader::extension_: Buffer size [1]"},
        {"00 04 00 0B 00 01 01", -1, "", "ends [1] bytes past the declared extension block [4]"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.hex);
        CapturedWarnings warnings;
        const auto parsed = ParseWith<DtlsHelloExtensionsReader>(
            testCase.hex, std::make_shared<const DtlsHelloExtensionReaderFactory>());
        EXPECT_EQ(parsed.first, testCase.result);
        // Printed form and length are compared only on success, since a failed parse may leave
        // part of the list behind, as the last check of this test shows.
        if (testCase.result > 0) {
            EXPECT_EQ(Printed(*parsed.second), testCase.printed);
            EXPECT_EQ(parsed.second->GetLength(), static_cast<uint32_t>(testCase.result));
        }
        if (testCase.warning != nullptr) {
            EXPECT_TRUE(warnings.Contains(testCase.warning));
        }
    }
    // A failing second extension leaves the first in the list.
    const auto partial = ParseWith<DtlsHelloExtensionsReader>(
        "00 08 00 0B 00 00 00 0E 00 05", std::make_shared<const DtlsHelloExtensionReaderFactory>());
    // The first extension, 00 0B with length 0, takes 4 of the 8 bytes. The second is 00 0E with a
    // declared length of 5 and nothing after it, so the whole parse gives -1. The return value has
    // to be looked at before the list is used.
    EXPECT_EQ(partial.first, -1);
    EXPECT_EQ(partial.second->GetExtensions().size(), 1u);
}

TEST(DtlsHelloExtensionsReaderTest, SingleExtensionReaders) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    struct Case {
        const char* hex;
        bool useSrtp;
        int result;
        const char* printed;
        const char* warning;
    };
    // Inputs start at the 2-byte extension length, as the type has already been read to choose the
    // reader. In the first row that length is 7: a profile list of 2 + 4 bytes and a 1-byte MKI
    // length of 0, so 9 bytes are taken. A profile list of 3 bytes is accepted although profiles
    // are 2 bytes wide. The MKI length byte is required even when the MKI is empty: "00 05 00 02
    // 00 01" fails without it.
    const Case cases[] = {
        {"00 07 00 04 00 01 00 02 00", true, 9,
         "DtlsUseSrtpDataExtensionReader[SrtpProtectionProfiles[[Length=4, Data=00 01 00 02]], SrtpMki[[Length=0, "
         "Data=]]]",
         nullptr},
        {"00 05 00 02 00 01 00", true, 7, nullptr, nullptr},
        {"00 07 00 02 00 01 02 AA BB", true, 9, nullptr, nullptr},
        {"00 06 00 03 00 01 02 00", true, 8, nullptr, nullptr},
        {"00 05 00 02 00 01", true, -1, nullptr,
         "Error trying to parse DtlsUseSrtpDataExtensionReader::srtpMki_: Buffer size [0] isn't big enough to parse "
         "length of size [1] from variable length field."},
        {"00 06 00 08 00 01", true, -1, nullptr,
         "Error trying to parse DtlsUseSrtpDataExtensionReader::srtpProtectionProfiles_: Remaing Buffer size [2] "
         "isn't big enough to hold [8] length of data from variable length field."},
        {"00", true, -1, nullptr, "Incoming buffer size [1] isn't big enough for a DtlsUseSrtpDataExtensionHeader [2]"},
        {"00 00", false, 2, "DtlsDefaultHelloExtensionReader[ExtensionType[kEcPointFormats], Data[[Length=0, Data=]]]",
         nullptr},
        {"00 01 AA BB", false, 3, nullptr, nullptr},
        {"00 03 01 02", false, -1, nullptr,
         "Error trying to parse DtlsDefaultHelloExtensionReader::extension_: Remaing Buffer size [2] isn't big enough "
         "to hold [3] length of data from variable length field."},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.hex);
        CapturedWarnings warnings;
        // The two branches make shared pointers of different classes, which the conditional
        // operator can't bring to one type by itself. Casting one to the interface gives the other
        // something to convert to.
        std::shared_ptr<IDtlsHelloExtensionReader> reader =
            testCase.useSrtp
                ? std::static_pointer_cast<IDtlsHelloExtensionReader>(
                      std::make_shared<DtlsUseSrtpDataExtensionReader>())
                : std::make_shared<DtlsDefaultHelloExtensionReader>(DtlsHelloExtensionType::kEcPointFormats);
        const memory::Buffer2 bytes = Buffer(FromHex(testCase.hex));
        // The count covers the 2-byte length and the data but not the 2 type bytes, so "00 00"
        // gives 2 here while an empty extension takes 4 bytes inside a block.
        EXPECT_EQ(reader->Parse(memory::Buffer2View<const uint8_t*>(bytes)), testCase.result);
        if (testCase.printed != nullptr) {
            EXPECT_EQ(Printed(*reader), testCase.printed);
        }
        if (testCase.warning != nullptr) {
            EXPECT_TRUE(warnings.Contains(testCase.warning));
        }
    }
    std::ostringstream type;
    // 35 has no enumerator here, and the stream operator falls back to the type name and the
    // number rather than failing. Warnings and printed readers can thus show unlisted values taken
    // from the wire.
    type << static_cast<DtlsHelloExtensionType>(35);
    EXPECT_EQ(type.str(), "[Unknown tavrin::protocol::dtls::parsing::DtlsHelloExtensionType=35]");
}

TEST(DtlsHelloReadersTest, ClientHello) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    // 4 zero bytes are the time, printed as the start of 1970, and the 28 bytes added below
    // complete the 32-byte random.
    std::string randomHex = "00 00 00 00";
    for (int index = 0; index < 28; ++index) {
        randomHex += " 5A";
    }
    // After version and random come an empty session id, an empty cookie, 4 bytes of cipher suites
    // behind a 2-byte length, 1 byte of compression methods behind a 1-byte length, and an
    // extension block of length 0.
    const std::string hello = "FE FD " + randomHex + " 00 00 00 04 C0 2B C0 2F 01 00 00 00";
    CapturedWarnings warnings;
    auto reader = std::make_shared<DtlsClientHelloReader>(ExtensionsReader());
    // The splits make three fragments of 10, 30 and 8 bytes. Offset 10 falls inside the random,
    // and offset 40 falls between the two cipher suites, so fields must be read correctly across
    // fragment borders. AA BB lies after the 46 bytes of the message.
    const memory::Buffer2 body = Buffer(FromHex(hello + " AA BB"), {10, 40});
    ASSERT_TRUE(reader->TryParse(memory::Buffer2View<const uint8_t*>(body)));
    EXPECT_EQ(reader->GetLength(), 2u + 32 + 1 + 1 + 2 + 4 + 1 + 1 + 2)
        << "the bytes after the extensions are not read";
    const std::string printed = Printed(*reader);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(printed.rfind("DtlsClientHelloReader[Header[DtlsVersion[-254.-253]], Random[DtlsRandom[GmtUnixTime="
                            "1970-01-01T00:00:00.000000Z, RandomBytes=5A 5A",
                            0),
              0u)
        << printed;
    EXPECT_NE(printed.find("], SessionId[[Length=0, Data=]], Cookie[[Length=0, Data=]], CipherSuites[[Length=4, "
                           "Data=C0 2B C0 2F]], CompressionMethods[[Length=1, Data=00]], HelloExtension[]]"),
              std::string::npos)
        << printed;

    struct Case {
        size_t size;
        const char* warning;
    };
    // Sizes are cut points in the 46-byte hello. At 5, 3 bytes remain after the version and the
    // 4-byte time fails first; at 33, the time fits but the random needs 32 bytes in all and has
    // 31. At 34 the session id has no length byte. The last row drops the extension block's 2-byte
    // length, so a hello that ends after its compression methods is refused.
    const Case cases[] = {
        {0, "Incoming buffer size [0] isn't big enough for a DtlsProtocolVersion [2]"},
        {1, "Incoming buffer size [1] isn't big enough for a DtlsProtocolVersion [2]"},
        {5, "Incoming buffer size [3] isn't big enough for a random_.gmtUnixTime [4]"},
        {33, "The total length of a sliced buffer [32] cannot be greater than the buffer size [31]"},
        {34,
         "Error trying to parse DtlsClientHelloReader::sessionId_: Buffer size [0] isn't big enough to parse "
         "length of size [1] from variable length field."},
        {FromHex(hello).size() - 2, "Incoming buffer size [0] isn't big enough for a DtlsHelloExtensionsHeader [2]"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.size);
        CapturedWarnings failures;
        auto bytes = FromHex(hello);
        // The sizes are all below 46, so this only shortens the message and adds no zero bytes.
        bytes.resize(testCase.size);
        auto truncated = std::make_shared<DtlsClientHelloReader>(ExtensionsReader());
        const memory::Buffer2 short_ = Buffer(bytes);
        EXPECT_FALSE(truncated->TryParse(memory::Buffer2View<const uint8_t*>(short_)));
        EXPECT_TRUE(failures.Contains(testCase.warning));
    }
}

TEST(DtlsHelloReadersTest, ServerHello) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    std::string randomHex = "00 00 00 00";
    for (int index = 0; index < 28; ++index) {
        randomHex += " 11";
    }
    // The message is 49 bytes long: 2 of version, 32 of random, 1 for the empty session id, 2 for
    // cipher suite 00 2F (printed as 47), 1 for compression, and an extension block of 2 + 9. The
    // bytes 0B 00 00 03 added below must stay unread.
    const std::string hello = "FE FD " + randomHex + " 00 00 2F 00 00 09 00 0E 00 05 00 02 00 01 00";
    auto reader = std::make_shared<DtlsServerHelloReader>(ExtensionsReader());
    const memory::Buffer2 body = Buffer(FromHex(hello + " 0B 00 00 03"));
    ASSERT_TRUE(reader->TryParse(memory::Buffer2View<const uint8_t*>(body)));
    EXPECT_EQ(reader->GetLength(), FromHex(hello).size());
    const std::string printed = Printed(*reader);
    EXPECT_NE(printed.find("DtlsServerHelloReader[Header[DtlsVersion[-254.-253], ], Random[DtlsRandom[GmtUnixTime="
                           "1970-01-01T00:00:00.000000Z"),
              std::string::npos);
    EXPECT_NE(printed.find("SessionId[[Length=0, Data=]], CipherSuite[47], CompressionMethods[[Length=0, Data=]], "
                           "HelloExtension[DtlsUseSrtpDataExtensionReader[SrtpProtectionProfiles[[Length=2, Data=00 "
                           "01]], SrtpMki[[Length=0, Data=]]]]]"),
              std::string::npos)
        << printed;

    // A single byte is reported here as a failed slice of 2, where the client hello names the
    // missing version. At 10, 8 bytes are left for the 32-byte random. 38 is 2 + 32 + 1 + 2 + 1,
    // the exact start of the extension block, so its missing length is what fails.
    const std::pair<size_t, const char*> cases[] = {
        {1, "The total length of a sliced buffer [2] cannot be greater than the buffer size [1]"},
        {10, "The total length of a sliced buffer [32] cannot be greater than the buffer size [8]"},
        {38, "Incoming buffer size [0] isn't big enough for a DtlsHelloExtensionsHeader [2]"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.first);
        auto bytes = FromHex(hello);
        bytes.resize(testCase.first);
        CapturedWarnings warnings;
        auto truncated = std::make_shared<DtlsServerHelloReader>(ExtensionsReader());
        const memory::Buffer2 short_ = Buffer(bytes);
        EXPECT_FALSE(truncated->TryParse(memory::Buffer2View<const uint8_t*>(short_)));
        EXPECT_TRUE(warnings.Contains(testCase.second));
    }
}

// Covers the remaining message bodies. The key exchange rows fix an order of choice: a 1-byte
// length is preferred. "00 02 AA BB" would also fit a 2-byte length of 2, but reads as an empty
// secret of 1 byte in all, and success does not mean the whole body was used. When nothing fits,
// the warning is about the 1-byte form: 0x41 is 65, with 10 bytes left.
TEST(DtlsBodyReadersTest, CertificatesTicketsRequestsAndKeyExchanges) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    struct Case {
        const char* name;
        // A factory function per row lets one loop build a new reader of the right class and use
        // it through the common interface.
        std::function<std::shared_ptr<IDtlsHandshakeTypeReader>()> make;
        const char* hex;
        bool result;
        uint64_t length;
        const char* printed;
        const char* warning;
    };
    // Certificate lists use 3-byte lengths for the list and its entries: 00 00 0A is 10, two
    // entries of 3 + 2, so 13 bytes in all. With only one entry present the reader still looks for
    // the second and fails on its length. A ticket is a 4-byte number and a 2-byte length, so 6
    // bytes is the least; the trailing AA is not counted. The DTLS 1.2 request takes 3 + 6 + 2 =
    // 11 bytes and leaves FF.
    const std::vector<Case> cases = {
        {"empty certificate list", [] { return std::make_shared<DtlsCertificateReader>(); }, "00 00 00", true, 3,
         "DtlsCertificateReader[Certificate[[Length=0, Data=]]]", nullptr},
        {"two certificates", [] { return std::make_shared<DtlsCertificateReader>(); },
         "00 00 0A 00 00 02 30 01 00 00 02 30 03", true, 13,
         "DtlsCertificateReader[Certificate[[Length=10, Data=[Length=2, Data=30 01], [Length=2, Data=30 03]]]]",
         nullptr},
        {"declared total past the entries", [] { return std::make_shared<DtlsCertificateReader>(); },
         "00 00 0A 00 00 02 30 01", false, 0, nullptr,
         "Error trying to parse DtlsCertificateReader: Buffer size [0] isn't big enough to parse length of size [3] "
         "from variable length field."},
        {"certificate past the bytes", [] { return std::make_shared<DtlsCertificateReader>(); },
         "00 00 0A 00 00 09 30 01", false, 0, nullptr,
         "Error trying to parse DtlsCertificateReader: Remaing Buffer size [2] isn't big enough to hold [9] length of "
         "data from variable length field."},
        {"two bytes of certificate list", [] { return std::make_shared<DtlsCertificateReader>(); }, "00 00", false, 0,
         nullptr, "Buffer size [2] isn't big enough to parse length of size [3]"},
        {"empty ticket", [] { return std::make_shared<DtlsNewSessionTicketReader>(); }, "00 00 00 00 00 00 AA", true, 6,
         "DtlsNewSessionTicketReader[Header[0], Ticket[[Length=0, Data=]]]", nullptr},
        {"ticket", [] { return std::make_shared<DtlsNewSessionTicketReader>(); }, "FF FF FF FF 00 04 01 02 03 04", true,
         10, "DtlsNewSessionTicketReader[Header[4294967295], Ticket[[Length=4, Data=01 02 03 04]]]", nullptr},
        {"ticket lifetime short", [] { return std::make_shared<DtlsNewSessionTicketReader>(); }, "00 00 00", false, 0,
         nullptr, "The total length of a sliced buffer [4] cannot be greater than the buffer size [3]"},
        {"ticket length short", [] { return std::make_shared<DtlsNewSessionTicketReader>(); }, "00 00 00 00 00", false,
         0, nullptr,
         "Error trying to parse DtlsNewSessionTicketReader::ticket_: Buffer size [1] isn't big enough to parse length "
         "of size [2] from variable length field."},
        {"request of DTLS 1.0", [] { return std::make_shared<DtlsCertificateRequestReader>(); }, "01 01 00 00", true, 4,
         "DtlsCertificateRequestReader[CertificateTypes[[Length=1, Data=01]], CertificateAuthorities[[Length=0, "
         "Data=]]]",
         nullptr},
        {"request of DTLS 1.2", [] { return std::make_shared<DtlsCertificateRequestV120Reader>(); },
         "02 01 40 00 04 04 01 04 03 00 00 FF", true, 11,
         "DtlsCertificateRequestV120Reader[CertificateTypes[[Length=2, Data=01 40]], SignatureAndHashAlgorithm[["
         "Length=4, Data=04 01 04 03]], CertificateAuthorities[[Length=0, Data=]]]",
         nullptr},
        {"request with a name list", [] { return std::make_shared<DtlsCertificateRequestReader>(); },
         "00 00 07 00 02 AA BB 00 01 CC", true, 10, nullptr, nullptr},
        {"empty request", [] { return std::make_shared<DtlsCertificateRequestV120Reader>(); }, "", false, 0, nullptr,
         "Error trying to parse DtlsCertificateRequestV120Reader::certificateTypes_: Buffer size [0] isn't big "
         "enough to parse length of size [1] from variable length field."},
        {"request, algorithms short", [] { return std::make_shared<DtlsCertificateRequestV120Reader>(); },
         "01 01 00 08 04", false, 0, nullptr,
         "Error trying to parse DtlsCertificateRequestV120Reader::supportedSignatureAlgorithms_: Remaing Buffer size "
         "[1]"},
        {"point with one-byte length", [] { return std::make_shared<DtlsClientKeyExchangeReader>(); }, "03 AA BB CC",
         true, 4, "DtlsClientKeyExchangeReader[PreMasterSecret[[Length=3, Data=AA BB CC]]]", nullptr},
        {"both forms read: the one-byte form", [] { return std::make_shared<DtlsClientKeyExchangeReader>(); },
         "00 02 AA BB", true, 1, "DtlsClientKeyExchangeReader[PreMasterSecret[[Length=0, Data=]]]", nullptr},
        {"neither form reads", [] { return std::make_shared<DtlsClientKeyExchangeReader>(); },
         "41 00 00 00 00 00 00 00 00 00 00", false, 0, nullptr,
         "Error trying to parse DtlsClientKeyExchangeReader::preMasterSecretReaders_: Remaing Buffer size [10] isn't "
         "big enough to hold [65] length of data from variable length field."},
        {"empty key exchange", [] { return std::make_shared<DtlsClientKeyExchangeReader>(); }, "", false, 0, nullptr,
         "Error trying to parse DtlsClientKeyExchangeReader::preMasterSecretReaders_: Buffer size [0] isn't big enough "
         "to parse length of size [1] from variable length field."},
        {"server hello done", [] { return std::make_shared<DtlsServerHelloDoneReader>(); }, "", true, 0,
         "DtlsServerHelloDoneReader[]", nullptr},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        CapturedWarnings warnings;
        const auto reader = testCase.make();
        const memory::Buffer2 body = Buffer(FromHex(testCase.hex));
        EXPECT_EQ(reader->TryParse(memory::Buffer2View<const uint8_t*>(body)), testCase.result);
        // The length column is 0 in the failing rows only as a filler and is not compared, because
        // a failed reader may hold part of its fields.
        if (testCase.result) {
            EXPECT_EQ(reader->GetLength(), testCase.length);
        }
        if (testCase.printed != nullptr) {
            EXPECT_EQ(Printed(*reader), testCase.printed);
        }
        if (testCase.warning != nullptr) {
            EXPECT_TRUE(warnings.Contains(testCase.warning));
        }
    }
    // This body has no length field in front: the reader takes all the bytes it is given, so the
    // length equals the input, 130. The printed form doesn't show them, which makes GetLength the
    // check that counts.
    const auto verify = std::make_shared<DtlsCertificateVerifyReader>();
    std::vector<uint8_t> signature(130, 0x77);
    const memory::Buffer2 body = Buffer(signature);
    EXPECT_TRUE(verify->TryParse(memory::Buffer2View<const uint8_t*>(body)));
    EXPECT_EQ(verify->GetLength(), 130u);
    EXPECT_EQ(Printed(*verify), "DtlsCertificateVerifyReader[Signature[]]");
}

TEST(DtlsVariableLengthFieldReaderTest, PrefixesDataAndLists) {
    std::string error;
    // -1 can't be a byte count, so finding it unchanged after the first failed parse shows that a
    // failure leaves the out parameter alone.
    int consumed = -1;
    // The first template argument is the type of the length prefix and sets its width; the second
    // is the element type of the data.
    DtlsVariableLengthFieldReader<unsigned char, unsigned char> oneByte;
    const memory::Buffer2 empty;
    EXPECT_FALSE(oneByte.TryParse(memory::Buffer2View<const uint8_t*>(empty), &consumed, &error));
    EXPECT_EQ(error, "Buffer size [0] isn't big enough to parse length of size [1] from variable length field.");
    EXPECT_EQ(consumed, -1);
    const memory::Buffer2 shortData = Buffer(FromHex("05 01 02 03"));
    EXPECT_FALSE(oneByte.TryParse(memory::Buffer2View<const uint8_t*>(shortData), &consumed, &error));
    EXPECT_EQ(error, "Remaing Buffer size [3] isn't big enough to hold [5] length of data from variable length field.");
    // The prefix 05 was read, but the length is kept only once the data is known to fit, so the
    // reader still reports 0. The list reader at the end of this test behaves differently.
    EXPECT_EQ(oneByte.GetLength(), 0u);

    DtlsVariableLengthFieldReader<system::Uint24_t, unsigned char> threeBytes;
    // The 3-byte prefix holds 2, so 3 + 2 = 5 bytes are taken and CC is left for the next field.
    const memory::Buffer2 three = Buffer(FromHex("00 00 02 AA BB CC"));
    EXPECT_TRUE(threeBytes.TryParse(memory::Buffer2View<const uint8_t*>(three), &consumed, &error));
    EXPECT_EQ(consumed, 5);
    EXPECT_EQ(Printed(threeBytes), "[Length=2, Data=AA BB]");

    DtlsVariableLengthFieldReaderComposite<unsigned short, DtlsVariableLengthFieldReader<unsigned short, unsigned char>>
        list;
    // The prefix 7 counts the entries with their own prefixes: (2 + 2) + (2 + 1). With the outer 2
    // bytes, 9 are consumed.
    const memory::Buffer2 names = Buffer(FromHex("00 07 00 02 AA BB 00 01 CC"));
    EXPECT_TRUE(list.TryParse(memory::Buffer2View<const uint8_t*>(names), &consumed, &error));
    EXPECT_EQ(consumed, 9);
    EXPECT_EQ(Printed(list), "[Length=7, Data=[Length=2, Data=AA BB], [Length=1, Data=CC]]");

    DtlsVariableLengthFieldReaderComposite<unsigned short, DtlsVariableLengthFieldReader<unsigned short, unsigned char>>
        overlong;
    // The list declares 3 bytes, but its one entry takes 2 + 3 = 5. Entries are read until the
    // declared length is reached, so this one ends 2 past it and the result is 2 + 5 = 7. A caller
    // that needs an exact end must check it, as the extension block reader does when it refuses an
    // overrun.
    const memory::Buffer2 past = Buffer(FromHex("00 03 00 03 AA BB CC"));
    EXPECT_TRUE(overlong.TryParse(memory::Buffer2View<const uint8_t*>(past), &consumed, &error));
    EXPECT_EQ(consumed, 7) << "the last entry may end past the declared length, never past the bytes";

    DtlsVariableLengthFieldReaderComposite<unsigned short, DtlsVariableLengthFieldReader<unsigned short, unsigned char>>
        missing;
    // 9 bytes are declared and one entry of 4 is present, so the read of the next entry finds
    // nothing.
    const memory::Buffer2 cut = Buffer(FromHex("00 09 00 02 AA BB"));
    EXPECT_FALSE(missing.TryParse(memory::Buffer2View<const uint8_t*>(cut), &consumed, &error));
    // The list stores its declared length before it reads entries, so 9 remains after the failure.
    // GetLength is meaningful only when TryParse returned true.
    EXPECT_EQ(missing.GetLength(), 9u);
}

}  // namespace
}  // namespace test
}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
