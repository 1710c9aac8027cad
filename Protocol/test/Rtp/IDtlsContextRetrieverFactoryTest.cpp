// The retriever chosen for media sections by their protocols and a=crypto lines, the checks logged
// for sections that disagree, and the retriever of unprotected media.
#include "Protocol/Rtp/IDtlsContextRetrieverFactory.h"

#include "Common/Crypto/Base64Codec.h"
#include "Common/Logging/LogLevel.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/ThreadingTestServices.h"
#include "Protocol/Crypto/SrtpProtectionProfile.h"
#include "Protocol/Rtp/DtlsContextRetrieverFromManagers.h"
#include "Protocol/Rtp/DtlsContextRetrieverFromSdp.h"
#include "ProtocolTest/FakeDtlsContextManager.h"
#include "ProtocolTest/SdpCodecTestSupport.h"
#include "Rtp/NullDtlsContextRetriever.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using protocol::crypto::CryptoType;
using protocol::crypto::IDtlsContextRetriever;
using protocol::crypto::ProtectionProfileAndCryptoKey;
using protocol::crypto::SrtpProtectionProfile;

// Picks the factory's own lines out of the log by the source path they contain. It has no file
// extension; where the exact file matters, the test adds .cpp and a colon.
constexpr const char* kSourcePath = "Protocol/src/Rtp/IDtlsContextRetrieverFactory";
// The session part that each SDP text starts with; Read appends the media sections to it.
constexpr const char* kSession = "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n";

// The inline key of RFC 4568 section 6.1's a=crypto example.
constexpr const char* kRfcKey = "PS1uQCVeeCFCanVmcjkpPywjNWhcYD0mXXtxaVBR";
// Its 30 bytes, decoded by `openssl base64 -d`.
const std::vector<uint8_t> kRfcKeyBytes = {0x3d, 0x2d, 0x6e, 0x40, 0x25, 0x5e, 0x78, 0x21, 0x42, 0x6a,
                                           0x75, 0x66, 0x72, 0x39, 0x29, 0x3f, 0x2c, 0x23, 0x35, 0x68,
                                           0x5c, 0x60, 0x3d, 0x26, 0x5d, 0x7b, 0x71, 0x69, 0x50, 0x51};
// The bytes 0x40 to 0x5d, encoded by `openssl base64`.
constexpr const char* kSecondKey = "QEFCQ0RFRkdISUpLTE1OT1BRUlNUVVZXWFlaW1xd";

// 30 bytes are what the AES_CM_128 suites need: a 16-byte master key followed by a 14-byte salt.
std::vector<uint8_t> SecondKeyBytes() {
    std::vector<uint8_t> bytes(30);
    std::iota(bytes.begin(), bytes.end(), uint8_t{0x40});
    return bytes;
}

// One m= section: its protocol and its a=crypto lines (suite and key parameters).
struct Section {
    std::string protocol;
    std::vector<std::string> cryptoLines;
};

// No a=crypto line: if the section is protected, its keys have to come from the DTLS contexts.
Section Plain(const std::string& protocol) {
    return {protocol, {}};
}

// Adds the optional parts that RFC 4568 allows behind the key: a lifetime of 2^20 packets and the
// key identifier 1, sent in 4 bytes. The key must be read correctly with them present.
Section WithKey(const std::string& protocol, const std::string& suite, const std::string& key) {
    return {protocol, {suite + " inline:" + key + "|2^20|1:4"}};
}

// What a retriever is, as a test expects it.
struct Expected {
    // Only kFromSdp uses profile and keyAndSalt; the other two kinds leave them empty.
    enum class Kind { kNull, kFromManagers, kFromSdp };
    Kind kind;
    std::shared_ptr<const SrtpProtectionProfile> profile;
    std::vector<uint8_t> keyAndSalt;
};

const Expected kNull{Expected::Kind::kNull, nullptr, {}};
const Expected kFromManagers{Expected::Kind::kFromManagers, nullptr, {}};

// keyAndSalt holds the 16 key bytes and then the salt, in the order of the decoded inline key.
Expected FromSdp(std::shared_ptr<const SrtpProtectionProfile> profile, std::vector<uint8_t> keyAndSalt) {
    return {Expected::Kind::kFromSdp, std::move(profile), std::move(keyAndSalt)};
}

