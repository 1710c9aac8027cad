/*
 * Runs captured STUN messages through the reader and writer and holds the results against a
 * manifest that lists what each file contains. The manifest is parsed into rows first, and those
 * rows drive the three tests: reading as described, refusing damaged lengths, and writing back
 * what was read. Files are read as single datagrams, where a message has to fill the datagram
 * exactly. Refusals are checked through the returned flags, the logged warnings and the drop
 * counters together, so a message cannot disappear without a trace.
 */
#include "Common/System/InputDropCounter.h"
#include "Protocol/Stun/Parsing/StunBufferedMessageReader.h"
#include "Protocol/Stun/Parsing/StunBufferedMessageReaderFactory.h"
#include "Protocol/Stun/Parsing/StunErrorCodeAttribute.h"
#include "Protocol/Stun/Parsing/StunMessageReaderFactory.h"

#include "CommonTest/InteropCorpus.h"
#include "ProtocolTest/Stun/ExpectedWarnings.h"
#include "ProtocolTest/Stun/StunCodec.h"
#include "ProtocolTest/Stun/StunReference.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {
namespace {

using stun::test::Bytes;

// One row of the corpus manifest's STUN table.
struct Row {
    // The name relative to the corpus directory, with the "stun/" of the manifest removed.
    std::string file;
    std::string contents;
    std::string check;
    // Filled from the texts: what the file must read as.
    bool isStun = false;
    // The message type and, below, the attribute types as they stand on the wire, in wire order.
    uint16_t type = 0;
    std::vector<uint16_t> attributes;
    // Empty when the manifest names none; the integrity check is then left out for the file.
    std::string password;
};

// Keeps empty parts, so "a,,b" gives three, and an empty text gives one empty part, not none.
// Callers that convert the parts to numbers have to rule out the empty text first.
std::vector<std::string> Split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + separator.size()) {
        parts.push_back(text.substr(start, at - start));
    }
    parts.push_back(text.substr(start));
    return parts;
}

std::vector<Row> ReadManifest(const std::filesystem::path& corpus) {
    // The manifest lies beside the corpus directory, not in it. If it cannot be opened there are
    // no rows, and the comparison with the number of files shows it.
    std::ifstream manifest(corpus.parent_path() / "MANIFEST.md");
    std::vector<Row> rows;
    for (std::string line; std::getline(manifest, line);) {
        // True for lines that do not begin with this text; headings and the tables of other
        // protocols are passed over.
        if (line.rfind("| stun/", 0) != 0) {
            continue;
        }
        const auto columns = Split(line, " | ");
        // The columns used below go up to index 6. A row with fewer fails the test but does not
        // stop the parsing, so that further bad rows are reported too.
        if (columns.size() < 7) {
            ADD_FAILURE() << "unexpected manifest row: " << line;
            continue;
        }
        Row row;
        // Splitting on " | " leaves the opening bar of the row on the first column, so it is cut
        // off together with the directory.
        row.file = columns[0].substr(std::string("| stun/").size());
        row.contents = columns[5];
        row.check = columns[6];
        std::smatch match;
        // Only a check text that starts with OK and names a type marks a STUN message. Other rows
        // keep isStun false and are expected to be refused.
        if (std::regex_search(row.check, match, std::regex(R"(^OK type=0x([0-9a-fA-F]{4}) .*attrs=([0-9a-f,]*))"))) {
            row.isStun = true;
            row.type = static_cast<uint16_t>(std::stoul(match[1], nullptr, 16));
            const std::string attributes = match[2];
            // A message without attributes has an empty list. Splitting that would give one empty
            // part, on which stoul throws.
            if (!attributes.empty()) {
                for (const auto& type : Split(attributes, ",")) {
                    row.attributes.push_back(static_cast<uint16_t>(std::stoul(type, nullptr, 16)));
                }
            }
        }
        // Takes the text after "(password " up to the closing bracket, so a password with a blank
        // or a bracket would not be found.
        if (std::regex_search(row.contents, match, std::regex(R"(\(password ([^)\s]+)\))"))) {
            row.password = match[1];
        }
        rows.push_back(row);
    }
    return rows;
}

