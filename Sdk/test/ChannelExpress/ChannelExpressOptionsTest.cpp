#include "Api/Express/ChannelExpressOptions.h"
#include "Api/Express/ChannelExpressOptionsBuilder.h"
#include "Api/Express/KovraExpressOptions.h"
#include "Api/Express/KovraExpressOptionsBuilder.h"
#include "Api/Express/PublishOptionsBuilder.h"
#include "Api/Express/PublishRemoteOptionsBuilder.h"
#include "Api/Express/PublishToChannelOptions.h"
#include "Api/Express/PublishToChannelOptionsBuilder.h"
#include "Api/Express/PublishToRoomOptions.h"
#include "Api/Express/RoomExpressOptions.h"
#include "Api/Express/RoomExpressOptionsBuilder.h"
#include "Api/Room/ChannelOptions.h"
#include "Api/Room/RoomOptions.h"
#include "Sdk/Express/ChannelExpressFactory.h"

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
using tavrin::room::StreamType;

class ChannelOptionsTestForeignChannelOptions : public tavrin::room::ChannelOptions {};
class ChannelOptionsTestForeignPublishOptions : public tavrin::express::PublishOptions {};
class ChannelOptionsTestForeignRoomExpressOptions : public tavrin::express::RoomExpressOptions {};
class ChannelOptionsTestForeignChannelExpressOptions : public tavrin::express::ChannelExpressOptions {};

template <typename Own, typename Public>
std::string PrintedChannelOptions(const std::shared_ptr<const Public>& options) {
    std::ostringstream text;
    text << *std::dynamic_pointer_cast<const Own>(options);
    return text.str();
}

std::shared_ptr<const api::express::PublishToChannelOptions> OwnPublishToChannelOptions(
    const std::shared_ptr<const tavrin::express::PublishToChannelOptions>& options) {
    return std::dynamic_pointer_cast<const api::express::PublishToChannelOptions>(options);
}

std::shared_ptr<const tavrin::express::PublishRemoteOptions> ChannelOptionsTestRemote() {
    api::express::PublishRemoteOptionsBuilder builder;
    builder.WithStreamUri("rtmp://media.example.com/live/one").WithStreamToken("secret-token");
    return builder.BuildPublishRemoteOptions();
}

std::shared_ptr<const tavrin::express::RoomExpressOptions> ChannelOptionsTestRoomExpressOptions() {
    api::express::KovraExpressOptionsBuilder session;
    session.WithKovraUri("https://kovra.example.com");
    api::express::RoomExpressOptionsBuilder room;
    room.WithKovraExpressOptions(session.BuildKovraExpressOptions());
    return room.BuildRoomExpressOptions();
}

