/*
 * Checks what the room and stream options turn into: the text they print, the tags and connect
 * options that RoomExpress derives from them, and the subscribe options made from a member's
 * stream. The tests build the values with the SDK's own builders and compare them with literal
 * expectations, so a changed format, order or default fails here. Rooms come from a small stub,
 * and streams are made directly from a URI. Empty subclasses of the public interfaces act as
 * options that the SDK did not make, which have to be refused or treated as null.
 */
#include "Api/Express/KovraExpressOptionsBuilder.h"
#include "Api/Express/PublishOptionsBuilder.h"
#include "Api/Express/PublishRemoteOptionsBuilder.h"
#include "Api/Express/PublishToRoomOptions.h"
#include "Api/Express/PublishToRoomOptionsBuilder.h"
#include "Api/Express/RoomExpress.h"
#include "Api/Express/RoomExpressOptions.h"
#include "Api/Express/RoomExpressOptionsBuilder.h"
#include "Api/Express/SubscribeOptions.h"
#include "Api/Express/SubscribeToMemberStreamOptions.h"
#include "Api/Express/SubscribeToMemberStreamOptionsBuilder.h"
#include "Api/Room/RoomOptions.h"
#include "Api/Room/Stream.h"
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Sdk/Api/Common/HotObservableProperty.h"
#include "Sdk/Api/Common/ObservablePropertyFactory.h"
#include "Sdk/Express/RoomExpressFactory.h"
#include "Sdk/Room/Room.h"

#include "Common/Random/UuidGenerator.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Media/Video/NativeRenderLayerReferenceFactory.h"

#include <gtest/gtest.h>
#include <boost/optional/optional_io.hpp>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

using tavrin::room::MemberRole;
using tavrin::room::RoomType;
using tavrin::room::StreamType;

// A room with an id, an alias and a type, and nothing else.
class OptionsTestRoom : public tavrin::room::Room {
public:
    // The Room interface hands out observables for the alias and the type, so both plain values
    // are wrapped here, while the id stays a plain string.
    OptionsTestRoom(std::string roomId, const std::string& alias, RoomType type)
        : roomId_(std::move(roomId)),
          alias_(api::common::HotObservableProperty<std::string>::CreateHotObservableProperty(alias)),
          type_(api::common::HotObservableProperty<RoomType>::CreateHotObservableProperty(type)) {}

    const std::string& GetRoomId() const override { return roomId_; }
    std::shared_ptr<tavrin::common::Observable<std::string>> GetObservableAlias() const override { return alias_; }
    // The name shares the alias's observable, as do the description, the bridge id and the pin.
    // With the alias "x" all of them yield "x", so an expected "x" alone does not prove that the
    // alias was the field that was read.
    std::shared_ptr<tavrin::common::Observable<std::string>> GetObservableName() const override { return alias_; }
    std::shared_ptr<tavrin::common::Observable<std::string>> GetObservableDescription() const override {
        return alias_;
    }
    std::shared_ptr<tavrin::common::Observable<RoomType>> GetObservableType() const override { return type_; }
    // Null, not an empty list, and the same holds for the estimated size. Code that is given this
    // room must not read either of them.
    std::shared_ptr<tavrin::common::Observable<Members>> GetObservableMembers() const override { return nullptr; }
    std::shared_ptr<tavrin::common::Observable<std::string>> GetObservableBridgeId() const override { return alias_; }
    std::shared_ptr<tavrin::common::Observable<std::string>> GetObservablePin() const override { return alias_; }
    std::shared_ptr<tavrin::common::Observable<unsigned long>> GetObservableEstimatedSize() const override {
        return nullptr;
    }
    // The callback is dropped without a call, so a test that waited for a commit to complete would
    // wait forever.
    void CommitChanges(const CommitCallback&) override {}
    void Reload() override {}

private:
    const std::string roomId_;
    const std::shared_ptr<api::common::HotObservableProperty<std::string>> alias_;
    const std::shared_ptr<api::common::HotObservableProperty<RoomType>> type_;
};

