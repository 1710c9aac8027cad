/*
 * Checks the path of a digest token from text to typed fields: the decoder classifies the text and
 * returns JSON claims, and ParsedToken turns a decoded result into optional fields, including a
 * required tag with a type and a value. Tokens come from a Python script, from the test backend's
 * authority or from literals, so the decoder is measured against encoders other than itself.
 * Failures fall into three kinds that must stay distinct: no digest token, a bad token reported as
 * a result, and malformed content that throws. Captured logs and exception messages are searched
 * to make sure token contents don't leak into them.
 */
#include "DigestToken/DigestTokenDecoder.h"
#include "DigestToken/ParsedToken.h"
#include "DigestToken/ParsedTokenRequiredTag.h"

#include "Common/Crypto/Base64Codec.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/LoggingVerbosityHelper.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Network/Json/ParseErrorException.h"
#include "Common/System/TavrinException.h"

#include "CommonTest/CapturingLogSink.h"
#include "DigestTokenAuthority.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/optional/optional_io.hpp>

namespace tavrin {
namespace sdk {
namespace digesttoken {
namespace {

// Tokens minted by Python's own base64 and json modules, one per outer object of the array given.
std::vector<std::string> MintWithPython(const std::string& outerObjects) {
    // The process id keeps test processes that run at the same time from overwriting each other's
    // input.
    const std::string input = testing::TempDir() + "digest_token_outer_" + std::to_string(getpid()) + ".json";
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the script reads it.
    std::ofstream(input) << outerObjects;
    std::vector<std::string> tokens;
    // The script is named by a relative path, so the tests must run from the directory that holds
    // it.
    FILE* pipe = popen(("python3 mint_digest_tokens.py < " + input).c_str(), "r");
    if (pipe == nullptr) {
        // FAIL can't be used in a function that returns a value, so the failure is recorded and an
        // empty list returned. Callers assert the number of tokens before indexing, which stops
        // them here.
        ADD_FAILURE() << "python3 did not start";
        return tokens;
    }
    std::string line;
    // The character is held in an int so that EOF stays distinct from every byte value. A token is
    // stored when its newline arrives, so text after the last newline would not be returned.
    for (int c = std::fgetc(pipe); c != EOF; c = std::fgetc(pipe)) {
        if (c == '\n') {
            tokens.push_back(line);
            line.clear();
        } else {
            line.push_back(static_cast<char>(c));
        }
    }
    // pclose waits for the script and gives its exit status, so a script that fails after printing
    // some tokens still fails the test.
    EXPECT_EQ(pclose(pipe), 0);
    std::remove(input.c_str());
    return tokens;
}

class DigestTokenDecoderTest : public ::testing::Test {
protected:
    // The expectation only records a failure and carries on; a result other than kDecoded then
    // makes FromDigestTokenDecodeResult throw, which ends the calling test.
    ParsedToken Parse(const std::string& token) const {
        const auto result = decoder_.Decode(token);
        EXPECT_EQ(result.result, DigestTokenDecodeResult::kDecoded);
        return ParsedToken::FromDigestTokenDecodeResult(result);
    }

