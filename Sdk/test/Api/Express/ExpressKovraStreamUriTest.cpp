/*
 * Covers the stream URI type in both directions: text is parsed into a stream id and recognised
 * parameters, and these are written back as an encoded URI. Tables and round trips fix what
 * parses, how unknown keys are reported, the order of written keys and what counts as equal. Two
 * outputs must be kept apart: ToUri carries the real token values, while Print replaces them with
 * stars. The placeholder URI is tested for writing alone, since the parser turns it down.
 */
#include "Api/Express/ConditionalPublisherPlaceholderStreamUri.h"
#include "Api/Express/KovraStreamUri.h"

#include "CommonTest/ExpectedDebugAssertions.h"

#include <boost/optional/optional_io.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

using api::express::KovraStreamUri;
using Parameter = api::express::KovraStreamUriParameter;

// Goes through Print and therefore gives the masked form, not the text of ToUri.
std::string PrintedUri(const system::IPrintable& printable) {
    std::ostringstream stream;
    printable.Print(&stream);
    return stream.str();
}

// The stream id is the last segment of the path, so host/room/stream-2 gives stream-2, and its
// percent escapes are decoded.
TEST(ExpressKovraStreamUriTest, ParsesTheStreamIdAndTheRecognisedKeys) {
    struct Case {
        const char* text;
        bool parses;
        std::string streamId;
        boost::optional<std::string> token;
        boost::optional<std::string> capabilities;
        size_t warnings;
    };
    // The scheme is also accepted in capitals, but keys are matched with regard to case:
    // StreamToken costs one warning and leaves the token unset, though the URI still parses. A
    // missing path gives an empty id rather than a failure. Another scheme, a broken escape such
    // as %zz and empty text give no result at all.
    const Case cases[] = {
        {"kovra://host/stream-1", true, "stream-1", boost::none, boost::none, 0},
        {"kovra://host/room/stream-2?streamToken=abc&capabilities=streaming", true, "stream-2", std::string("abc"),
         std::string("streaming"), 0},
        {"KOVRA://host/stream-3", true, "stream-3", boost::none, boost::none, 0},
        {"kovra://host/", true, "", boost::none, boost::none, 0},
        {"kovra://host", true, "", boost::none, boost::none, 0},
        {"kovra://host/s?StreamToken=abc&capabilities=x", true, "s", boost::none, std::string("x"), 1},
        // Base64 tokens: a "+" stays a "+", escapes are decoded once.
        {"kovra://host/s?streamToken=a+b/c==", true, "s", std::string("a+b/c=="), boost::none, 0},
        {"kovra://host/us%23west%23s?streamToken=a%2Bb%2Fc%3D", true, "us#west#s", std::string("a+b/c="), boost::none,
         0},
        {"placeholderstream://conditional-publisher/abc", false, "", boost::none, boost::none, 0},
        {"https://example.com/s?streamToken=abc", false, "", boost::none, boost::none, 0},
        {"kovra://host/s?streamToken=%zz", false, "", boost::none, boost::none, 0},
        {"", false, "", boost::none, boost::none, 0},
    };
    for (const auto& c : cases) {
        // A new collector for each text, so that the warning count belongs to that text alone.
        const tavrin::test::ExpectedDebugAssertions expected;
        const auto uri = KovraStreamUri::TryParse(c.text);
        EXPECT_EQ(uri.is_initialized(), c.parses) << c.text;
        EXPECT_EQ(expected.CountContaining("contains unrecognized query parameter"), c.warnings) << c.text;
        // A rejected text has no id or parameters to compare, so those columns are not read in
        // such rows.
        if (!uri) {
            continue;
        }
        EXPECT_EQ(uri->streamId, c.streamId) << c.text;
        EXPECT_EQ(uri->TryGetParameter(Parameter::kStreamToken), c.token) << c.text;
        EXPECT_EQ(uri->TryGetParameter(Parameter::kCapabilities), c.capabilities) << c.text;
        // No row supplies this key, so a value here would mean that one token parameter was taken
        // for another.
        EXPECT_EQ(uri->TryGetParameter(Parameter::kStreamTokenForLiveStream), boost::none) << c.text;
    }
}

// Both unknown keys are reported, but StreamTokenX, a near miss of a token key, has its value
// masked while the value of other is shown.
TEST(ExpressKovraStreamUriTest, TheWarningForAnUnknownKeyShowsNoToken) {
    const tavrin::test::ExpectedDebugAssertions expected;
    KovraStreamUri::TryParse("kovra://host/s?streamToken=secret1&StreamTokenX=secret2&other=plain");
    // The search text matches secret1 and secret2 alike, so neither the recognised token nor the
    // unknown one may appear in a message.
    EXPECT_EQ(expected.CountContaining("secret"), 0u);
    EXPECT_EQ(expected.CountContaining("with value [plain]"), 1u);
    EXPECT_EQ(expected.CountContaining("contains unrecognized query parameter [StreamTokenX] with value [***]"), 1u);
}