// These four implement the public interfaces without being the SDK's own classes. A dynamic cast
// from one of them to its api::express counterpart yields null, which is how the tests reach the
// handling of wrong types.
class ForeignPublishOptions : public tavrin::express::PublishOptions {};
class ForeignPublishRemoteOptions : public tavrin::express::PublishRemoteOptions {};
class ForeignKovraExpressOptions : public tavrin::express::KovraExpressOptions {};
class ForeignRoomExpressOptions : public tavrin::express::RoomExpressOptions {};

// Streams the SDK's own type, reached by a dynamic cast whose result is dereferenced unchecked.
// Pass only options that came from the SDK's builder, not null or a foreign implementation.
std::string PrintedOptions(const std::shared_ptr<const tavrin::express::PublishToRoomOptions>& options) {
    std::ostringstream text;
    text << *std::dynamic_pointer_cast<const api::express::PublishToRoomOptions>(options);
    return text.str();
}

// Sets nothing but the tags. The layer reference factory is there because the builder's
// constructor asks for one.
std::shared_ptr<const tavrin::express::PublishOptions> PublishOptionsWithTags(const std::vector<std::string>& tags) {
    api::express::PublishOptionsBuilder builder(
        std::make_shared<const media::video::NativeRenderLayerReferenceFactory>());
    builder.WithTags(tags);
    return builder.BuildPublishOptions();
}

// Each result carries the token "secret-token", which the printing test searches for in the
// output. A caller that passes only tags gets an empty list of connect options.
std::shared_ptr<const tavrin::express::PublishRemoteOptions> RemoteOptions(
    const std::vector<std::string>& tags, const std::vector<std::string>& connectOptions = {}) {
    api::express::PublishRemoteOptionsBuilder builder;
    builder.WithStreamUri("rtmp://media.example.com/live/one")
        .WithTags(tags)
        .WithConnectOptions(connectOptions)
        .WithStreamToken("secret-token");
    return builder.BuildPublishRemoteOptions();
}

// Gives the SDK's own type that the RoomExpress helpers take, or null when the options are of
// another class.
std::shared_ptr<const api::express::PublishToRoomOptions> Own(
    const std::shared_ptr<const tavrin::express::PublishToRoomOptions>& options) {
    return std::dynamic_pointer_cast<const api::express::PublishToRoomOptions>(options);
}

// Unset, null and foreign fields are compared as whole strings. The fully set options are checked
// by prefix and fragments instead, because they embed the text of nested options that this test
// does not spell out.
TEST(RoomExpressOptionsTest, PublishToRoomOptionsPrintEveryFieldWithoutCredentials) {
    struct Case {
        const char* name;
        std::shared_ptr<const tavrin::express::PublishToRoomOptions> options;
        std::string printed;
    };
    // Whitespace is treated differently by field: the room id "  r1\t" has to print as "r1", while
    // the screen name "  screen " keeps its spaces and prints as "ScreenName=  screen ,".
    api::express::PublishToRoomOptionsBuilder full;
    full.WithRoomOptions(std::make_shared<api::room::RoomOptions>(std::string("Name"), std::string("alias"),
                                                                  boost::none, RoomType::TownHall, boost::none))
        .WithRoomId("  r1\t")
        .WithMemberRole(MemberRole::Presenter)
        .WithStreamType(StreamType::Presentation)
        .WithScreenName("  screen ")
        .WithViewerStreamSelectionStrategy(tavrin::express::StreamSelectionStrategy::MostRecent)
        .WithWildcardTokens()
        .WithPublishRemoteOptions(RemoteOptions({"a"}))
        .WithMemberRoleUpdateDeferralUntilFirstDataPublished();
    // Calling a setter with null is not the same as leaving it out. The untouched builder prints
    // RoomOptions=N/A, and this one prints RoomOptions=NULL.
    api::express::PublishToRoomOptionsBuilder foreign;
    foreign.WithRoomOptions(nullptr)
        .WithPublishOptions(std::make_shared<ForeignPublishOptions>())
        .WithPublishRemoteOptions(nullptr);
    // Foreign publish options print NULL just like an explicit null, so the printed text does not
    // tell the two apart. The deferral flag has no unset state and prints 0 by default.
    const std::vector<Case> cases = {
        {"untouched", api::express::PublishToRoomOptionsBuilder().BuildPublishToRoomOptions(),
         "PublishToRoomOptions[RoomOptions=N/A, RoomId=N/A, MemberRole=N/A, StreamType=N/A, ScreenName=N/A, "
         "ViewerStreamSelectionStrategy=N/A, EnableWildcardTokens=N/A, PublishOptions=N/A, PublishRemoteOptions=N/A, "
         "MemberRoleUpdateDeferredUntilFirstDataPublished=0]"},
        {"null and foreign pointers", foreign.BuildPublishToRoomOptions(),
         "PublishToRoomOptions[RoomOptions=NULL, RoomId=N/A, MemberRole=N/A, StreamType=N/A, ScreenName=N/A, "
         "ViewerStreamSelectionStrategy=N/A, EnableWildcardTokens=N/A, PublishOptions=NULL, PublishRemoteOptions=NULL, "
         "MemberRoleUpdateDeferredUntilFirstDataPublished=0]"},
    };
    for (const auto& item : cases) {
        // Adds the case name to a failure message, since the cases share the same expectation
        // line.
        SCOPED_TRACE(item.name);
        EXPECT_EQ(PrintedOptions(item.options), item.printed);
    }
    const auto built = full.BuildPublishToRoomOptions();
    const std::string printed = PrintedOptions(built);
    // The remote options hold this token, so its absence shows that the nested print leaves it out
    // too.
    EXPECT_EQ(printed.find("secret-token"), std::string::npos) << printed;
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test that returns 0 on success.
    EXPECT_EQ(printed.rfind("PublishToRoomOptions[RoomOptions=RoomOptions[Name=Name, Alias=alias", 0), 0u) << printed;
    // The two fragments enclose the nested remote options: the first ends where their text opens,
    // and the second begins after it has closed. What lies between them is left unchecked except
    // for the token.
    for (const char* fragment :
         {", RoomId=r1, MemberRole=Presenter, StreamType=Presentation, ScreenName=  screen , "
          "ViewerStreamSelectionStrategy=MostRecent, EnableWildcardTokens=1, PublishOptions=N/A, "
          "PublishRemoteOptions=PublishRemoteOptions[",
          ", MemberRoleUpdateDeferredUntilFirstDataPublished=1]"}) {
        EXPECT_NE(printed.find(fragment), std::string::npos) << fragment << " in " << printed;
    }
}