class IDtlsContextRetrieverFactoryTest : public ::testing::Test {
protected:
    // Writes the sections as SDP text and parses it with the real codec, so the factory gets media
    // objects as they come from parsing. If parsing fails, the expectation reports the text and
    // the list is empty; callers that index into the result check its size first.
    std::vector<std::shared_ptr<sdp::SdpMedia>> Read(const std::vector<Section>& sections) {
        std::string text = kSession;
        for (const Section& section : sections) {
            text += "m=audio 9 " + section.protocol + " 0\r\nc=IN IP4 0.0.0.0\r\na=rtpmap:0 PCMU/8000\r\n";
            // The tags start again at 1 in each section, as they need to be unique only within
            // one.
            int tag = 1;
            for (const std::string& line : section.cryptoLines) {
                text += "a=crypto:" + std::to_string(tag++) + " " + line + "\r\n";
            }
        }
        sdp_ = codec_.Read(text);
        EXPECT_NE(sdp_, nullptr) << text;
        if (sdp_ == nullptr) {
            return {};
        }
        EXPECT_EQ(sdp_->GetSdpMedias().size(), sections.size());
        return sdp_->GetSdpMedias();
    }

    // Checks the retriever against the expectation; a retriever over the DTLS contexts must read
    // this test's manager.
    void ExpectRetriever(const std::shared_ptr<IDtlsContextRetriever>& retriever, const Expected& expected) {
        // A failed ASSERT leaves only this helper. The calling test carries on with its next
        // check.
        ASSERT_NE(retriever, nullptr);
        switch (expected.kind) {
            case Expected::Kind::kNull:
                // The retriever kinds are told apart by their concrete type, and IsEnabled must
                // agree with it: false for the null retriever, true for the other two.
                EXPECT_NE(std::dynamic_pointer_cast<NullDtlsContextRetriever>(retriever), nullptr) << *retriever;
                EXPECT_FALSE(retriever->IsEnabled());
                return;
            case Expected::Kind::kFromManagers: {
                ASSERT_NE(std::dynamic_pointer_cast<DtlsContextRetrieverFromManagers>(retriever), nullptr)
                    << *retriever;
                EXPECT_TRUE(retriever->IsEnabled());
                // The type alone would not show which manager is read. The fake counts the
                // questions put to it, so a rise of exactly one proves that the retriever asks
                // this manager. The fake offers no keys here, hence the false.
                const int before = manager_->contextQuestions;
                std::vector<ProtectionProfileAndCryptoKey> candidates;
                EXPECT_FALSE(retriever->TryGetProtectionProfilesAndCryptoKeys(CryptoType::Local, &candidates));
                EXPECT_EQ(manager_->contextQuestions, before + 1);
                return;
            }
            case Expected::Kind::kFromSdp: {
                ASSERT_NE(std::dynamic_pointer_cast<DtlsContextRetrieverFromSdp>(retriever), nullptr) << *retriever;
                EXPECT_TRUE(retriever->IsEnabled());
                std::vector<ProtectionProfileAndCryptoKey> candidates;
                // The key from the SDP is asked for as the Remote one, and a single a=crypto line
                // must give a single candidate.
                ASSERT_TRUE(retriever->TryGetProtectionProfilesAndCryptoKeys(CryptoType::Remote, &candidates));
                ASSERT_EQ(candidates.size(), 1u);
                // Compares shared pointers, so the retriever has to hold the shared profile
                // constant itself and not an equal copy.
                EXPECT_EQ(candidates[0].protectionProfile, expected.profile) << *candidates[0].protectionProfile;
                std::vector<uint8_t> keyAndSalt =
                    tavrin::crypto::test::BytesOf(candidates[0].cryptoKey->GetMasterKey());
                const std::vector<uint8_t> salt =
                    tavrin::crypto::test::BytesOf(candidates[0].cryptoKey->GetMasterSalt());
                // Checked before the salt is appended. With 16 bytes of key, the comparison of all
                // 30 below also fixes the salt at 14, so a split in the wrong place cannot pass.
                EXPECT_EQ(keyAndSalt.size(), 16u);
                keyAndSalt.insert(keyAndSalt.end(), salt.begin(), salt.end());
                EXPECT_EQ(keyAndSalt, expected.keyAndSalt);
                return;
            }
        }
    }

