/*
 * Checks the builders of room and channel join options, and the utility that reconciles room
 * options with what a stream token requires. The two builder tests compare printed text to see
 * which values are trimmed, kept as given or masked, and hand in a foreign implementation of the
 * options interface to see it refused. The token test runs a table through a fixture method that
 * copies options into a second builder, lets the utility change that builder, and returns the
 * flag, the error text and the resulting id and alias.
 */
#include "Api/Express/JoinChannelOptions.h"
#include "Api/Express/JoinChannelOptionsBuilder.h"
#include "Api/Express/JoinRoomOptions.h"
#include "Api/Express/JoinRoomOptionsBuilder.h"
#include "Api/Express/JoinRoomOptionsUtilities.h"
#include "DigestToken/DigestTokenDecoder.h"

#include "Common/Crypto/Base64Codec.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FailureOf.h"
#include "Media/Video/NativeRenderLayerReferenceFactory.h"

#include <boost/optional/optional_io.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

using ::testing::HasSubstr;

// Minted with Python's base64 and json modules: requiring room id "room-1", requiring channel alias "Lobby",
// requiring nothing, and one without the "digest" member the decoder needs.
const char kJoinRoomIdToken[] =
    "DIGEST:eyJhcHBsaWNhdGlvbklkIjogImFwcCIsICJkaWdlc3QiOiAiYzJsbiIsICJ0b2tlbiI6ICJ7XCJ0eXBlXCI6IFwic3RyZWFtXCIsIFwic"
    "mVxdWlyZWRUYWdcIjogXCJyb29tSWQ6cm9vbS0xXCJ9In0=";
const char kJoinChannelAliasToken[] =
    "DIGEST:eyJhcHBsaWNhdGlvbklkIjogImFwcCIsICJkaWdlc3QiOiAiYzJsbiIsICJ0b2tlbiI6ICJ7XCJ0eXBlXCI6IFwic3RyZWFtXCIsIFwic"
    "mVxdWlyZWRUYWdcIjogXCJjaGFubmVsQWxpYXM6TG9iYnlcIn0ifQ==";
const char kJoinNoTagToken[] =
    "DIGEST:eyJhcHBsaWNhdGlvbklkIjogImFwcCIsICJkaWdlc3QiOiAiYzJsbiIsICJ0b2tlbiI6ICJ7XCJ0eXBlXCI6IFwic3RyZWFtXCJ9In0=";
const char kJoinBadToken[] = "DIGEST:eyJhcHBsaWNhdGlvbklkIjogImFwcCIsICJ0b2tlbiI6ICJ7XCJ0eXBlXCI6IFwic3RyZWFtXCJ9In0=";

// Reaches IPrintable by a cast because T may be a public interface that does not expose it.
// Options that are not printable throw std::bad_cast, and a null pointer must not be passed.
template <typename T>
std::string PrintedJoin(const std::shared_ptr<const T>& options) {
    std::ostringstream stream;
    dynamic_cast<const system::IPrintable&>(*options).Print(&stream);
    return stream.str();
}

// Satisfies the interface without being the SDK's own options class, which is what the wrong type
// checks look for.
class ForeignJoinRoomOptions : public tavrin::express::JoinRoomOptions {};

// Unset fields print as N/A and empty lists as nothing. The room id and alias lose surrounding
// whitespace, tab and newline included, while the screen name keeps its spaces.
TEST(ExpressJoinRoomOptionsTest, PrintsTrimsAndCopies) {
    EXPECT_EQ(PrintedJoin(api::express::JoinRoomOptionsBuilder().BuildJoinRoomOptions()),
              "JoinRoomOptions[MemberRole=N/A, ScreenName=N/A, RoomId=N/A, RoomAlias=N/A, Capabilities=, Streams=]");
    api::express::JoinRoomOptionsBuilder builder;
    builder.WithRole(tavrin::room::MemberRole::Audience)
        .WithScreenName(" Ann ")
        .WithRoomId(" room-1 ")
        .WithRoomAlias("\tlobby\n")
        .WithCapabilities({"streaming", "hd"});
    const auto options = builder.BuildJoinRoomOptions();
    EXPECT_EQ(PrintedJoin(options),
              "JoinRoomOptions[MemberRole=Audience, ScreenName= Ann , RoomId=room-1, "
              "RoomAlias=lobby, Capabilities=streaming, hd, Streams=]");
    // The copy is judged by its printed text, which covers the role, the names, the id and the
    // capabilities set above.
    EXPECT_EQ(PrintedJoin(api::express::JoinRoomOptionsBuilder(*options).BuildJoinRoomOptions()), PrintedJoin(options));
    // The copying constructor refuses by throwing. WithJoinRoomOptions on the channel builder
    // differs: it raises a debug assertion and carries on.
    EXPECT_THAT(
        tavrin::test::FailureOf([] { const api::express::JoinRoomOptionsBuilder refused{ForeignJoinRoomOptions()}; }),
        HasSubstr("JoinRoomOptions provided are of wrong type"));
}