class StunInteropCorpusTest : public ::testing::Test {
protected:
    // The file as one received datagram.
    std::vector<std::shared_ptr<StunMessage>> ReadDatagram(const Bytes& bytes, bool* complete, bool* built) {
        // A new reader for each datagram, so that bytes left from a refused one cannot run into
        // the next. Building is tried only on a complete message; the two flags tell the caller at
        // which of the two stages a message was turned away.
        const auto messageReaders = std::make_shared<StunMessageReaderFactory>(
            codec_.headerReader, codec_.messageFactory, codec_.attributeReaderFactory);
        const auto reader = StunBufferedMessageReaderFactory(codec_.headerReader, messageReaders, codec_.bufferFactory,
                                                             StunTransportFraming::kDatagram)
                                .Create(nullptr);
        std::vector<std::shared_ptr<StunMessage>> messages;
        *complete = reader->PushDataAndCheckForCompleteStunMessage(stun::test::MakeBuffer2(bytes));
        *built = *complete && reader->TryBuildMessages(&messages, nullptr);
        return messages;
    }

    stun::test::StunCodec codec_;
};

// Maps a wire type to the value the reader would report. The result starts as kUnknown, which
// stays in place for a type that the cast does not fill in, so expected and read lists compare
// alike.
uint16_t WireTypeAsRead(uint16_t wireType) {
    StunAttributeType type = StunAttributeType::kUnknown;
    StunAttributeTypeCast::TryCast(wireType, &type);
    return static_cast<uint16_t>(type);
}

// Every STUN file of the corpus, as the manifest describes it: each message reads with its type and
// attributes, verifies its FINGERPRINT when it has one and its MESSAGE-INTEGRITY where the manifest gives
// the password; each file that is no STUN message is refused, with the reason logged.
TEST_F(StunInteropCorpusTest, ReadsEveryFileAsTheManifestDescribesIt) {
    const auto corpus = tavrin::test::InteropCorpus("stun");
    const auto rows = ReadManifest(corpus);
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        files += entry.path().extension() == ".bin" ? 1 : 0;
    }
    // Works in both directions: a file without a row and a row without a file both upset the
    // count.
    ASSERT_EQ(rows.size(), files) << "every file has its row";
    size_t verifiedIntegrity = 0;
    size_t refused = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        const Bytes bytes = stun::test::ReadFile((corpus / row.file).string());
        // Made anew for each file, so a warning counts only for the file that caused it.
        stun::test::ExpectedWarnings warnings;
        bool complete = false;
        bool built = false;
        const auto messages = ReadDatagram(bytes, &complete, &built);
        if (!row.isStun) {
            // Bytes that are no STUN message are refused at the first stage, before any message is
            // built.
            EXPECT_FALSE(complete);
            EXPECT_TRUE(messages.empty());
            EXPECT_GE(warnings.Count(), 1u) << "refused without a reason";
            EXPECT_TRUE(warnings.Contains("is unrecognized")) << row.check;
            ++refused;
            continue;
        }
        // Stops the test here, because the lines below read the first message.
        ASSERT_TRUE(complete && built);
        ASSERT_EQ(messages.size(), 1u);
        const auto& message = *messages[0];
        EXPECT_EQ(message.GetHeader()->messageType, row.type);
        // The length field does not count the 20-byte header. For a message that fills its
        // datagram, the sum is the size of the file.
        EXPECT_EQ(message.GetHeader()->messageLength + 20u, bytes.size());
        std::vector<uint16_t> expected;
        for (uint16_t type : row.attributes) {
            expected.push_back(WireTypeAsRead(type));
        }
        std::vector<uint16_t> read;
        for (const auto& attribute : message.GetAttributes()) {
            read.push_back(static_cast<uint16_t>(attribute->GetAttributeType()));
        }
        EXPECT_EQ(read, expected);
        EXPECT_TRUE(message.GetUnknownComprehensionRequiredAttributes().empty());
        // One comparison for two cases: a fingerprint that is present must verify, and without one
        // the call must return false.
        EXPECT_EQ(message.VerifyFingerprint(), message.Contains(StunAttributeType::kFingerprint));
        if (!row.password.empty()) {
            std::string username;
            std::string realm;
            // With a realm and a user name the message uses long-term credentials, whose key is
            // derived from both and the password. Otherwise the password is the key itself.
            const std::string key = message.TryGetRealm(&realm) && message.TryGetUsername(&username)
                                        ? stun::test::StunReference::LongTermKey(username, realm, row.password)
                                        : row.password;
            EXPECT_TRUE(message.VerifyIntegrity(key));
            // A wrong key has to fail, or a check that accepts everything would pass the line
            // above.
            EXPECT_FALSE(message.VerifyIntegrity(key + "x"));
            ++verifiedIntegrity;
        }
        std::shared_ptr<IStunAttribute> errorCode;
        if (message.TryGetAttribute(StunAttributeType::kErrorCode, &errorCode)) {
            EXPECT_EQ(std::dynamic_pointer_cast<StunErrorCodeAttribute>(errorCode)->GetErrorCode(), 401);
        }
    }
    // Fixed totals keep the loop honest: if the manifest's wording changed and no password matched
    // any more, the integrity checks would drop out unnoticed.
    EXPECT_EQ(verifiedIntegrity, 2u);
    EXPECT_EQ(refused, 2u);
}