    sdp::test::SdpCodecTestSupport codec_;
    std::shared_ptr<sdp::Sdp> sdp_;
    tavrin::test::ThreadingTestServices threading_;
    // Shared by all retrievers of one test, which is why ExpectRetriever compares the question
    // count before and after instead of expecting a fixed number.
    const std::shared_ptr<protocol::test::FakeDtlsContextManager> manager_ =
        std::make_shared<protocol::test::FakeDtlsContextManager>(threading_.futureFactory);
    const IDtlsContextRetrieverFactory factory_{
        std::make_shared<tavrin::crypto::Base64Codec>(std::make_shared<const memory::BufferFactory>())};
};

// Runs ten protocols with and without an a=crypto line. The protocol decides first: an unprotected
// one gives the null retriever even if a key is offered. For a protected one, the key line decides
// between the SDP and the DTLS contexts.
TEST_F(IDtlsContextRetrieverFactoryTest, OneSectionIsProtectedByItsProtocolAndKeyedByItsCryptoLine) {
    struct Protocol {
        const char* text;
        sdp::SdpMediaLineProtocolType type;
        bool protectedMedia;
    };
    // The type column checks the parsing, so a protocol name that is misread fails there and not
    // as a wrong retriever. A protocol read as kUnknown counts as unprotected.
    const std::vector<Protocol> protocols = {
        {"udp", sdp::SdpMediaLineProtocolType::kUdp, false},
        {"RTP/AVP", sdp::SdpMediaLineProtocolType::kRtpAvp, false},
        {"RTP/SAVP", sdp::SdpMediaLineProtocolType::kRtpSavp, true},
        {"RTP/AVPF", sdp::SdpMediaLineProtocolType::kRtpAvpf, false},
        {"RTP/SAVPF", sdp::SdpMediaLineProtocolType::kRtpSavpf, true},
        {"UDP/TLS/RTP/SAVP", sdp::SdpMediaLineProtocolType::kUdpTlsRtpSavp, true},
        {"UDP/TLS/RTP/SAVPF", sdp::SdpMediaLineProtocolType::kUdpTlsRtpSavpf, true},
        {"DCCP/TLS/RTP/SAVP", sdp::SdpMediaLineProtocolType::kDccpTlsRtpSavp, true},
        {"DCCP/TLS/RTP/SAVPF", sdp::SdpMediaLineProtocolType::kDccpTlsRtpSavpf, true},
        {"TCP/MRCPv2", sdp::SdpMediaLineProtocolType::kUnknown, false},
    };
    // Lifts the throttle on warnings, so that one repeated within the loop would still reach the
    // log.
    tavrin::test::UnthrottledWarnings unthrottled;
    tavrin::test::CapturingLogSink log;
    for (const Protocol& protocol : protocols) {
        for (const bool withCrypto : {false, true}) {
            SCOPED_TRACE(std::string(protocol.text) + (withCrypto ? " with a=crypto" : " without a=crypto"));
            const Section section =
                withCrypto ? WithKey(protocol.text, "AES_CM_128_HMAC_SHA1_32", kRfcKey) : Plain(protocol.text);
            const auto medias = Read({section});
            ASSERT_EQ(medias.size(), 1u);
            ASSERT_EQ(medias[0]->GetMediaLineValue()->GetProtocol().GetValue(), protocol.type);
            // For example, RTP/AVP with a key gives kNull, RTP/SAVP with a key the SDP retriever,
            // and RTP/SAVP without one the DTLS contexts.
            const Expected expected = !protocol.protectedMedia ? kNull
                                      : withCrypto ? FromSdp(protocol::crypto::kSrtpAes128CmSha1_32, kRfcKeyBytes)
                                                   : kFromManagers;
            ExpectRetriever(factory_.CreateDtlsContextRetriever(manager_, medias[0]), expected);
            // The several-section form agrees for one section.
            ExpectRetriever(factory_.CreateDtlsContextRetriever(manager_, medias), expected);
        }
    }
    // A single section has no other to disagree with, so the factory must stay silent. Lines from
    // other sources are let through.
    for (const auto& line : log.Lines()) {
        EXPECT_EQ(line.message.find(kSourcePath), std::string::npos) << line.message;
    }
}