    const DigestTokenDecoder decoder_{
        std::make_shared<crypto::Base64Codec>(std::make_shared<const memory::BufferFactory>()),
        std::make_shared<logging::Logger>("DigestToken", boost::none, false)};
};

// Verbosity travels with the stream rather than as an argument to Print, so it has to be set on
// the stream before printing.
std::string Printed(const system::IPrintable& printable, bool verbose = false) {
    std::ostringstream stream;
    if (verbose) {
        stream << logging::LoggingVerbosityHelper::Verbose;
    }
    printable.Print(&stream);
    return stream.str();
}

TEST_F(DigestTokenDecoderTest, TextsWithoutThePrefixAreNoDigestTokensAndStayOutOfTheLog) {
    // The sink has to exist before the first Decode call, or the lines checked below would not be
    // captured.
    tavrin::test::CapturingLogSink log;
    // The prefix must match exactly at the very start: other letter case, a leading space and a
    // text shorter than the prefix are all turned down. This is an ordinary result rather than an
    // exception.
    for (const std::string text : {"", "DIGES", "digest:eyJ9", "Digest:eyJ9", " DIGEST:eyJ9", "opaque-secret-token"}) {
        const auto result = decoder_.Decode(text);
        EXPECT_EQ(result.result, DigestTokenDecodeResult::kNotADigestToken) << text;
        EXPECT_FALSE(result.claims) << text;
    }
    EXPECT_TRUE(log.Contains("Attempting to parse [***] that is not a digest token"));
    EXPECT_FALSE(log.Contains("opaque-secret-token"));
}

TEST_F(DigestTokenDecoderTest, EveryClaimOfAPythonMintedTokenIsRead) {
    const auto tokens = MintWithPython(R"([{
        "applicationId": "example-app", "digest": "c2lnbmF0dXJl", "extra": [1, 2],
        "token": {"type": "stream", "sessionId": "session-1", "uri": "https://example.com/backend",
                  "expires": 1609459170123, "capabilities": ["streaming", "archive"],
                  "requiredTag": "roomAlias:lobby:east", "applyTags": [], "other": {"a": 1}}}])");
    ASSERT_EQ(tokens.size(), 1u);
    const ParsedToken token = Parse(tokens[0]);
    EXPECT_EQ(token.applicationId, "example-app");
    EXPECT_EQ(token.type, std::string("stream"));
    EXPECT_EQ(token.sessionId, std::string("session-1"));
    ASSERT_TRUE(token.uri);
    EXPECT_EQ(token.uri->GetText(), "https://example.com/backend");
    ASSERT_TRUE(token.expires);
    // The expires claim counts milliseconds since 1970 in UTC. 1609459200000 is the start of 2021,
    // and 1609459170123 lies 29.877 seconds before it, hence 23:59:30.123 on the last day of 2020.
    EXPECT_EQ(*token.expires, boost::posix_time::ptime(
                                  boost::gregorian::date(2020, 12, 31),
                                  boost::posix_time::time_duration(23, 59, 30) + boost::posix_time::milliseconds(123)));
    EXPECT_TRUE(token.capabilities == (std::vector<std::string>{"streaming", "archive"}));
    // An empty array gives a present but empty list, unlike a missing or mistyped claim, which
    // leaves the optional unset.
    EXPECT_TRUE(token.applyTags == std::vector<std::string>{});
    ASSERT_TRUE(token.requiredTag);
    EXPECT_EQ(token.requiredTag->GetType(), TokenRequiredTagType::RoomAlias);
    // Only the first colon separates type from value, so "roomAlias:lobby:east" keeps "lobby:east"
    // whole.
    EXPECT_EQ(token.requiredTag->GetValue(), "lobby:east");
    // The claims keep their other members, and the application id is appended last.
    ASSERT_TRUE(token.claims.HasMember("other"));
    EXPECT_STREQ((token.claims.MemberEnd() - 1)->name.GetString(), "applicationId");