// The order counts, because the vectors are compared element by element: tags from the options
// come first, then the id tag, then the alias tag.
TEST(RoomExpressOptionsTest, PublishToRoomTagsAreTheOptionTagsThenTheRoomsIdAndAlias) {
    struct Case {
        const char* name;
        std::shared_ptr<const tavrin::express::PublishOptions> publish;
        std::shared_ptr<const tavrin::express::PublishRemoteOptions> remote;
        RoomType type;
        std::string alias;
        std::vector<std::string> tags;
    };
    // The prefix follows the room type: a channel gives "channelId:" and "channelAlias:", the
    // other types listed give "roomId:" and "roomAlias:". Nothing is dropped or merged, so a
    // caller's own "roomId:r1" appears twice and an empty alias still gives "roomAlias:". With
    // both kinds of options set, only the remote tags count: "a" disappears and "c" stays.
    const std::vector<Case> cases = {
        {"publish options",
         PublishOptionsWithTags({"a", "b"}),
         nullptr,
         RoomType::MultiPartyChat,
         "x",
         {"a", "b", "roomId:r1", "roomAlias:x"}},
        {"a channel", PublishOptionsWithTags({}), nullptr, RoomType::Channel, "x", {"channelId:r1", "channelAlias:x"}},
        {"an empty alias",
         PublishOptionsWithTags({"roomId:r1"}),
         nullptr,
         RoomType::TownHall,
         "",
         {"roomId:r1", "roomId:r1", "roomAlias:"}},
        {"remote options win over publish options",
         PublishOptionsWithTags({"a"}),
         RemoteOptions({"c"}),
         RoomType::DirectChat,
         "x",
         {"c", "roomId:r1", "roomAlias:x"}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        api::express::PublishToRoomOptionsBuilder builder;
        builder.WithPublishOptions(item.publish);
        // Set only when the case has remote options, because an explicit null is a different state
        // from an unset field, as the printing test shows with NULL against N/A.
        if (item.remote) {
            builder.WithPublishRemoteOptions(item.remote);
        }
        const auto room = std::make_shared<OptionsTestRoom>("r1", item.alias, item.type);
        EXPECT_EQ(api::express::RoomExpress::GetPublishToRoomTags(Own(builder.BuildPublishToRoomOptions()), room),
                  item.tags);
    }
}

// Tags have to come from publish options that the SDK made itself. With none, or with foreign ones
// of either kind, the helper has to throw and not return the room's tags alone.
TEST(RoomExpressOptionsTest, PublishToRoomTagsRefuseOptionsWithoutTheirOwnPublishOptions) {
    const auto room = std::make_shared<OptionsTestRoom>("r1", "x", RoomType::MultiPartyChat);
    api::express::PublishToRoomOptionsBuilder neither;
    api::express::PublishToRoomOptionsBuilder foreignPublish;
    foreignPublish.WithPublishOptions(std::make_shared<ForeignPublishOptions>());
    api::express::PublishToRoomOptionsBuilder foreignRemote;
    foreignRemote.WithPublishRemoteOptions(std::make_shared<ForeignPublishRemoteOptions>());
    // Pointers, so that the loop uses the builders configured above without copying them into the
    // list.
    for (auto* builder : {&neither, &foreignPublish, &foreignRemote}) {
        // The outer options are the SDK's own in all three cases, so the cast in Own succeeds and
        // the refusal concerns what they hold.
        EXPECT_THROW(api::express::RoomExpress::GetPublishToRoomTags(Own(builder->BuildPublishToRoomOptions()), room),
                     system::TavrinException);
    }
}

// Covers the defaults added to the connect options of a remote publication: they are appended
// after the caller's entries, in a fixed order.
TEST(RoomExpressOptionsTest, RemoteConnectOptionsNameTheRoomAndTheMemberUnlessGiven) {
    random::UuidGenerator uuids;
    struct Case {
        const char* name;
        std::vector<std::string> given;
        bool withMember;
        std::vector<std::string> expected;
    };
    // A "room-id=" entry from the caller switches off all the additions, not just the room's. The
    // second case has the same role, stream type and screen name as the first, yet its list comes
    // back as it was given.
    const std::vector<Case> cases = {
        {"nothing given",
         {"other=1"},
         true,
         {"other=1", "room-id=r1", "member-role=Presenter", "member-stream-type=Presentation", "screen-name=screen"}},
        {"room named by the caller", {"room-id=elsewhere"}, true, {"room-id=elsewhere"}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        api::express::PublishToRoomOptionsBuilder builder;
        builder.WithMemberRole(MemberRole::Presenter).WithStreamType(StreamType::Presentation).WithScreenName("screen");
        EXPECT_EQ(api::express::RoomExpress::GetPublishToRoomConnectOptions(
                      item.given, *Own(builder.BuildPublishToRoomOptions()), "r1", uuids),
                  item.expected);
    }
    // Without a screen name a random one stands in; without role and type neither is named.
    const auto bare = api::express::RoomExpress::GetPublishToRoomConnectOptions(
        {}, *Own(api::express::PublishToRoomOptionsBuilder().BuildPublishToRoomOptions()), "r1", uuids);
    // An assertion and not an expectation, because the lines below index both elements.
    ASSERT_EQ(bare.size(), 2u);
    EXPECT_EQ(bare[0], "room-id=r1");
    EXPECT_EQ(bare[1].rfind("screen-name=", 0), 0u);
    // A UUID in its usual text form has 32 hexadecimal digits and 4 hyphens, 36 characters in all.
    // With the 12 characters of "screen-name=" the entry is 48 long. Only the length can be
    // checked, as the value is random.
    EXPECT_EQ(bare[1].size(), std::string("screen-name=").size() + 36);
}

// Walks one builder through its states in order: empty, given only unusable options, given valid
// ones, and built. Each step relies on the state left by the one before.
TEST(RoomExpressOptionsTest, RoomExpressOptionsBuildOnceFromTheSdksOwnSessionOptions) {
    // Has to exist before the unusable options are passed in, because the builder reports those
    // through debug assertions, which this object counts, and not by throwing.
    const tavrin::test::ExpectedDebugAssertions assertions;
    api::express::RoomExpressOptionsBuilder builder;
    EXPECT_THROW(builder.BuildRoomExpressOptions(), system::TavrinException);
    builder.WithKovraExpressOptions(std::make_shared<ForeignKovraExpressOptions>());
    builder.WithKovraExpressOptions(nullptr);
    // One assertion for the foreign options and one for null: both are reported as the wrong type.
    EXPECT_EQ(assertions.CountContaining("KovraExpressOptions are of wrong type"), 2u);
    // Neither of the two calls stored anything, so building still fails as it did for the empty
    // builder.
    EXPECT_THROW(builder.BuildRoomExpressOptions(), system::TavrinException);

    api::express::KovraExpressOptionsBuilder sessionBuilder;
    const auto sessionOptions = sessionBuilder.WithKovraUri("https://kovra.example.com").BuildKovraExpressOptions();
    builder.WithKovraExpressOptions(sessionOptions);
    // Unusable options that come after valid ones must not replace them. The text compared below
    // shows that the session options set first are still in the result.
    builder.WithKovraExpressOptions(std::make_shared<ForeignKovraExpressOptions>());
    const auto built = builder.BuildRoomExpressOptions();
    std::ostringstream printed;
    printed << *std::dynamic_pointer_cast<const api::express::RoomExpressOptions>(built);
    std::ostringstream session;
    session << *std::dynamic_pointer_cast<const api::express::KovraExpressOptions>(sessionOptions);
    // The expected text embeds what the session options print for themselves, so a change to their
    // format does not break this test.
    EXPECT_EQ(printed.str(), "RoomExpressOptions[KovraExpressOptions=" + session.str() + "]");
    // The builder is spent.
    EXPECT_THROW(builder.BuildRoomExpressOptions(), system::TavrinException);
}

// Null and foreign options both have to be refused with an exception. The factory's option
// builders, in contrast, need no input and must be non-null.
TEST(RoomExpressOptionsTest, TheFactoryRefusesForeignOptionsBeforeMakingAnything) {
    for (const auto& options : std::vector<std::shared_ptr<const tavrin::express::RoomExpressOptions>>{
             nullptr, std::make_shared<ForeignRoomExpressOptions>()}) {
        EXPECT_THROW(tavrin::express::RoomExpressFactory::CreateRoomExpress(options), system::TavrinException);
    }
    EXPECT_TRUE(tavrin::express::RoomExpressFactory::CreateJoinRoomOptionsBuilder());
    EXPECT_TRUE(tavrin::express::RoomExpressFactory::CreatePublishToRoomOptionsBuilder());
    EXPECT_TRUE(tavrin::express::RoomExpressFactory::CreateSubscribeToMemberStreamOptionsBuilder());
}

// Subscribe options for a member's stream: the URI's stream id, and the options' own token before the URI's
// token for the capabilities.
TEST(RoomExpressOptionsTest, MemberStreamOptionsConvertToSubscribeOptionsForAKovraStream) {
    // Streams keep their state in observable properties, so this chain of factories has to exist
    // before a stream can be made. No session is involved.
    const auto disposables = std::make_shared<const disposable::DisposableFactory>();
    const auto observables = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(disposables), disposables);
    const auto properties = std::make_shared<const api::common::ObservablePropertyFactory>(observables);
    // Only the URI differs between cases. The property factory is captured by reference, so the
    // lambda must not be used beyond this test's scope.
    const auto streamOf = [&properties](const std::string& uri) {
        return std::make_shared<const api::room::Stream>(uri, StreamType::User, tavrin::room::TrackState::TrackEnabled,
                                                         tavrin::room::TrackState::TrackEnabled, properties);
    };
    // Holds one token for real-time viewing and one for the live stream, both percent-encoded:
    // "rt%2Bone" has to arrive as "rt+one" and "live%3D" as "live=".
    const std::string tokens = "kovra://example.com/stream-1?streamToken=rt%2Bone&streamTokenForLiveStream=live%3D";
    struct Case {
        const char* name;
        std::string uri;
        std::vector<std::string> capabilities;
        boost::optional<std::string> ownToken;
        bool converts;
        boost::optional<std::string> token;
    };
    // The choice of token, traced: no capability takes streamToken, "streaming" alone takes
    // streamTokenForLiveStream, and two capabilities take neither. A token set on the options wins
    // over the one in the URI. A missing token does not stop the conversion, but a scheme other
    // than kovra does.
    const std::vector<Case> cases = {
        {"real-time token by default", tokens, {}, boost::none, true, std::string("rt+one")},
        {"the token for the one capability", tokens, {"streaming"}, boost::none, true, std::string("live=")},
        {"no token for two capabilities", tokens, {"streaming", "real-time"}, boost::none, true, boost::none},
        {"the options' own token first", tokens, {"streaming"}, std::string("own"), true, std::string("own")},
        {"no token in the URI", "kovra://example.com/stream-1", {}, boost::none, true, boost::none},
        {"another scheme", "https://example.com/stream-1?streamToken=x", {}, boost::none, false, boost::none},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        api::express::SubscribeToMemberStreamOptionsBuilder builder(
            std::make_shared<const media::video::NativeRenderLayerReferenceFactory>());
        builder.WithCapabilities(item.capabilities).WithTags({"tag"}).WithConnectOptions({"option=1"});
        // Left unset unless the case names a token, so that the choice from the URI is what gets
        // tested.
        if (item.ownToken) {
            builder.WithStreamToken(*item.ownToken);
        }
        const auto options = std::dynamic_pointer_cast<const api::express::SubscribeToMemberStreamOptions>(
            builder.BuildSubscribeToMemberStreamOptions());
        std::shared_ptr<const tavrin::express::SubscribeOptions> converted;
        // Stops the test on a mismatch, since the checks below depend on whether there is a
        // result.
        ASSERT_EQ(options->TryConvertToSubscribeOptions(streamOf(item.uri), &converted), item.converts);
        if (!item.converts) {
            // A refused conversion must leave the output pointer null as well as return false.
            EXPECT_FALSE(converted);
            continue;
        }
        const auto own = std::dynamic_pointer_cast<const api::express::SubscribeOptions>(converted);
        ASSERT_TRUE(own);
        // The id is the path of the URI without its slash and its query.
        EXPECT_EQ(own->StreamId, boost::optional<std::string>("stream-1"));
        EXPECT_EQ(own->StreamToken, item.token);
        EXPECT_EQ(own->Capabilities, item.capabilities);
        EXPECT_EQ(own->Tags, std::vector<std::string>{"tag"});
        EXPECT_EQ(own->ConnectOptions, std::vector<std::string>{"option=1"});
    }
}

// Printing has to hide token values and show the track states as they are now, not as they were at
// construction.
TEST(RoomExpressOptionsTest, AStreamPrintsItsUriWithoutTokensAndItsCurrentStates) {
    const auto disposables = std::make_shared<const disposable::DisposableFactory>();
    const auto observables = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(disposables), disposables);
    const auto properties = std::make_shared<const api::common::ObservablePropertyFactory>(observables);
    struct Case {
        std::string uri;
        std::string printedUri;
    };
    // Only the values are masked, and names and order stay. The last case puts an upper-case
    // "TOKEN" in the fragment, so masking must neither depend on case nor stop at the query.
    // "capabilities=real-time" has to come through unchanged.
    const std::vector<Case> cases = {
        {"kovra://example.com/s1", "kovra://example.com/s1"},
        {"kovra://example.com/s1?streamToken=abc%2B&capabilities=real-time&streamTokenForLiveStream=x",
         "kovra://example.com/s1?streamToken=***&capabilities=real-time&streamTokenForLiveStream=***"},
        {"kovra://example.com/s1?capabilities=a#TOKEN=y", "kovra://example.com/s1?capabilities=a#TOKEN=***"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.uri);
        const api::room::Stream stream(item.uri, StreamType::Presentation, tavrin::room::TrackState::TrackDisabled,
                                       tavrin::room::TrackState::TrackEnabled, properties);
        // The stream was made with its audio disabled. Expecting "AudioState=TrackEnded" below
        // proves that printing reads the observable's current value.
        stream.GetObservableAudioState()->SetValue(tavrin::room::TrackState::TrackEnded);
        std::ostringstream printed;
        // The cast selects the printing operator of the public interface, which is the one callers
        // with a tavrin::room::Stream use.
        printed << static_cast<const tavrin::room::Stream&>(stream);
        EXPECT_EQ(printed.str(), "Stream[Uri=" + item.printedUri +
                                     ", Type=Presentation, AudioState=TrackEnded, VideoState=TrackEnabled]");
    }
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