TEST_F(IDtlsContextRetrieverFactoryTest, EachCallMakesANewRetriever) {
    const auto medias = Read({WithKey("RTP/SAVPF", "AES_CM_128_HMAC_SHA1_80", kRfcKey), Plain("RTP/AVP")});
    ASSERT_EQ(medias.size(), 2u);
    for (const auto& media : medias) {
        // Both results live until the end of the full expression, so the second cannot be given
        // the freed address of the first and look equal by chance.
        EXPECT_NE(factory_.CreateDtlsContextRetriever(manager_, media),
                  factory_.CreateDtlsContextRetriever(manager_, media));
    }
}

// The factory walks the sections in order and compares each one's protection with that of the
// section before. A disagreement is logged and the walk goes on; the last protocol decides whether
// media is protected at all. Only then do the a=crypto lines matter, and the last one found wins.
TEST_F(IDtlsContextRetrieverFactoryTest, SeveralSectionsFollowTheLastProtocolAndTheLastCryptoLine) {
    // count is the section's index from zero, so 1 means the second section. enabled is that
    // section's protection and previous the one before it, both printed as 0 or 1.
    const auto mismatch = [](int count, int enabled, int previous) {
        return "The count [" + std::to_string(count) + "] should be zero or the newEncryptionEnabled [" +
               std::to_string(enabled) + "] should equal the encryptionEnabled [" + std::to_string(previous) + "].";
    };
    // Logged when the first key turns up after at least one section without any: both zeros say
    // that neither a key nor a suite was set so far. A key in the first section has count 0 and
    // passes the check.
    const auto keyAfterNone = [](int count) {
        return "The count [" + std::to_string(count) +
               "] should be zero or the initialization state of keyAndSalt [0] and cryptoSuite [0]should be true.";
    };
    const auto sha80 = protocol::crypto::kSrtpAes128CmSha1_80;
    const auto sha32 = protocol::crypto::kSrtpAes128CmSha1_32;
    struct Case {
        const char* name;
        std::vector<Section> sections;
        Expected expected;
        std::vector<std::string> warnings;
    };
    // In the three-section walk, protection goes 1, 0, 1: section 1 logs new 0 against old 1,
    // section 2 logs new 1 against old 0, and the protected last section gives the DTLS contexts.
    // Where only the third section has a key, the second stays silent, and one warning with count
    // 2 comes at the third. In the last case the final section has two a=crypto lines, which would
    // throw if they were read; the null retriever shows that they are not.
    const std::vector<Case> cases = {
        {"no section", {}, kNull, {"Trying to create dtls context retriever with no SDPs"}},
        {"protected then unprotected", {Plain("RTP/SAVPF"), Plain("RTP/AVPF")}, kNull, {mismatch(1, 0, 1)}},
        {"unprotected then protected", {Plain("RTP/AVPF"), Plain("RTP/SAVPF")}, kFromManagers, {mismatch(1, 1, 0)}},
        {"the walk goes on after a mismatch",
         {Plain("RTP/SAVPF"), Plain("RTP/AVPF"), Plain("UDP/TLS/RTP/SAVPF")},
         kFromManagers,
         {mismatch(1, 0, 1), mismatch(2, 1, 0)}},
        {"protected, no a=crypto", {Plain("UDP/TLS/RTP/SAVPF"), Plain("UDP/TLS/RTP/SAVPF")}, kFromManagers, {}},
        {"only the second has a=crypto",
         {Plain("RTP/SAVPF"), WithKey("RTP/SAVPF", "AES_CM_128_HMAC_SHA1_32", kSecondKey)},
         FromSdp(sha32, SecondKeyBytes()),
         {keyAfterNone(1)}},
        {"only the third has a=crypto",
         {Plain("RTP/SAVPF"), Plain("RTP/SAVPF"), WithKey("RTP/SAVPF", "AES_CM_128_HMAC_SHA1_80", kRfcKey)},
         FromSdp(sha80, kRfcKeyBytes),
         {keyAfterNone(2)}},
        {"both have a=crypto: the second wins",
         {WithKey("RTP/SAVPF", "AES_CM_128_HMAC_SHA1_80", kRfcKey),
          WithKey("RTP/SAVPF", "AES_CM_128_HMAC_SHA1_32", kSecondKey)},
         FromSdp(sha32, SecondKeyBytes()),
         {}},
        {"a later section without a=crypto changes nothing",
         {WithKey("RTP/SAVPF", "AES_CM_128_HMAC_SHA1_80", kRfcKey), Plain("RTP/SAVPF")},
         FromSdp(sha80, kRfcKeyBytes),
         {}},
        {"the a=crypto line of an unprotected first section still counts",
         {WithKey("RTP/AVPF", "AES_CM_128_HMAC_SHA1_80", kRfcKey), Plain("RTP/SAVPF")},
         FromSdp(sha80, kRfcKeyBytes),
         {mismatch(1, 1, 0)}},
        {"unprotected last section: a=crypto is not looked at",
         {WithKey("RTP/SAVPF", "AES_CM_128_HMAC_SHA1_80", kRfcKey),
          {"RTP/AVPF",
           {"AES_CM_128_HMAC_SHA1_80 inline:" + std::string(kRfcKey),
            "AES_CM_128_HMAC_SHA1_32 inline:" + std::string(kSecondKey)}}},
         kNull,
         {mismatch(1, 0, 1)}},
    };
    tavrin::test::UnthrottledWarnings unthrottled;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto medias = Read(c.sections);
        // Created after the SDP is read and anew for each case, so neither the parser's lines nor
        // an earlier case's warnings are counted.
        tavrin::test::CapturingLogSink log;
        tavrin::test::ExpectedDebugAssertions expectedAssertions;
        ExpectRetriever(factory_.CreateDtlsContextRetriever(manager_, medias), c.expected);
        // Each failed check raises one debug assertion and writes one warning, so both are held
        // against the same list.
        EXPECT_EQ(expectedAssertions.Count(), c.warnings.size());
        std::vector<std::string> written;
        for (const auto& line : log.Lines()) {
            if (line.message.find(kSourcePath) != std::string::npos) {
                EXPECT_EQ(line.level, static_cast<int>(logging::LogLevel::Warn)) << line.message;
                written.push_back(line.message);
            }
        }
        // The sizes must match before the loop below, which uses one index for both lists; the
        // order of the warnings counts too.
        ASSERT_EQ(written.size(), c.warnings.size());
        for (size_t i = 0; i < written.size(); ++i) {
            EXPECT_NE(written[i].find(std::string(kSourcePath) + ".cpp:"), std::string::npos) << written[i];
            EXPECT_NE(written[i].find(": " + c.warnings[i]), std::string::npos) << written[i];
            // The text must reach the end of the line. The 2 stands for the colon and space: the
            // 52 characters of the "no SDPs" text need exactly 54 from the match to the end.
            EXPECT_EQ(written[i].size() - written[i].find(": " + c.warnings[i]), c.warnings[i].size() + 2)
                << "the check text ends the line: " << written[i];
        }
    }
}