// The parameters are given out of order and written as streamToken, streamTokenForLiveStream,
// capabilities. Escaping keeps the parts intact: a bare # in the id would begin a fragment, and a
// bare & would end the value it stands in.
TEST(ExpressKovraStreamUriTest, WritesEncodedValuesInKeyOrderAndRoundTrips) {
    const std::string token = "DIGEST:eyJhcHBsaWNhdGlvbklkIjoi+/x==";
    KovraStreamUri uri("us-west#example.com#room.stream", {{Parameter::kCapabilities, "real-time,hd"},
                                                           {Parameter::kStreamTokenForLiveStream, "live&=?"},
                                                           {Parameter::kStreamToken, token}});
    EXPECT_EQ(uri.ToUri().GetText(),
              "kovra://stream/us-west%23example.com%23room.stream"
              "?streamToken=DIGEST%3AeyJhcHBsaWNhdGlvbklkIjoi%2B%2Fx%3D%3D"
              "&streamTokenForLiveStream=live%26%3D%3F&capabilities=real-time%2Chd");
    // Parsing has to undo one round of escaping and no more, so that "live&=?", which holds the
    // query's own separators, comes back whole.
    const auto parsed = KovraStreamUri::TryParse(uri.ToUri().GetText());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->streamId, uri.streamId);
    EXPECT_EQ(parsed->TryGetParameter(Parameter::kStreamToken), token);
    EXPECT_EQ(parsed->TryGetParameter(Parameter::kStreamTokenForLiveStream), std::string("live&=?"));
    EXPECT_TRUE(*parsed == uri);

    EXPECT_EQ(KovraStreamUri("s", {}).ToUri().GetText(), "kovra://stream/s");
    // The parsed host gives way to the writer's own.
    EXPECT_EQ(KovraStreamUri::TryParse("kovra://elsewhere/s")->ToUri().GetText(), "kovra://stream/s");
}

TEST(ExpressKovraStreamUriTest, EqualityIgnoresTheOrderParametersWereSetIn) {
    KovraStreamUri::Parameters first;
    first[Parameter::kCapabilities] = "x";
    first[Parameter::kStreamToken] = "t";
    KovraStreamUri::Parameters second;
    second[Parameter::kStreamToken] = "t";
    second[Parameter::kCapabilities] = "x";
    EXPECT_TRUE(KovraStreamUri("s", first) == KovraStreamUri("s", second));
    // One changed value is enough to break equality, and so is another stream id with the same
    // parameters.
    second[Parameter::kStreamToken] = "u";
    EXPECT_FALSE(KovraStreamUri("s", first) == KovraStreamUri("s", second));
    EXPECT_FALSE(KovraStreamUri("s", first) == KovraStreamUri("s2", first));
}

// Each of the five token parameters is masked, while capabilities is printed as it is. A token key
// added later needs the same masking and a place in this text.
TEST(ExpressKovraStreamUriTest, PrintsEveryTokenAsStars) {
    const auto uri = KovraStreamUri::TryParse(
        "kovra://host/s?streamToken=t1&streamTokenForBroadcastStream=t2&streamTokenForLiveStream=t3"
        "&streamTokenForLiveStreamWithDrmOpenAccess=t4&streamTokenForLiveStreamWithDrmHollywood=t5&capabilities=c");
    ASSERT_TRUE(uri);
    EXPECT_EQ(PrintedUri(*uri),
              "kovra://stream/s?streamToken=***&streamTokenForBroadcastStream=***&streamTokenForLiveStream=***"
              "&streamTokenForLiveStreamWithDrmOpenAccess=***&streamTokenForLiveStreamWithDrmHollywood=***"
              "&capabilities=c");
    // Masking belongs to printing alone; ToUri must still hold t1, or the written URI would lose
    // its token.
    EXPECT_THAT(uri->ToUri().GetText(), ::testing::HasSubstr("streamToken=t1"));
}

// A placeholder carries no token, so its printed and written texts are the same.
TEST(ExpressKovraStreamUriTest, PlaceholderIsWrittenAndNeverParsed) {
    const api::express::ConditionalPublisherPlaceholderStreamUri placeholder("member-1");
    EXPECT_EQ(placeholder.ToUri().GetText(), "placeholderstream://conditional-publisher/member-1");
    EXPECT_EQ(PrintedUri(placeholder), placeholder.ToUri().GetText());
    // An empty member id still leaves the slash, so the URI ends in an empty path segment.
    EXPECT_EQ(api::express::ConditionalPublisherPlaceholderStreamUri("").ToUri().GetText().back(), '/');
    EXPECT_FALSE(KovraStreamUri::TryParse(placeholder.ToUri().GetText()));
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