    EXPECT_EQ(Printed(token),
              "ParsedToken[applicationId=example-app,type=stream,sessionId=session-1,"
              "requiredTag=ParsedTokenRequiredTag[tagType=roomAlias, tagValue=lobby:east],"
              "expires=2020-12-31T23:59:30.123000Z,capabilities=streaming, archive,applyTags=]");
    const std::string verbose = Printed(token, true);
    EXPECT_NE(verbose.find(",JSON={\"type\":\"stream\""), std::string::npos) << verbose;
    // find gives the first occurrence, so a URI printed among the ordinary fields would be found
    // before the JSON part and fail the comparison.
    EXPECT_GT(verbose.find("https://example.com"), verbose.find(",JSON=")) << "the URI is printed only inside the JSON";
}

// A claim of the wrong type counts as absent instead of spoiling the token. One bad element drops
// a whole list: ["streaming", 5] gives no capabilities at all, not just "streaming". The outer
// digest must be present, but the number 7 is accepted.
TEST_F(DigestTokenDecoderTest, ClaimsOfAnotherTypeAreLeftOutWithoutError) {
    // Each outer object: claims whose typed fields all come out empty, or as noted.
    const auto tokens = MintWithPython(R"([
        {"digest": 7, "token": {}, "applicationId": "app"},
        {"applicationId": "app", "digest": "d", "token": {"capabilities": ["streaming", 5], "expires": "0",
                                                           "type": 1, "uri": 2, "applyTags": "tag",
                                                           "requiredTag": ["roomId:1"]}},
        {"applicationId": "app", "digest": "d", "token": {"expires": 1e300}},
        {"applicationId": "app", "digest": "d", "token": {"expires": -9223372036854775808}},
        {"applicationId": "app", "digest": "d", "token": {"applicationId": "own", "expires": 0}},
        {"applicationId": "app", "digest": "d", "token": {"applicationId": 5}}])");
    ASSERT_EQ(tokens.size(), 6u);
    // The first four tokens leave every typed field unset. Two of them carry numeric expiry values
    // far outside any usable date, 1e300 and the smallest 64-bit integer, which must be dropped
    // rather than converted.
    for (size_t i = 0; i < 4; ++i) {
        const ParsedToken token = Parse(tokens[i]);
        EXPECT_EQ(token.applicationId, "app");
        EXPECT_FALSE(token.type || token.sessionId || token.uri || token.expires || token.capabilities ||
                     token.applyTags || token.requiredTag)
            << Printed(token, true);
    }
    // The claims' own id is found first; the layer's is appended after it.
    const ParsedToken own = Parse(tokens[4]);
    EXPECT_EQ(own.applicationId, "own");
    // Zero is a real expiry, the start of 1970, and must not be mistaken for a missing claim.
    EXPECT_EQ(own.expires, boost::posix_time::ptime(boost::gregorian::date(1970, 1, 1)));
    // Three members: the claims' own applicationId, expires, and the outer applicationId appended
    // under the same name.
    EXPECT_EQ(own.claims.MemberCount(), 3u);
    // An own id that is no text gives way to the outer layer's: a decoded token always parses.
    EXPECT_EQ(Parse(tokens[5]).applicationId, "app");
}

TEST_F(DigestTokenDecoderTest, AMissingMemberIsABadTokenLoggedWithTheSecretsMasked) {
    tavrin::test::CapturingLogSink log;
    const auto tokens = MintWithPython(R"([
        {},
        {"digest": "secret-digest", "token": {"type": "secret-claims"}},
        {"applicationId": "app", "token": {"type": "secret-claims"}},
        {"applicationId": "app", "digest": "secret-digest"}])");
    ASSERT_EQ(tokens.size(), 4u);
    // The expected field for each token in turn. The empty object lacks all three, yet
    // applicationId is the one reported, so it is checked first.
    const char* missing[] = {"applicationId", "applicationId", "digest", "token"};
    for (size_t i = 0; i < tokens.size(); ++i) {
        const auto result = decoder_.Decode(tokens[i]);
        EXPECT_EQ(result.result, DigestTokenDecodeResult::kBadToken) << i;
        EXPECT_FALSE(result.claims);
        EXPECT_TRUE(log.Contains(std::string("] does not contain expected string field [") + missing[i] + "]")) << i;
    }
    // The log shows the outer object with the value of token replaced as a whole, even though that
    // value is an object and not a string.
    EXPECT_TRUE(log.Contains("Digest token [{\"applicationId\":\"app\",\"token\":\"***\"}] does not contain"));
    EXPECT_FALSE(log.Contains("secret"));
}

// Unlike a missing member, which gives kBadToken, a layer that can't be read as the expected JSON
// throws. Several inputs contain the word "secret", so a message quoting the decoded text would be
// caught below.
TEST_F(DigestTokenDecoderTest, MalformedLayersThrowWithoutTheTokenInTheMessage) {
    const auto tokens = MintWithPython(R"([
        [1, 2],
        "text",
        {"applicationId": "app", "digest": "d", "token": 5},
        {"applicationId": 5, "digest": "d", "token": "{}"},
        {"applicationId": "app", "digest": "d", "token": "{\"secret\": "},
        {"applicationId": "app", "digest": "d", "token": "[\"secret\"]"}])");
    ASSERT_EQ(tokens.size(), 6u);
    std::vector<std::string> malformed = tokens;
    // Not JSON at all, and nothing after the prefix.
    malformed.push_back("DIGEST:bm90IGpzb24gc2VjcmV0");
    // With the complete prefix the text counts as a digest token, so an empty payload is malformed
    // rather than kNotADigestToken.
    malformed.push_back("DIGEST:");
    for (const auto& token : malformed) {
        try {
            decoder_.Decode(token);
            ADD_FAILURE() << "no exception for " << token;
        } catch (const network::json::ParseErrorException& e) {
            EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos) << e.what();
        }
    }
    // Base64 that the codec refuses fails its own check.
    EXPECT_THROW(decoder_.Decode("DIGEST:e30=e30="), system::TavrinException);
    EXPECT_THROW(decoder_.Decode("DIGEST:not base64!"), system::TavrinException);
}