// An untouched builder prints N/A or 0 for each field, the baseline for the filled options further
// down.
TEST(ExpressJoinChannelOptionsTest, PrintsMasksAndRefusesForeignRoomOptions) {
    api::express::JoinChannelOptionsBuilder builder(
        std::make_shared<const media::video::NativeRenderLayerReferenceFactory>());
    EXPECT_EQ(PrintedJoin(builder.BuildJoinChannelOptions()),
              "JoinChannelOptions[RendererOptions=N/A, RendererVideoElement=0, StreamSelectionStrategy=N/A, "
              "JoinRoomOptions=N/A, StreamToken=N/A, DoRender=0, SkipRetryOnUnauthorized=0]");

    api::express::JoinChannelOptionsBuilder channel(
        std::make_shared<const media::video::NativeRenderLayerReferenceFactory>());
    const auto room = api::express::JoinRoomOptionsBuilder().WithRoomAlias("lobby").BuildJoinRoomOptions();
    {
        // Collects the debug assertions raised while it is in scope; the inner block limits that
        // scope to the calls meant to raise them.
        const tavrin::test::ExpectedDebugAssertions expected;
        // Null and the foreign object raise one assertion each, which makes the 2 expected.
        // Neither displaces the valid room set first, as RoomAlias=lobby in the printed text below
        // shows.
        channel.WithJoinRoomOptions(room).WithJoinRoomOptions(nullptr).WithJoinRoomOptions(
            std::make_shared<ForeignJoinRoomOptions>());
        EXPECT_EQ(expected.CountContaining("JoinRoomOptions are of wrong type"), 2u);
    }
    channel.WithStreamSelectionStrategy(tavrin::express::StreamSelectionStrategy::MostRecent)
        .WithStreamToken(" secret ")
        .WithAudioOnlyRenderer();
    const auto options =
        std::dynamic_pointer_cast<const api::express::JoinChannelOptions>(channel.BuildJoinChannelOptions());
    ASSERT_NE(options, nullptr);
    // The token keeps its spaces and its real value in the field, since only printing replaces it
    // with stars.
    EXPECT_EQ(options->StreamToken, std::string(" secret "));
    EXPECT_EQ(PrintedJoin<tavrin::express::JoinChannelOptions>(options),
              "JoinChannelOptions[RendererOptions=N/A, RendererVideoElement=0, StreamSelectionStrategy=MostRecent, "
              "JoinRoomOptions=JoinRoomOptions[MemberRole=N/A, ScreenName=N/A, RoomId=N/A, RoomAlias=lobby, "
              "Capabilities=, Streams=], StreamToken=***, DoRender=1, SkipRetryOnUnauthorized=0]");
}

// Runs the token utility with a real decoder, so the table covers decoding failures as well as
// mismatches.
class ExpressJoinRoomTokenTest : public ::testing::Test {
protected:
    // What a caller can observe afterwards: the returned flag, the error text, and the id and
    // alias the builder now produces.
    struct Outcome {
        bool updated;
        std::string error;
        boost::optional<std::string> roomId;
        boost::optional<std::string> roomAlias;
    };