// Every real message, as one datagram, with a byte or a word too many or too few: each is refused
// under its reason, and the message itself still reads. An error response stripped of its
// ERROR-CODE is refused too.
TEST_F(StunInteropCorpusTest, RefusesEveryMessageWithBytesTooManyOrTooFew) {
    const auto corpus = tavrin::test::InteropCorpus("stun");
    size_t errorResponses = 0;
    for (const auto& row : ReadManifest(corpus)) {
        if (!row.isStun) {
            continue;
        }
        SCOPED_TRACE(row.file);
        const Bytes bytes = stun::test::ReadFile((corpus / row.file).string());
        Bytes longer = bytes;
        longer.push_back(0);
        Bytes wordLonger = bytes;
        // Four zero bytes keep the size a multiple of four, so this datagram cannot be refused for
        // its alignment and has to be caught by its length.
        wordLonger.insert(wordLonger.end(), 4, 0);
        const struct {
            const char* name;
            Bytes datagram;
            const char* reason;
        } cases[] = {
            {"a byte behind", longer, "stun-trailing-bytes"},
            {"a word behind", wordLonger, "stun-trailing-bytes"},
            {"a byte short", Bytes(bytes.begin(), bytes.end() - 1), "stun-truncated"},
            {"a word short", Bytes(bytes.begin(), bytes.end() - 4), "stun-truncated"},
            {"the header alone", Bytes(bytes.begin(), bytes.begin() + 20), "stun-truncated"},
        };
        for (const auto& c : cases) {
            // Cutting a 20-byte message down to its header changes nothing, and the unchanged
            // message would rightly be read.
            if (c.datagram.size() == bytes.size()) {
                continue;  // a header-only message has nothing to cut
            }
            SCOPED_TRACE(c.name);
            stun::test::ExpectedWarnings warnings;
            // The counter keeps what earlier cases added, so only the difference across this one
            // read says anything.
            const uint64_t before = system::InputDropCounter::CountOf(c.reason);
            bool complete = false;
            bool built = false;
            EXPECT_TRUE(ReadDatagram(c.datagram, &complete, &built).empty());
            // Length errors are found at the first stage, before the attributes are looked at.
            EXPECT_FALSE(complete);
            EXPECT_EQ(system::InputDropCounter::CountOf(c.reason) - before, 1u);
            EXPECT_EQ(warnings.Count(), 1u) << "refused with one line";
        }
        bool complete = false;
        bool built = false;
        // The undamaged bytes still read, which shows that the refusals above were due to the
        // changed length.
        ASSERT_EQ(ReadDatagram(bytes, &complete, &built).size(), 1u);
        const auto read = codec_.Read(bytes);
        ASSERT_NE(read, nullptr);
        if (read->GetMessageClass() != StunMessageClass::kErrorResponse) {
            continue;
        }
        ++errorResponses;
        // Built anew from the attributes that were read. FINGERPRINT and MESSAGE-INTEGRITY are
        // left out with ERROR-CODE, since their values were computed over the original bytes and
        // would no longer fit.
        const auto stripped =
            codec_.messageFactory->CreateStunMessage(read->GetMessageClass(), read->GetMessageMethod());
        for (const auto& attribute : read->GetAttributes()) {
            const auto type = attribute->GetAttributeType();
            if (type != StunAttributeType::kErrorCode && type != StunAttributeType::kFingerprint &&
                type != StunAttributeType::kMessageIntegrity) {
                stripped->AddAttribute(attribute);
            }
        }
        stun::test::ExpectedWarnings warnings;
        const uint64_t before = system::InputDropCounter::CountOf("stun-error-without-code");
        // The last argument of Write asks for no FINGERPRINT, so the missing ERROR-CODE remains
        // the only thing to object to.
        EXPECT_TRUE(
            ReadDatagram(codec_.Write(stripped, read->GetHeader()->transactionId, false), &complete, &built).empty());
        // The length is right, so the first stage accepts the message; the missing attribute only
        // shows when the message is built.
        EXPECT_TRUE(complete);
        EXPECT_FALSE(built);
        EXPECT_EQ(system::InputDropCounter::CountOf("stun-error-without-code") - before, 1u);
        EXPECT_TRUE(warnings.Contains("carries no ERROR-CODE"));
    }
    // Without this count, a corpus that had no error response would leave the stripped case
    // untested.
    EXPECT_EQ(errorResponses, 1u) << "coturn's 401";
}