// A round trip through the backend's own minting code: if the authority and the decoder disagree
// on the layout, the fields compared here differ.
TEST_F(DigestTokenDecoderTest, TokensOfTheTestBackendDecodeToTheClaimsItMinted) {
    testbackend::DigestTokenAuthority authority("example-app");
    testbackend::TokenClaims claims;
    claims.type = "auth";
    claims.sessionId = "session-9";
    claims.expires = 4102444800000;  // 2100-01-01
    claims.capabilities = {"streaming", "premium"};
    const ParsedToken token = Parse(authority.Mint(claims));
    EXPECT_EQ(token.applicationId, "example-app");
    EXPECT_EQ(token.type, claims.type);
    EXPECT_EQ(token.sessionId, claims.sessionId);
    EXPECT_TRUE(token.capabilities == claims.capabilities);
    EXPECT_EQ(token.expires, boost::posix_time::ptime(boost::gregorian::date(2100, 1, 1)));
}

// A known type with nothing after the colon is still valid and has an empty value. An unknown type
// or a missing colon gives Unknown, an empty value, and a printed form that falls back to the raw
// tag. Type names are case-sensitive, so "RoomId:r" is Unknown.
TEST(ParsedTokenRequiredTagTest, TypesAreMatchedExactlyAndTheValueKeepsFurtherColons) {
    struct Case {
        const char* tag;
        TokenRequiredTagType type;
        const char* value;
        const char* printed;
    };
    const Case cases[] = {
        {"channelId:c-1", TokenRequiredTagType::ChannelId, "c-1",
         "ParsedTokenRequiredTag[tagType=channelId, tagValue=c-1]"},
        {"channelAlias:news", TokenRequiredTagType::ChannelAlias, "news",
         "ParsedTokenRequiredTag[tagType=channelAlias, tagValue=news]"},
        {"roomId:", TokenRequiredTagType::RoomId, "", "ParsedTokenRequiredTag[tagType=roomId, tagValue=]"},
        {"roomAlias:a:b", TokenRequiredTagType::RoomAlias, "a:b",
         "ParsedTokenRequiredTag[tagType=roomAlias, tagValue=a:b]"},
        {"RoomId:r", TokenRequiredTagType::Unknown, "", "ParsedTokenRequiredTag[RoomId:r]"},
        {"channelId", TokenRequiredTagType::Unknown, "", "ParsedTokenRequiredTag[channelId]"},
        {"", TokenRequiredTagType::Unknown, "", "ParsedTokenRequiredTag[]"},
    };
    for (const auto& c : cases) {
        const ParsedTokenRequiredTag tag(c.tag);
        EXPECT_EQ(tag.GetTag(), c.tag);
        EXPECT_EQ(tag.GetType(), c.type) << c.tag;
        EXPECT_EQ(tag.GetValue(), c.value) << c.tag;
        EXPECT_EQ(Printed(tag), c.printed);
    }
}

// Both undecoded results must be refused with an exception that names the result, so a caller
// can't take an empty ParsedToken for a real one.
TEST(ParsedTokenTest, OnlyADecodedResultIsParsed) {
    for (const auto result : {DigestTokenDecodeResult::kBadToken, DigestTokenDecodeResult::kNotADigestToken}) {
        try {
            ParsedToken::FromDigestTokenDecodeResult({result, boost::none});
            ADD_FAILURE() << "no exception";
        } catch (const system::TavrinException& e) {
            std::ostringstream name;
            name << result;
            EXPECT_NE(
                std::string(e.what()).find("Digest token must be successfully decoded but is [" + name.str() + "]"),
                std::string::npos)
                << e.what();
        }
    }
    std::ostringstream unknown;
    // A value outside the named results is printed with its number instead of throwing, which
    // keeps printing usable inside error messages.
    unknown << static_cast<DigestTokenDecodeResult>(2);
    EXPECT_EQ(unknown.str(), "[Unknown tavrin::digesttoken::DigestTokenDecodeResult=2]");
}

}  // namespace
}  // namespace digesttoken
}  // namespace sdk
}  // namespace tavrin