TEST_F(IDtlsContextRetrieverFactoryTest, CallersOfTheConnectionInterfaceReachBothForms) {
    // The calls go through the base class of the rtcp namespace, so both the list form and the
    // single-section form must be reachable from there with the same behaviour.
    const rtcp::IDtlsContextRetrieverFactory& connectionFactory = factory_;
    const auto medias = Read({Plain("RTP/AVP"), WithKey("RTP/SAVPF", "AES_CM_128_HMAC_SHA1_80", kRfcKey)});
    ASSERT_EQ(medias.size(), 2u);
    tavrin::test::UnthrottledWarnings unthrottled;
    tavrin::test::ExpectedDebugAssertions expectedAssertions;
    // Section 1 is protected after an unprotected section 0 and brings the first key, so both
    // checks fail with count 1, while the last section still decides the result.
    ExpectRetriever(connectionFactory.CreateDtlsContextRetriever(manager_, medias),
                    FromSdp(protocol::crypto::kSrtpAes128CmSha1_80, kRfcKeyBytes));
    // The protection mismatch and the key after a section without one.
    EXPECT_EQ(expectedAssertions.Count(), 2u);
    ExpectRetriever(connectionFactory.CreateDtlsContextRetriever(manager_, medias[0]), kNull);
}

// A bad a=crypto line is not skipped in favour of the DTLS contexts: the exception reaches the
// caller and no retriever is returned.
TEST_F(IDtlsContextRetrieverFactoryTest, ACryptoLineThatCannotBeUsedLeavesAsAnException) {
    struct Case {
        const char* name;
        std::vector<Section> sections;
        const char* message;
    };
    // The second case puts the two lines in an unprotected first section. They are still read,
    // because the last section is protected. In the third, 40 base64 characters with one padding
    // sign decode to 30 - 1 = 29 bytes, one short of key and salt.
    const std::vector<Case> cases = {
        {"two a=crypto lines",
         {{"UDP/TLS/RTP/SAVPF",
           {"AES_CM_128_HMAC_SHA1_80 inline:" + std::string(kRfcKey),
            "AES_CM_128_HMAC_SHA1_32 inline:" + std::string(kSecondKey)}}},
         "There should be only one crypto attribute, but we found [2]"},
        {"two a=crypto lines in an earlier section",
         {{"RTP/AVPF",
           {"AES_CM_128_HMAC_SHA1_80 inline:" + std::string(kRfcKey),
            "AES_CM_128_HMAC_SHA1_32 inline:" + std::string(kSecondKey)}},
          Plain("RTP/SAVPF")},
         "There should be only one crypto attribute, but we found [2]"},
        {"a key of 29 bytes",
         {WithKey("RTP/SAVPF", "AES_CM_128_HMAC_SHA1_80", "PS1uQCVeeCFCanVmcjkpPywjNWhcYD0mXXtxaVA=")},
         "must decode to [30] bytes, not [29]"},
    };
    tavrin::test::UnthrottledWarnings unthrottled;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto medias = Read(c.sections);
        // The count is not compared here; only the text of the exception is.
        tavrin::test::ExpectedDebugAssertions expectedAssertions;
        try {
            // The result is dropped on purpose. Reaching the next line means that nothing was
            // thrown, which fails the case.
            factory_.CreateDtlsContextRetriever(manager_, medias);
            ADD_FAILURE() << "no exception";
        } catch (const system::TavrinException& exception) {
            EXPECT_NE(std::string(exception.what()).find(c.message), std::string::npos) << exception.what();
        }
    }
}