// Gives the header and the attributes in order as one text, so two messages compare in a single
// step and a mismatch prints readably.
std::string PrintedWithoutFingerprint(const StunMessage& message) {
    std::ostringstream printed;
    printed << *message.GetHeader();
    for (const auto& attribute : message.GetAttributes()) {
        if (attribute->GetAttributeType() != StunAttributeType::kFingerprint) {
            printed << ", " << *attribute;
        }
    }
    return printed.str();
}

// What the codec reads it writes back: each message re-written from its attributes reads again the same.
TEST_F(StunInteropCorpusTest, RewritesEveryMessageWithTheSameAttributes) {
    const auto corpus = tavrin::test::InteropCorpus("stun");
    for (const auto& row : ReadManifest(corpus)) {
        if (!row.isStun) {
            continue;
        }
        SCOPED_TRACE(row.file);
        stun::test::ExpectedWarnings warnings;
        const Bytes bytes = stun::test::ReadFile((corpus / row.file).string());
        const auto read = codec_.Read(bytes);
        ASSERT_NE(read, nullptr);
        const auto copy = codec_.messageFactory->CreateStunMessage(read->GetMessageClass(), read->GetMessageMethod());
        for (const auto& attribute : read->GetAttributes()) {
            // FINGERPRINT is left to Write, which computes it for the new bytes. MESSAGE-INTEGRITY
            // is carried over like the other attributes, as no password is set on the copy.
            if (attribute->GetAttributeType() != StunAttributeType::kFingerprint) {
                copy->AddAttribute(attribute);
            }
        }
        // Uses the same transaction id and adds a FINGERPRINT only where the original had one, so
        // that header and size can come out equal.
        const Bytes written =
            codec_.Write(copy, read->GetHeader()->transactionId, read->Contains(StunAttributeType::kFingerprint));
        // Equal sizes mean that no attribute was lost and that the padding takes the same room,
        // even where its bytes differ.
        ASSERT_EQ(written.size(), bytes.size());
        const auto again = codec_.Read(written);
        ASSERT_NE(again, nullptr);
        // The same attributes; FINGERPRINT aside, whose value changes where a sender padded with other
        // bytes than zeros.
        EXPECT_EQ(PrintedWithoutFingerprint(*again), PrintedWithoutFingerprint(*read));
        // Compared with the first reading and not with true, because a message without a
        // FINGERPRINT gives false both times.
        EXPECT_EQ(again->VerifyFingerprint(), read->VerifyFingerprint());
    }
}

}  // namespace
}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