TEST(ChannelExpressOptionsTest, PublishToChannelOptionsPrintEveryFieldWithoutCredentials) {
    struct Case {
        const char* name;
        std::shared_ptr<const tavrin::express::PublishToChannelOptions> options;
        std::string printed;
    };
    api::express::PublishToChannelOptionsBuilder full;
    full.WithChannelOptions(
            std::make_shared<api::room::ChannelOptions>(std::string("Name"), std::string("alias"), boost::none))
        .WithChannelId(" \tc1\n")
        .WithMemberRole(MemberRole::Moderator)
        .WithStreamType(StreamType::User)
        .WithScreenName("  screen ")
        .WithViewerStreamSelectionStrategy(tavrin::express::StreamSelectionStrategy::HighAvailability)
        .WithPublishRemoteOptions(ChannelOptionsTestRemote())
        .WithMemberRoleUpdateDeferralUntilFirstDataPublished();
    api::express::PublishToChannelOptionsBuilder foreign;
    foreign.WithChannelOptions(std::make_shared<ChannelOptionsTestForeignChannelOptions>())
        .WithPublishOptions(std::make_shared<ChannelOptionsTestForeignPublishOptions>())
        .WithPublishRemoteOptions(nullptr)
        .WithoutWildcardTokens();
    const std::vector<Case> cases = {
        {"untouched", api::express::PublishToChannelOptionsBuilder().BuildPublishToChannelOptions(),
         "PublishToChannelOptions[ChannelOptions=N/A, ChannelId=N/A, MemberRole=Presenter, StreamType=Presentation, "
         "ScreenName=N/A, ViewerStreamSelectionStrategy=N/A, EnableWildcardTokens=1, PublishOptions=N/A, "
         "PublishRemoteOptions=N/A, MemberRoleUpdateDeferredUntilFirstDataPublished=0]"},
        {"foreign and null pointers, no wildcard tokens", foreign.BuildPublishToChannelOptions(),
         "PublishToChannelOptions[ChannelOptions=NULL, ChannelId=N/A, MemberRole=Presenter, StreamType=Presentation, "
         "ScreenName=N/A, ViewerStreamSelectionStrategy=N/A, EnableWildcardTokens=0, PublishOptions=NULL, "
         "PublishRemoteOptions=NULL, MemberRoleUpdateDeferredUntilFirstDataPublished=0]"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ((PrintedChannelOptions<api::express::PublishToChannelOptions>(item.options)), item.printed);
    }
    const std::string printed =
        PrintedChannelOptions<api::express::PublishToChannelOptions>(full.BuildPublishToChannelOptions());
    EXPECT_EQ(printed.find("secret-token"), std::string::npos) << printed;
    for (const char* fragment :
         {"PublishToChannelOptions[ChannelOptions=ChannelOptions[Name=Name, Alias=alias, Description=N/A], "
          "ChannelId=c1, MemberRole=Moderator, StreamType=User, ScreenName=  screen , "
          "ViewerStreamSelectionStrategy=HighAvailability, EnableWildcardTokens=1, PublishOptions=N/A, "
          "PublishRemoteOptions=PublishRemoteOptions[",
          ", MemberRoleUpdateDeferredUntilFirstDataPublished=1]"}) {
        EXPECT_NE(printed.find(fragment), std::string::npos) << fragment << " in " << printed;
    }
}

// The room record names the channel's room, keeps every other value and shares the pointers.
TEST(ChannelExpressOptionsTest, PublishToChannelOptionsConvertToTheChannelsRoom) {
    const auto remote = ChannelOptionsTestRemote();
    api::express::PublishOptionsBuilder local(
        std::make_shared<const media::video::NativeRenderLayerReferenceFactory>());
    const auto publish = local.WithTags({"camera"}).BuildPublishOptions();
    struct Case {
        const char* name;
        std::function<void(api::express::PublishToChannelOptionsBuilder*)> build;
        boost::optional<std::string> roomAlias;  // of the converted room options; none when unset
        boost::optional<std::string> roomId;
        MemberRole role;
        StreamType type;
        bool wildcardTokens;
        size_t assertions;
    };
    const std::vector<Case> cases = {
        {"by id, the builder's defaults",
         [&](api::express::PublishToChannelOptionsBuilder* builder) {
             builder->WithChannelId("channel-1").WithPublishOptions(publish);
         },
         boost::none, std::string("channel-1"), MemberRole::Presenter, StreamType::Presentation, true, 0},
        {"by its options, role and type given",
         [&](api::express::PublishToChannelOptionsBuilder* builder) {
             builder
                 ->WithChannelOptions(std::make_shared<api::room::ChannelOptions>(std::string("Name"),
                                                                                  std::string("alias"), boost::none))
                 .WithMemberRole(MemberRole::Participant)
                 .WithStreamType(StreamType::Audio)
                 .WithPublishRemoteOptions(remote)
                 .WithoutWildcardTokens()
                 .WithScreenName(" presenter ")
                 .WithViewerStreamSelectionStrategy(tavrin::express::StreamSelectionStrategy::HighAvailability)
                 .WithMemberRoleUpdateDeferralUntilFirstDataPublished();
         },
         std::string("alias"), boost::none, MemberRole::Participant, StreamType::Audio, false, 0},
        {"foreign channel options count as unset",
         [&](api::express::PublishToChannelOptionsBuilder* builder) {
             builder->WithChannelOptions(std::make_shared<ChannelOptionsTestForeignChannelOptions>())
                 .WithChannelId("channel-2");
         },
         boost::none, std::string("channel-2"), MemberRole::Presenter, StreamType::Presentation, true, 1},
        {"null channel options count as unset",
         [&](api::express::PublishToChannelOptionsBuilder* builder) { builder->WithChannelOptions(nullptr); },
         boost::none, boost::none, MemberRole::Presenter, StreamType::Presentation, true, 1},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        api::express::PublishToChannelOptionsBuilder builder;
        item.build(&builder);
        const auto channel = OwnPublishToChannelOptions(builder.BuildPublishToChannelOptions());
        ASSERT_TRUE(channel);
        const tavrin::test::ExpectedDebugAssertions assertions;
        const auto room = std::dynamic_pointer_cast<const api::express::PublishToRoomOptions>(
            channel->ConvertToPublishToRoomOptions());
        ASSERT_TRUE(room);
        EXPECT_EQ(assertions.CountContaining("Channel options are of wrong type"), item.assertions);
        EXPECT_EQ(room->RoomOptions.is_initialized(), item.roomAlias.is_initialized());
        if (item.roomAlias && room->RoomOptions) {
            const auto roomOptions = std::dynamic_pointer_cast<const api::room::RoomOptions>(*room->RoomOptions);
            ASSERT_TRUE(roomOptions);
            EXPECT_EQ(roomOptions->GetAlias(), item.roomAlias);
            EXPECT_EQ(roomOptions->GetType(), boost::optional<tavrin::room::RoomType>(tavrin::room::RoomType::Channel));
        }
        EXPECT_EQ(room->RoomId, item.roomId);
        EXPECT_EQ(room->MemberRole, boost::optional<MemberRole>(item.role));
        EXPECT_EQ(room->StreamType, boost::optional<StreamType>(item.type));
        EXPECT_EQ(room->EnableWildcardTokens, boost::optional<bool>(item.wildcardTokens));
        EXPECT_EQ(room->ScreenName, channel->ScreenName);
        EXPECT_EQ(room->ViewerStreamSelectionStrategy, channel->ViewerStreamSelectionStrategy);
        EXPECT_EQ(room->PublishOptions, channel->PublishOptions);
        EXPECT_EQ(room->PublishRemoteOptions, channel->PublishRemoteOptions);
        EXPECT_EQ(room->MemberRoleUpdateDeferredUntilFirstDataPublished,
                  channel->MemberRoleUpdateDeferredUntilFirstDataPublished);
    }
    // A record of no builder's making, without role and type, still publishes as a presenter's presentation.
    const auto bare = std::make_shared<const api::express::PublishToChannelOptions>();
    const auto room =
        std::dynamic_pointer_cast<const api::express::PublishToRoomOptions>(bare->ConvertToPublishToRoomOptions());
    EXPECT_EQ(room->MemberRole, boost::optional<MemberRole>(MemberRole::Presenter));
    EXPECT_EQ(room->StreamType, boost::optional<StreamType>(StreamType::Presentation));
    EXPECT_FALSE(room->EnableWildcardTokens);
}

TEST(ChannelExpressOptionsTest, ChannelExpressOptionsBuildOnceFromTheSdksOwnRoomOptions) {
    const tavrin::test::ExpectedDebugAssertions assertions;
    api::express::ChannelExpressOptionsBuilder builder;
    EXPECT_THROW(builder.BuildChannelExpressOptions(), system::TavrinException);
    builder.WithRoomExpressOptions(std::make_shared<ChannelOptionsTestForeignRoomExpressOptions>());
    builder.WithRoomExpressOptions(nullptr);
    EXPECT_EQ(assertions.CountContaining("RoomExpressOptions are of wrong type"), 2u);
    EXPECT_THROW(builder.BuildChannelExpressOptions(), system::TavrinException);

    const auto roomOptions = ChannelOptionsTestRoomExpressOptions();
    builder.WithRoomExpressOptions(roomOptions);
    // Refused, the earlier value stays.
    builder.WithRoomExpressOptions(nullptr);
    const auto built = builder.BuildChannelExpressOptions();
    const std::string room = PrintedChannelOptions<api::express::RoomExpressOptions>(roomOptions);
    EXPECT_EQ(room.rfind("RoomExpressOptions[KovraExpressOptions=", 0), 0u) << room;
    EXPECT_EQ(PrintedChannelOptions<api::express::ChannelExpressOptions>(built),
              "ChannelExpressOptions[RoomExpressOptions=" + room + "]");
    EXPECT_EQ(std::dynamic_pointer_cast<const api::express::ChannelExpressOptions>(built)->GetRoomExpressOptions(),
              roomOptions);
    // The builder is spent.
    EXPECT_THROW(builder.BuildChannelExpressOptions(), system::TavrinException);
    EXPECT_THROW(api::express::ChannelExpressOptions(nullptr), system::TavrinException);
}

TEST(ChannelExpressOptionsTest, TheFactoryRefusesForeignOptionsBeforeMakingAnything) {
    for (const auto& options : std::vector<std::shared_ptr<const tavrin::express::ChannelExpressOptions>>{
             nullptr, std::make_shared<ChannelOptionsTestForeignChannelExpressOptions>()}) {
        try {
            tavrin::express::ChannelExpressFactory::CreateChannelExpress(options);
            ADD_FAILURE() << "no exception";
        } catch (const system::TavrinException& error) {
            EXPECT_NE(std::string(error.what()).find("ChannelExpress options are of wrong type"), std::string::npos)
                << error.what();
        }
    }
    // A Room Express object of no one's making is refused by the Channel Express object.
    EXPECT_THROW(tavrin::express::ChannelExpressFactory::CreateChannelExpress(nullptr, nullptr),
                 system::TavrinException);
    EXPECT_TRUE(std::dynamic_pointer_cast<api::express::ChannelExpressOptionsBuilder>(
        tavrin::express::ChannelExpressFactory::CreateChannelExpressOptionsBuilder()));
    EXPECT_TRUE(tavrin::express::ChannelExpressFactory::CreateJoinChannelOptionsBuilder());
    const auto publish = tavrin::express::ChannelExpressFactory::CreatePublishToChannelOptionsBuilder();
    ASSERT_TRUE(publish);
    const auto built = OwnPublishToChannelOptions(publish->BuildPublishToChannelOptions());
    ASSERT_TRUE(built);
    EXPECT_EQ(built->MemberRole, boost::optional<MemberRole>(MemberRole::Presenter));
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