// The null retriever answers only whether it is enabled and how it prints. Asking it for keys is
// an error of the caller, so callers have to look at IsEnabled first.
TEST(NullDtlsContextRetrieverTest, IsDisabledAndRefusesEveryKeyOperation) {
    NullDtlsContextRetriever retriever;
    EXPECT_FALSE(retriever.IsEnabled());
    std::ostringstream printed;
    retriever.Print(&printed);
    EXPECT_EQ(printed.str(), "NullDtlsContextRetriever[]");

    // Runs one operation and requires both signs of failure: a TavrinException that names the
    // retriever's source file and the message, and an error line in the log with the same message.
    const auto expectFailure = [](const std::function<void()>& operation, const std::string& message) {
        // A new sink for each call, so the line of an earlier operation cannot satisfy a later
        // one.
        tavrin::test::CapturingLogSink log;
        try {
            operation();
            ADD_FAILURE() << "no exception: " << message;
        } catch (const system::TavrinException& exception) {
            const std::string what = exception.what();
            EXPECT_NE(what.find("Protocol/src/Rtp/NullDtlsContextRetriever.cpp:"), std::string::npos) << what;
            EXPECT_NE(what.find(message), std::string::npos) << what;
        }
        bool logged = false;
        for (const auto& line : log.Lines()) {
            // Level and message must meet in the same line; a warning with this text would not do.
            logged |= line.level == static_cast<int>(logging::LogLevel::Error) &&
                      line.message.find(message) != std::string::npos;
        }
        EXPECT_TRUE(logged) << message;
    };
    ProtectionProfileAndCryptoKey candidate;
    std::vector<ProtectionProfileAndCryptoKey> candidates;
    expectFailure([&] { retriever.TryGetProtectionProfilesAndCryptoKeys(CryptoType::Local, &candidates); },
                  "NullDtlsContextRetriever::TryGetProtectionProfilesAndCryptoKeys() should never be called");
    expectFailure([&] { retriever.TryGetVerifiedProtectionProfileAndCryptoKey(CryptoType::Remote, &candidate); },
                  "NullDtlsContextRetriever::TryGetVerifiedProtectionProfileAndCryptoKey() should never be called");
    expectFailure([&] { retriever.SetVerifiedProtectionProfileAndCryptoKey(CryptoType::Local, candidate); },
                  "NullDtlsContextRetriever::SetVerifiedProtectionProfileAndCryptoKey() should never be called");
    // The operation threw before it wrote to its output, so the caller's list is unchanged.
    EXPECT_TRUE(candidates.empty());
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