    // The options built from id and alias serve twice: they seed the second builder and go to the
    // utility as the values to compare with the token. Only the builder can change, so the result
    // read from it shows what the utility did.
    Outcome Update(const std::string& token, boost::optional<std::string> id, boost::optional<std::string> alias) {
        api::express::JoinRoomOptionsBuilder source;
        // An absent value leaves its setter uncalled, so the field stays boost::none and the table
        // can expect none back.
        if (id) {
            source.WithRoomId(*id);
        }
        if (alias) {
            source.WithRoomAlias(*alias);
        }
        const auto options =
            std::dynamic_pointer_cast<const api::express::JoinRoomOptions>(source.BuildJoinRoomOptions());
        api::express::JoinRoomOptionsBuilder builder(*options);
        // Set on the builder after the copy and absent from the options. Finding it again below
        // shows that the utility edits the builder in place and does not refill it from the
        // options.
        builder.WithScreenName("marker");
        std::ostringstream error;
        const bool updated = api::express::JoinRoomOptionsUtilities::TryUpdateRoomOptionsBuilderFromToken(
            token, decoder_, *options, &builder, &error);
        const auto result =
            std::dynamic_pointer_cast<const api::express::JoinRoomOptions>(builder.BuildJoinRoomOptions());
        EXPECT_EQ(result->ScreenName, std::string("marker"));
        return {updated, error.str(), result->RoomId, result->RoomAlias};
    }

    const sdk::digesttoken::DigestTokenDecoder decoder_{
        std::make_shared<crypto::Base64Codec>(std::make_shared<const memory::BufferFactory>()),
        std::make_shared<logging::Logger>("DigestToken", boost::none, false)};
};

// The token decides only the field its tag names; a value the caller gave for that field must
// agree with it or the update fails.
TEST_F(ExpressJoinRoomTokenTest, TheRoomTheTokenRequiresIsTakenOrRefused) {
    using Text = boost::optional<std::string>;
    struct Case {
        const char* name;
        std::string token;
        Text id;
        Text alias;
        bool updated;
        std::string error;
        Text resultId;
        Text resultAlias;
    };
    // On success the other field is left alone: the id token keeps alias lobby, and the alias
    // token keeps room-9. On failure the caller's values come back unchanged. Aliases compare with
    // regard to case, so lobby does not match Lobby, and parse errors show the token as stars.
    const Case cases[] = {
        {"id from the token", kJoinRoomIdToken, boost::none, Text("lobby"), true, "", Text("room-1"), Text("lobby")},
        {"same id", kJoinRoomIdToken, Text("room-1"), boost::none, true, "", Text("room-1"), boost::none},
        {"other id", kJoinRoomIdToken, Text("room-2"), boost::none, false,
         "Provided channel/room id [room-2] does not match id in token [room-1]", Text("room-2"), boost::none},
        {"alias from the token", kJoinChannelAliasToken, Text("room-9"), boost::none, true, "", Text("room-9"),
         Text("Lobby")},
        {"alias in another case", kJoinChannelAliasToken, boost::none, Text("lobby"), false,
         "Provided channel/room alias [lobby] does not match alias in token [Lobby]", boost::none, Text("lobby")},
        {"no tag", kJoinNoTagToken, Text("room-3"), boost::none, true, "", Text("room-3"), boost::none},
        {"not a digest token", "secret-opaque", Text("room-3"), boost::none, false,
         "Unable to parse stream token [***]. Failed with status code [kNotADigestToken]", Text("room-3"), boost::none},
        {"bad token", kJoinBadToken, Text("room-3"), boost::none, false,
         "Unable to parse stream token [***]. Failed with status code [kBadToken]", Text("room-3"), boost::none},
        // A digest prefix over a body that does not decode fails the same way, without throwing.
        {"undecodable body", "DIGEST:%%%secret", Text("room-3"), boost::none, false,
         "Unable to parse stream token [***]. Failed with status code [kBadToken]", Text("room-3"), boost::none},
        {"undecodable JSON", "DIGEST:bm90IGpzb24=", boost::none, boost::none, false,
         "Unable to parse stream token [***]. Failed with status code [kBadToken]", boost::none, boost::none},
    };
    for (const auto& c : cases) {
        Outcome outcome;
        // A throw has to end the test here, because outcome.updated holds no value until Update
        // has returned.
        ASSERT_NO_THROW(outcome = Update(c.token, c.id, c.alias)) << c.name;
        EXPECT_EQ(outcome.updated, c.updated) << c.name;
        EXPECT_EQ(outcome.error, c.error) << c.name;
        EXPECT_EQ(outcome.roomId, c.resultId) << c.name;
        EXPECT_EQ(outcome.roomAlias, c.resultAlias) << c.name;
    }
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
