/*
 * Mints stream tokens and checks that the same authority gives their claims back until they expire
 * and refuses foreign or altered ones. StreamClaims supplies the claims for both tests, while
 * Decode and Encode open and rebuild the Base64 layer so that a test can look inside a token or
 * change it. The time goes to Verify as an argument, so the tests need no waiting.
 */
#include "DigestTokenAuthority.h"

#include <Poco/Base64Decoder.h>
#include <Poco/Base64Encoder.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>

namespace tavrin {
namespace testbackend {
namespace {

constexpr int64_t kNow = 1767000000000;

TokenClaims StreamClaims() {
    TokenClaims claims;
    claims.type = "stream";
    claims.sessionId = "session-1";
    claims.originStreamId = "stream-4";
    claims.expires = kNow + 60000;
    claims.capabilities = {"streaming", "hd"};
    return claims;
}

std::string Decode(const std::string& text) {
    std::istringstream input(text);
    Poco::Base64Decoder decoder(input);
    std::ostringstream output;
    output << decoder.rdbuf();
    return output.str();
}

std::string Encode(const std::string& bytes) {
    std::ostringstream output;
    Poco::Base64Encoder encoder(output);
    // Zero turns off the encoder's line breaks; with them a rebuilt token would differ from a
    // minted one in more than the altered text.
    encoder.rdbuf()->setLineLength(0);
    encoder << bytes;
    // Closing writes the last incomplete group and its padding, so it must come before the text is
    // taken.
    encoder.close();
    return output.str();
}

TEST(DigestTokenAuthorityTest, AMintedTokenGivesBackItsClaimsUntilItExpires) {
    const DigestTokenAuthority authority("app-1");
    const auto token = authority.Mint(StreamClaims());
    // The prefix is 7 characters long, and the assertion stops the test before substr(7) cuts a
    // token of another form.
    ASSERT_EQ(token.compare(0, 7, "DIGEST:"), 0);
    // The layers a client's decoder reads: Base64 of an object whose "token" is the claims' JSON text.
    const auto outer = Decode(token.substr(7));
    EXPECT_NE(outer.find("\"applicationId\":\"app-1\""), std::string::npos) << outer;
    EXPECT_NE(outer.find("\"digest\":"), std::string::npos) << outer;
    // The claims are JSON text inside a JSON string, so their quotes carry a backslash in the
    // outer object.
    EXPECT_NE(outer.find("\\\"sessionId\\\":\\\"session-1\\\""), std::string::npos) << outer;

    const auto claims = authority.Verify(token, kNow);
    ASSERT_TRUE(claims);
    EXPECT_EQ(claims->type, "stream");
    EXPECT_EQ(claims->sessionId, "session-1");
    EXPECT_EQ(claims->originStreamId, "stream-4");
    EXPECT_EQ(claims->expires, kNow + 60000);
    EXPECT_EQ(claims->capabilities, (std::vector<std::string>{"streaming", "hd"}));

    // The end is exclusive: at exactly the expiry time the token is already refused.
    EXPECT_FALSE(authority.Verify(token, kNow + 60000));
}

TEST(DigestTokenAuthorityTest, RefusesEveryTokenItDidNotMint) {
    const DigestTokenAuthority authority("app-1");
    const auto genuine = authority.Mint(StreamClaims());
    const auto outer = Decode(genuine.substr(7));
    // Each altered case copies the outer text first, since replace changes its string in place.
    // The new text is as long as the old, 9 characters for the session and 5 for the application,
    // so the JSON stays well formed and only the content differs.
    const struct {
        const char* name;
        std::string token;
    } cases[] = {
        {"minted by another authority of the same application", DigestTokenAuthority("app-1").Mint(StreamClaims())},
        {"minted for another application", DigestTokenAuthority("app-2").Mint(StreamClaims())},
        {"claims widened, digest kept",
         "DIGEST:" + Encode(std::string(outer).replace(outer.find("session-1"), 9, "session-2"))},
        {"application renamed", "DIGEST:" + Encode(std::string(outer).replace(outer.find("app-1"), 5, "app-2"))},
        {"without the prefix", genuine.substr(7)},
        {"the prefix alone", "DIGEST:"},
        {"no Base64", "DIGEST:%%%%"},
        {"Base64 of no JSON", "DIGEST:" + Encode("not json")},
        {"an empty text", ""},
    };
    for (const auto& testCase : cases) {
        EXPECT_FALSE(authority.Verify(testCase.token, kNow)) << testCase.name;
    }
    // The untouched token still passes, so the refusals above do not come from an authority that
    // refuses everything.
    EXPECT_TRUE(authority.Verify(genuine, kNow));
}

}  // namespace
}  // namespace testbackend
}  // namespace tavrin
