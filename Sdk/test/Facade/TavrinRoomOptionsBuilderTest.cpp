/*
 * Tests the public option builders and small value types that stand between an application and the
 * core. Mocks of the core builders are wrapped in the public builders, the setters are called with
 * public values, and the tests compare what arrives: converted text, enumerations, constraints,
 * unwrapped core objects or monitoring callbacks. The mocks are strict, so a call without an
 * expectation fails; this is how refused arguments are shown to stop before the core. Later tests
 * leave the builders and check null constructor arguments, device constraints, track options and
 * source device descriptions. Expectations come before the calls they describe.
 */
#include "Sdk/Facade/Kovra/TavrinDeviceConstraint.h"
#include "Sdk/Facade/TavrinInvalidArgumentException.h"
#include "Sdk/Facade/TavrinMediaTrackOptionsConverter.h"
#include "Sdk/Facade/TavrinSourceDeviceInfo.h"
#include "Sdk/Facade/TavrinStreamWrapper.h"
#include "Sdk/Facade/TavrinUserMediaStreamWrapper.h"

#include "Facade/TavrinChannelOptionsBuilderWrapper.h"
#include "Facade/TavrinChannelOptionsWrapper.h"
#include "Facade/TavrinJoinChannelOptionsBuilderWrapper.h"
#include "Facade/TavrinJoinChannelOptionsWrapper.h"
#include "Facade/TavrinJoinRoomOptionsBuilderWrapper.h"
#include "Facade/TavrinJoinRoomOptionsWrapper.h"
#include "Facade/TavrinKovraExpressOptionsWrapper.h"
#include "Facade/TavrinMonitorOptionsWrapper.h"
#include "Facade/TavrinPublishOptionsBuilderWrapper.h"
#include "Facade/TavrinPublishOptionsWrapper.h"
#include "Facade/TavrinPublishRemoteOptionsWrapper.h"
#include "Facade/TavrinPublishToRoomOptionsBuilderWrapper.h"
#include "Facade/TavrinPublishToRoomOptionsWrapper.h"
#include "Facade/TavrinRoomExpressOptionsBuilderWrapper.h"
#include "Facade/TavrinRoomExpressOptionsWrapper.h"
#include "Facade/TavrinRoomOptionsBuilderWrapper.h"
#include "Facade/TavrinRoomOptionsWrapper.h"
#include "Facade/TavrinSubscribeOptionsBuilderWrapper.h"
#include "Facade/TavrinSubscribeToMemberStreamOptionsBuilderWrapper.h"
#include "Facade/TavrinSubscribeToMemberStreamOptionsWrapper.h"

#include "CommonTest/CapturingLogSink.h"
#include "SdkTest/MockUserMediaStream.h"

#include "Common/Logging/LogLevel.h"
#include "Common/System/TavrinException.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace tavrin {
namespace facade {
namespace {

using ::testing::_;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Return;
using ::testing::ReturnRef;
using ::testing::SaveArg;

// The setters return a reference to the builder, for which gMock has no default value, so an
// expectation on them has to name ReturnRef. WithPreviewRenderer has two overloads, told apart by
// whether an argument is given; override makes the compiler check both against the interface.
class MockPublishOptionsBuilder : public express::PublishOptionsBuilder {
public:
    MOCK_METHOD(PublishOptionsBuilder&, WithCapabilities, (const std::vector<std::string>&), (override));
    MOCK_METHOD(PublishOptionsBuilder&, WithMediaConstraints, (const tavrin::kovra::UserMediaOptions&), (override));
    MOCK_METHOD(PublishOptionsBuilder&, WithUserMedia, (const std::shared_ptr<tavrin::kovra::UserMediaStream>&),
                (override));
    MOCK_METHOD(PublishOptionsBuilder&, WithPreviewRendererOptions, (const tavrin::kovra::RendererOptions&),
                (override));
    MOCK_METHOD(PublishOptionsBuilder&, WithPreviewRenderer, (const void*), (override));
    MOCK_METHOD(PublishOptionsBuilder&, WithPreviewRenderer, (), (override));
    MOCK_METHOD(PublishOptionsBuilder&, WithMonitor,
                (const SetupFailedCallback&, const StreamEndedCallback&,
                 const std::shared_ptr<const express::MonitorOptions>&),
                (override));
    MOCK_METHOD(PublishOptionsBuilder&, WithConnectOptions, (const std::vector<std::string>&), (override));
    MOCK_METHOD(PublishOptionsBuilder&, WithTags, (const std::vector<std::string>&), (override));
    MOCK_METHOD(PublishOptionsBuilder&, WithStreamToken, (const std::string&), (override));
    MOCK_METHOD(PublishOptionsBuilder&, WithPublishOptions, (const std::shared_ptr<const express::PublishOptions>&),
                (override));
    MOCK_METHOD(PublishOptionsBuilder&, WithSkipRetryOnUnauthorized, (), (override));
    MOCK_METHOD(std::shared_ptr<const express::PublishOptions>, BuildPublishOptions, (), (override));
};

class MockRoomExpressOptionsBuilder : public express::RoomExpressOptionsBuilder {
public:
    MOCK_METHOD(RoomExpressOptionsBuilder&, WithKovraExpressOptions,
                (const std::shared_ptr<const express::KovraExpressOptions>&), (override));
    MOCK_METHOD(std::shared_ptr<const express::RoomExpressOptions>, BuildRoomExpressOptions, (), (override));
};

// WithStreams takes core streams, so the wrapper must unwrap the public stream list before calling
// it; a refused list is expected not to arrive here.
class MockJoinRoomOptionsBuilder : public express::JoinRoomOptionsBuilder {
public:
    MOCK_METHOD(JoinRoomOptionsBuilder&, WithCapabilities, (const std::vector<std::string>&), (override));
    MOCK_METHOD(JoinRoomOptionsBuilder&, WithRole, (const room::MemberRole&), (override));
    MOCK_METHOD(JoinRoomOptionsBuilder&, WithScreenName, (const std::string&), (override));
    MOCK_METHOD(JoinRoomOptionsBuilder&, WithRoomId, (const std::string&), (override));
    MOCK_METHOD(JoinRoomOptionsBuilder&, WithRoomAlias, (const std::string&), (override));
    MOCK_METHOD(JoinRoomOptionsBuilder&, WithStreams, (const std::vector<std::shared_ptr<room::Stream>>&), (override));
    MOCK_METHOD(std::shared_ptr<const express::JoinRoomOptions>, BuildJoinRoomOptions, (), (override));
};

class MockPublishToRoomOptionsBuilder : public express::PublishToRoomOptionsBuilder {
public:
    MOCK_METHOD(PublishToRoomOptionsBuilder&, WithRoomOptions, (const std::shared_ptr<const room::RoomOptions>&),
                (override));
    MOCK_METHOD(PublishToRoomOptionsBuilder&, WithRoomId, (const std::string&), (override));
    MOCK_METHOD(PublishToRoomOptionsBuilder&, WithMemberRole, (const room::MemberRole&), (override));
    MOCK_METHOD(PublishToRoomOptionsBuilder&, WithStreamType, (const room::StreamType&), (override));
    MOCK_METHOD(PublishToRoomOptionsBuilder&, WithScreenName, (const std::string&), (override));
    MOCK_METHOD(PublishToRoomOptionsBuilder&, WithViewerStreamSelectionStrategy,
                (const express::StreamSelectionStrategy&), (override));
    MOCK_METHOD(PublishToRoomOptionsBuilder&, WithWildcardTokens, (), (override));
    MOCK_METHOD(PublishToRoomOptionsBuilder&, WithPublishOptions,
                (const std::shared_ptr<const express::PublishOptions>&), (override));
    MOCK_METHOD(PublishToRoomOptionsBuilder&, WithPublishRemoteOptions,
                (const std::shared_ptr<const express::PublishRemoteOptions>&), (override));
    MOCK_METHOD(PublishToRoomOptionsBuilder&, WithMemberRoleUpdateDeferralUntilFirstDataPublished, (), (override));
    MOCK_METHOD(std::shared_ptr<const express::PublishToRoomOptions>, BuildPublishToRoomOptions, (), (override));
};

class MockRoomOptionsBuilder : public room::RoomOptionsBuilder {
public:
    MOCK_METHOD(RoomOptionsBuilder&, WithName, (const std::string&), (override));
    MOCK_METHOD(RoomOptionsBuilder&, WithAlias, (const std::string&), (override));
    MOCK_METHOD(RoomOptionsBuilder&, WithDescription, (const std::string&), (override));
    MOCK_METHOD(RoomOptionsBuilder&, WithType, (const room::RoomType&), (override));
    MOCK_METHOD(RoomOptionsBuilder&, WithOptions, (const std::vector<std::string>&), (override));
    MOCK_METHOD(std::shared_ptr<room::RoomOptions>, BuildRoomOptions, (), (override));
};

class MockJoinChannelOptionsBuilder : public express::JoinChannelOptionsBuilder {
public:
    MOCK_METHOD(JoinChannelOptionsBuilder&, WithRendererOptions, (const tavrin::kovra::RendererOptions&), (override));
    MOCK_METHOD(JoinChannelOptionsBuilder&, WithRenderer, (const void* const&), (override));
    MOCK_METHOD(JoinChannelOptionsBuilder&, WithAudioOnlyRenderer, (), (override));
    MOCK_METHOD(JoinChannelOptionsBuilder&, WithRenderer, (), (override));
    MOCK_METHOD(JoinChannelOptionsBuilder&, WithStreamSelectionStrategy, (const express::StreamSelectionStrategy&),
                (override));
    MOCK_METHOD(JoinChannelOptionsBuilder&, WithJoinRoomOptions,
                (const std::shared_ptr<const express::JoinRoomOptions>&), (override));
    MOCK_METHOD(JoinChannelOptionsBuilder&, WithStreamToken, (const std::string&), (override));
    MOCK_METHOD(JoinChannelOptionsBuilder&, WithSkipRetryOnUnauthorized, (), (override));
    MOCK_METHOD(std::shared_ptr<const express::JoinChannelOptions>, BuildJoinChannelOptions, (), (override));
};

// WithMonitor has the same shape here as in the publish and subscribe mocks, which is what lets
// MonitorTestCallOn drive the three through one template.
class MockSubscribeToMemberStreamOptionsBuilder : public express::SubscribeToMemberStreamOptionsBuilder {
public:
    MOCK_METHOD(SubscribeToMemberStreamOptionsBuilder&, WithCapabilities, (const std::vector<std::string>&),
                (override));
    MOCK_METHOD(SubscribeToMemberStreamOptionsBuilder&, WithRendererOptions, (const tavrin::kovra::RendererOptions&),
                (override));
    MOCK_METHOD(SubscribeToMemberStreamOptionsBuilder&, WithRenderer, (const void* const&), (override));
    MOCK_METHOD(SubscribeToMemberStreamOptionsBuilder&, WithAudioOnlyRenderer, (), (override));
    MOCK_METHOD(SubscribeToMemberStreamOptionsBuilder&, WithRenderer, (), (override));
    MOCK_METHOD(SubscribeToMemberStreamOptionsBuilder&, WithMonitor,
                (const SetupFailedCallback&, const StreamEndedCallback&,
                 const std::shared_ptr<const express::MonitorOptions>&),
                (override));
    MOCK_METHOD(SubscribeToMemberStreamOptionsBuilder&, WithConnectOptions, (const std::vector<std::string>&),
                (override));
    MOCK_METHOD(SubscribeToMemberStreamOptionsBuilder&, WithTags, (const std::vector<std::string>&), (override));
    MOCK_METHOD(SubscribeToMemberStreamOptionsBuilder&, WithStreamToken, (const std::string&), (override));
    MOCK_METHOD(SubscribeToMemberStreamOptionsBuilder&, WithSkipRetryOnUnauthorized, (), (override));
    MOCK_METHOD(std::shared_ptr<const express::SubscribeToMemberStreamOptions>, BuildSubscribeToMemberStreamOptions, (),
                (override));
};

class MonitorTestSubscribeOptionsBuilder : public express::SubscribeOptionsBuilder {
public:
    MOCK_METHOD(SubscribeOptionsBuilder&, WithStreamId, (const std::string&), (override));
    MOCK_METHOD(SubscribeOptionsBuilder&, WithCapabilities, (const std::vector<std::string>&), (override));
    MOCK_METHOD(SubscribeOptionsBuilder&, WithRendererOptions, (const tavrin::kovra::RendererOptions&), (override));
    MOCK_METHOD(SubscribeOptionsBuilder&, WithRenderer, (const void* const&), (override));
    MOCK_METHOD(SubscribeOptionsBuilder&, WithAudioOnlyRenderer, (), (override));
    MOCK_METHOD(SubscribeOptionsBuilder&, WithRenderer, (), (override));
    MOCK_METHOD(SubscribeOptionsBuilder&, WithMonitor,
                (const SetupFailedCallback&, const StreamEndedCallback&,
                 const std::shared_ptr<const express::MonitorOptions>&),
                (override));
    MOCK_METHOD(SubscribeOptionsBuilder&, WithConnectOptions, (const std::vector<std::string>&), (override));
    MOCK_METHOD(SubscribeOptionsBuilder&, WithTags, (const std::vector<std::string>&), (override));
    MOCK_METHOD(SubscribeOptionsBuilder&, WithStreamToken, (const std::string&), (override));
    MOCK_METHOD(SubscribeOptionsBuilder&, WithSkipRetryOnUnauthorized, (), (override));
    MOCK_METHOD(std::shared_ptr<const express::SubscribeOptions>, BuildSubscribeOptions, (), (override));
};

// A core action that counts how often it is performed, so a test can show that a public wrapper
// forwards to the very action it was made from. Dismissal leaves no trace.
class MonitorTestOptionalAction : public common::OptionalAction {
public:
    bool IsPresent() const override { return true; }
    void Perform() override { ++performed; }
    void Dismiss() override {}
    int performed = 0;
};

// A member's stream, standing for what the room service makes.
class RoomBuilderTestStream : public room::Stream {
public:
    const std::string& GetStreamUri() const override { return uri_; }
    const room::StreamType& GetStreamType() const override { return type_; }
    std::shared_ptr<common::Observable<room::TrackState>> GetObservableAudioState() const override { return nullptr; }
    std::shared_ptr<common::Observable<room::TrackState>> GetObservableVideoState() const override { return nullptr; }

private:
    // Both getters return references, so the values have to be members that live as long as the
    // stream.
    const std::string uri_ = "kovra://example.com/stream";
    const room::StreamType type_ = room::StreamType::User;
};

// BuildChannelOptions can be made to return null, which a test uses to see what the wrapper does
// when the core yields nothing.
class MockChannelOptionsBuilder : public room::ChannelOptionsBuilder {
public:
    MOCK_METHOD(ChannelOptionsBuilder&, WithName, (const std::string&), (override));
    MOCK_METHOD(ChannelOptionsBuilder&, WithAlias, (const std::string&), (override));
    MOCK_METHOD(ChannelOptionsBuilder&, WithDescription, (const std::string&), (override));
    MOCK_METHOD(std::shared_ptr<room::ChannelOptions>, BuildChannelOptions, (), (override));
};

// Opaque core options, standing for what the core builders make.
class RoomBuilderTestKovraExpressOptions : public express::KovraExpressOptions {};
class RoomBuilderTestPublishOptions : public express::PublishOptions {};
class RoomBuilderTestPublishRemoteOptions : public express::PublishRemoteOptions {};
class RoomBuilderTestJoinRoomOptions : public express::JoinRoomOptions {};
class RoomBuilderTestRoomOptions : public room::RoomOptions {};
class RoomBuilderTestMonitorOptions : public express::MonitorOptions {};

// A public options object of the application's own making, which no builder can read.
class RoomBuilderTestForeignPublishOptions : public TavrinPublishOptions {};
// The two kinds of foreign object are treated differently: withPublishOptions refuses one with the
// same message as for null, whereas withMonitor takes foreign monitor options as absent.
class RoomBuilderTestForeignMonitorOptions : public TavrinMonitorOptions {};

// Makes a strict mock but gives it out as the plain mock type, so tests and fixture members need
// not spell StrictMock. A core call without a matching expectation fails the test, which is how a
// refused argument is shown not to have got through.
template <typename Mock>
std::shared_ptr<Mock> StrictCore() {
    return std::make_shared<::testing::StrictMock<Mock>>();
}

// Google Test makes a new fixture for each test, so expectations do not carry over. The cores are
// declared before the wrappers because members are initialised in declaration order and each
// wrapper is built from its core. The tests keep the cores to set expectations and call the
// wrappers.
struct RoomBuilderFixture : ::testing::Test {
    std::shared_ptr<MockPublishOptionsBuilder> publishCore = StrictCore<MockPublishOptionsBuilder>();
    std::shared_ptr<MockRoomExpressOptionsBuilder> roomExpressCore = StrictCore<MockRoomExpressOptionsBuilder>();
    std::shared_ptr<MockJoinRoomOptionsBuilder> joinRoomCore = StrictCore<MockJoinRoomOptionsBuilder>();
    std::shared_ptr<MockPublishToRoomOptionsBuilder> publishToRoomCore = StrictCore<MockPublishToRoomOptionsBuilder>();
    std::shared_ptr<MockRoomOptionsBuilder> roomOptionsCore = StrictCore<MockRoomOptionsBuilder>();
    std::shared_ptr<MockJoinChannelOptionsBuilder> joinChannelCore = StrictCore<MockJoinChannelOptionsBuilder>();

    // Held by shared_ptr, since the setters return the builder as a pointer that the tests compare
    // with this one.
    std::shared_ptr<TavrinPublishOptionsBuilderWrapper> publish =
        std::make_shared<TavrinPublishOptionsBuilderWrapper>(publishCore);
    std::shared_ptr<TavrinRoomExpressOptionsBuilderWrapper> roomExpress =
        std::make_shared<TavrinRoomExpressOptionsBuilderWrapper>(roomExpressCore);
    std::shared_ptr<TavrinJoinRoomOptionsBuilderWrapper> joinRoom =
        std::make_shared<TavrinJoinRoomOptionsBuilderWrapper>(joinRoomCore);
    std::shared_ptr<TavrinPublishToRoomOptionsBuilderWrapper> publishToRoom =
        std::make_shared<TavrinPublishToRoomOptionsBuilderWrapper>(publishToRoomCore);
    std::shared_ptr<TavrinRoomOptionsBuilderWrapper> roomOptions =
        std::make_shared<TavrinRoomOptionsBuilderWrapper>(roomOptionsCore);
    std::shared_ptr<TavrinJoinChannelOptionsBuilderWrapper> joinChannel =
        std::make_shared<TavrinJoinChannelOptionsBuilderWrapper>(joinChannelCore);
};

// Absent text, unreadable text, enumerations and lists are converted by the wrappers before the
// core sees them. The chained calls also show that a setter gives back something further setters
// can be called on; the first chain is compared with the builder itself.
TEST_F(RoomBuilderFixture, TextsAndEnumerationsReachTheCoreConverted) {
    // Absent text is not skipped: std::nullopt arrives as the four characters null, here and for
    // the screen name, room name and stream token below.
    EXPECT_CALL(*joinRoomCore, WithRoomId("null")).WillOnce(ReturnRef(*joinRoomCore));
    // The byte 0xC0 cannot occur in valid UTF-8, so the wrapper sends this fixed text in place of
    // the input instead of failing.
    EXPECT_CALL(*joinRoomCore, WithRoomAlias("not UTF8 convertible")).WillOnce(ReturnRef(*joinRoomCore));
    EXPECT_CALL(*joinRoomCore, WithScreenName("viewer")).WillOnce(ReturnRef(*joinRoomCore));
    EXPECT_CALL(*joinRoomCore, WithRole(room::MemberRole::Audience)).WillOnce(ReturnRef(*joinRoomCore));
    // ElementsAre checks order and count, so the list must arrive complete and in the order given.
    EXPECT_CALL(*joinRoomCore, WithCapabilities(ElementsAre("streaming", "hd"))).WillOnce(ReturnRef(*joinRoomCore));
    EXPECT_EQ(joinRoom->withRoomId(std::nullopt)
                  ->withRoomAlias(std::string("\xc0"))
                  ->withScreenName(std::string("viewer"))
                  ->withRole(TavrinMemberRole::Audience)
                  ->withCapabilities(std::vector<TavrinString>{std::string("streaming"), std::string("hd")}),
              joinRoom);

    EXPECT_CALL(*publishToRoomCore, WithRoomId("room-1")).WillOnce(ReturnRef(*publishToRoomCore));
    EXPECT_CALL(*publishToRoomCore, WithMemberRole(room::MemberRole::Presenter))
        .WillOnce(ReturnRef(*publishToRoomCore));
    EXPECT_CALL(*publishToRoomCore, WithStreamType(room::StreamType::Presentation))
        .WillOnce(ReturnRef(*publishToRoomCore));
    EXPECT_CALL(*publishToRoomCore, WithScreenName("null")).WillOnce(ReturnRef(*publishToRoomCore));
    EXPECT_CALL(*publishToRoomCore, WithViewerStreamSelectionStrategy(express::StreamSelectionStrategy::MostRecent))
        .WillOnce(ReturnRef(*publishToRoomCore));
    EXPECT_CALL(*publishToRoomCore, WithWildcardTokens()).WillOnce(ReturnRef(*publishToRoomCore));
    EXPECT_CALL(*publishToRoomCore, WithMemberRoleUpdateDeferralUntilFirstDataPublished())
        .WillOnce(ReturnRef(*publishToRoomCore));
    publishToRoom->withRoomId(std::string("room-1"))
        ->withMemberRole(TavrinMemberRole::Presenter)
        ->withStreamType(TavrinStreamType::Presentation)
        ->withScreenName(std::nullopt)
        ->withViewerStreamSelectionStrategy(TavrinStreamSelectionStrategy::MostRecent)
        ->withWildcardTokens()
        ->withMemberRoleUpdateDeferralUntilFirstDataPublished();

    EXPECT_CALL(*roomOptionsCore, WithName("null")).WillOnce(ReturnRef(*roomOptionsCore));
    EXPECT_CALL(*roomOptionsCore, WithAlias("alias")).WillOnce(ReturnRef(*roomOptionsCore));
    EXPECT_CALL(*roomOptionsCore, WithDescription("")).WillOnce(ReturnRef(*roomOptionsCore));
    EXPECT_CALL(*roomOptionsCore, WithType(room::RoomType::TownHall)).WillOnce(ReturnRef(*roomOptionsCore));
    // An absent list becomes an empty list, unlike absent text, which becomes a word.
    EXPECT_CALL(*roomOptionsCore, WithOptions(IsEmpty())).WillOnce(ReturnRef(*roomOptionsCore));
    roomOptions->withName(std::nullopt)
        ->withAlias(std::string("alias"))
        ->withDescription(std::string())
        ->withType(TavrinRoomType::TownHall)
        ->withOptions(std::nullopt);

    EXPECT_CALL(*joinChannelCore, WithStreamSelectionStrategy(express::StreamSelectionStrategy::HighAvailability))
        .WillOnce(ReturnRef(*joinChannelCore));
    EXPECT_CALL(*joinChannelCore, WithStreamToken("null")).WillOnce(ReturnRef(*joinChannelCore));
    joinChannel->withStreamSelectionStrategy(TavrinStreamSelectionStrategy::HighAvailability)
        ->withStreamToken(std::nullopt);
}

// Uses no fixture, as the two builders here are not among its members. Besides conversion it
// covers a null options object and a core that builds nothing.
TEST(TavrinMemberStreamAndChannelBuilderTest, SettersConvertAndReturnTheBuilder) {
    const auto memberCore = StrictCore<MockSubscribeToMemberStreamOptionsBuilder>();
    const auto member = std::make_shared<TavrinSubscribeToMemberStreamOptionsBuilderWrapper>(memberCore);
    EXPECT_CALL(*memberCore, WithCapabilities(ElementsAre("real-time"))).WillOnce(ReturnRef(*memberCore));
    EXPECT_CALL(*memberCore, WithTags(IsEmpty())).WillOnce(ReturnRef(*memberCore));
    EXPECT_CALL(*memberCore, WithConnectOptions(ElementsAre("a", "b"))).WillOnce(ReturnRef(*memberCore));
    EXPECT_CALL(*memberCore, WithStreamToken("null")).WillOnce(ReturnRef(*memberCore));
    EXPECT_CALL(*memberCore, WithAudioOnlyRenderer()).WillOnce(ReturnRef(*memberCore));
    EXPECT_CALL(*memberCore, WithSkipRetryOnUnauthorized()).WillOnce(ReturnRef(*memberCore));
    tavrin::kovra::RendererOptions received;
    // One call is allowed although the chain below makes two: the one with nullptr has to stop in
    // the wrapper and still return the builder. If it went through, the second call would exceed
    // WillOnce and fail.
    EXPECT_CALL(*memberCore, WithRendererOptions(_))
        .WillOnce(::testing::DoAll(SaveArg<0>(&received), ReturnRef(*memberCore)));
    auto rendererOptions = std::make_shared<TavrinRendererOptions>();
    rendererOptions->setUseNullVideoDevice(true);
    EXPECT_EQ(member->withCapabilities(std::vector<TavrinString>{std::string("real-time")})
                  ->withTags(std::nullopt)
                  ->withConnectOptions(std::vector<TavrinString>{std::string("a"), std::string("b")})
                  ->withStreamToken(std::nullopt)
                  ->withAudioOnlyRenderer()
                  ->withSkipRetryOnUnauthorized()
                  ->withRendererOptions(nullptr)
                  ->withRendererOptions(rendererOptions),
              member);
    EXPECT_TRUE(received.useNullVideoDevice);

    const auto channelCore = StrictCore<MockChannelOptionsBuilder>();
    const auto channel = std::make_shared<TavrinChannelOptionsBuilderWrapper>(channelCore);
    EXPECT_CALL(*channelCore, WithName("null")).WillOnce(ReturnRef(*channelCore));
    // E2 82 begins a three-byte UTF-8 sequence whose last byte is missing, so a cut-off character
    // counts as unreadable just like a wrong byte.
    EXPECT_CALL(*channelCore, WithAlias("not UTF8 convertible")).WillOnce(ReturnRef(*channelCore));
    EXPECT_CALL(*channelCore, WithDescription("News")).WillOnce(ReturnRef(*channelCore));
    EXPECT_EQ(channel->withName(std::nullopt)->withAlias(std::string("\xe2\x82"))->withDescription(std::string("News")),
              channel);
    // A null result from the core must come out as an exception, not as a null options object the
    // application would find out about later.
    EXPECT_CALL(*channelCore, BuildChannelOptions()).WillOnce(Return(nullptr));
    EXPECT_THROW(channel->buildChannelOptions(), system::TavrinException);
}

// The public enumerations can hold numbers outside their named members, so the wrappers must check
// the value before calling the core. No expectation is set, hence a core call in these cases would
// fail the strict mock as well.
TEST_F(RoomBuilderFixture, OutOfRangeEnumerationsLeaveTheCoreUntouched) {
    // The second entry is 4294967297, that is 2^32 + 1: cut down to 32 bits it would become 1, so
    // the test catches a conversion that narrows before it checks. The entry with -1 covers
    // negative numbers, and the remaining ones are small numbers without a core counterpart.
    const std::vector<std::function<void()>> calls = {
        [&] { joinRoom->withRole(static_cast<TavrinMemberRole>(4)); },
        [&] { joinRoom->withRole(static_cast<TavrinMemberRole>((int64_t{1} << 32) + 1)); },
        [&] { publishToRoom->withMemberRole(static_cast<TavrinMemberRole>(-1)); },
        [&] { publishToRoom->withStreamType(static_cast<TavrinStreamType>(3)); },
        [&] { publishToRoom->withViewerStreamSelectionStrategy(static_cast<TavrinStreamSelectionStrategy>(2)); },
        [&] { roomOptions->withType(static_cast<TavrinRoomType>(5)); },
        [&] { joinChannel->withStreamSelectionStrategy(static_cast<TavrinStreamSelectionStrategy>(2)); },
    };
    // The index in the message tells which entry failed, as the lambdas carry no name.
    for (size_t index = 0; index < calls.size(); ++index) {
        EXPECT_THROW(calls[index](), system::TavrinException) << index;
    }
}

// Options nested in other options are not copied: the wrapper takes the core object out of the
// public one and passes the same shared pointer on. The mock arguments are compared as shared
// pointers, so an equal copy would not match.
TEST_F(RoomBuilderFixture, NestedOptionsPassTheirCoreOptionsShared) {
    const auto kovraExpressOptions = std::make_shared<RoomBuilderTestKovraExpressOptions>();
    const auto publishOptions = std::make_shared<RoomBuilderTestPublishOptions>();
    const auto publishRemoteOptions = std::make_shared<RoomBuilderTestPublishRemoteOptions>();
    const auto joinRoomOptions = std::make_shared<RoomBuilderTestJoinRoomOptions>();
    const auto coreRoomOptions = std::make_shared<RoomBuilderTestRoomOptions>();
    EXPECT_CALL(*roomExpressCore,
                WithKovraExpressOptions(std::shared_ptr<const express::KovraExpressOptions>(kovraExpressOptions)))
        .WillOnce(ReturnRef(*roomExpressCore));
    EXPECT_CALL(*publishToRoomCore, WithPublishOptions(std::shared_ptr<const express::PublishOptions>(publishOptions)))
        .WillOnce(ReturnRef(*publishToRoomCore));
    EXPECT_CALL(*publishToRoomCore,
                WithPublishRemoteOptions(std::shared_ptr<const express::PublishRemoteOptions>(publishRemoteOptions)))
        .WillOnce(ReturnRef(*publishToRoomCore));
    EXPECT_CALL(*publishToRoomCore, WithRoomOptions(std::shared_ptr<const room::RoomOptions>(coreRoomOptions)))
        .WillOnce(ReturnRef(*publishToRoomCore));
    EXPECT_CALL(*joinChannelCore, WithJoinRoomOptions(std::shared_ptr<const express::JoinRoomOptions>(joinRoomOptions)))
        .WillOnce(ReturnRef(*joinChannelCore));
    roomExpress->withKovraExpressOptions(std::make_shared<TavrinKovraExpressOptionsWrapper>(kovraExpressOptions));
    publishToRoom->withPublishOptions(std::make_shared<TavrinPublishOptionsWrapper>(publishOptions))
        ->withPublishRemoteOptions(std::make_shared<TavrinPublishRemoteOptionsWrapper>(publishRemoteOptions))
        ->withRoomOptions(std::make_shared<TavrinRoomOptionsWrapper>(coreRoomOptions));
    joinChannel->withJoinRoomOptions(std::make_shared<TavrinJoinRoomOptionsWrapper>(joinRoomOptions));

    // Built room options come back as an object the publish builder reads.
    EXPECT_CALL(*roomOptionsCore, BuildRoomOptions()).WillOnce(Return(coreRoomOptions));
    const auto built = std::dynamic_pointer_cast<TavrinRoomOptionsWrapper>(roomOptions->buildRoomOptions());
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->roomOptions(), coreRoomOptions);
}

// A track without constraints and a track with two kinds of them go through in one call, so a
// mix-up between audio and video shows in several checks.
TEST_F(RoomBuilderFixture, MediaConstraintsReachTheCoreAudioThenVideo) {
    auto constraints = std::make_shared<TavrinUserMediaOptions>();
    // Turning off audio alone makes the tracks distinguishable: after a swap
    // received.audio.enabled would be true and received.video.enabled false.
    constraints->audio()->setEnabled(false);
    constraints->video()->capabilityConstraints()[TavrinDeviceCapability::Height] = {
        facade::kovra::TavrinDeviceConstraint::initWithDouble(720, TavrinConstraintType::Max)};
    constraints->video()->capabilityConstraints()[TavrinDeviceCapability::FacingMode] = {
        facade::kovra::TavrinDeviceConstraint::initWithFacingMode(TavrinFacingMode::User)};
    tavrin::kovra::UserMediaOptions received;
    EXPECT_CALL(*publishCore, WithMediaConstraints(_))
        .WillOnce(::testing::DoAll(SaveArg<0>(&received), ReturnRef(*publishCore)));
    EXPECT_EQ(publish->withMediaConstraints(constraints), publish);
    EXPECT_FALSE(received.audio.enabled);
    EXPECT_TRUE(received.audio.capabilityConstraints.empty());
    EXPECT_TRUE(received.video.enabled);
    ASSERT_EQ(received.video.capabilityConstraints.size(), 2u);
    const auto& height = received.video.capabilityConstraints.at(tavrin::kovra::DeviceCapability::Height);
    ASSERT_EQ(height.size(), 1u);
    EXPECT_EQ(height[0].GetConstraintType(), tavrin::kovra::ConstraintType::Max);
    EXPECT_EQ(height[0].GetNumber(), 720);
    EXPECT_EQ(received.video.capabilityConstraints.at(tavrin::kovra::DeviceCapability::FacingMode)[0].GetFacingMode(),
              tavrin::kovra::FacingMode::User);

    EXPECT_CALL(*publishCore, WithStreamToken("null")).WillOnce(ReturnRef(*publishCore));
    EXPECT_CALL(*publishCore, WithTags(IsEmpty())).WillOnce(ReturnRef(*publishCore));
    EXPECT_CALL(*publishCore, WithPreviewRenderer()).WillOnce(ReturnRef(*publishCore));
    EXPECT_CALL(*publishCore, WithSkipRetryOnUnauthorized()).WillOnce(ReturnRef(*publishCore));
    publish->withStreamToken(std::nullopt)
        ->withTags(std::nullopt)
        ->withPreviewRenderer()
        ->withSkipRetryOnUnauthorized();
    // No expectation exists for WithPreviewRendererOptions, so null options must be dropped in the
    // wrapper; the call is still accepted and returns the builder.
    EXPECT_EQ(publish->withPreviewRendererOptions(nullptr), publish);
}

// Every refusal of the builders that take option objects: logged at Warn through "ApiObjC", thrown as
// TavrinInvalidArgumentException, and nothing reaches the core (strict mocks).
TEST_F(RoomBuilderFixture, RefusedArguments) {
    // The reason is the exception's own text; the logged line is the class and method name, a
    // colon and that same reason. For instance withStreams logs
    // "TavrinJoinRoomOptionsBuilderWrapper::withStreams: streams is null" and throws "streams is
    // null".
    struct Refusal {
        std::function<void()> call;
        const char* logged;
        const char* reason;
    };
    // Foreign publish options appear beside the null ones with the same texts, because a builder
    // that cannot find a core object inside has nothing to pass on. An absent stream list and a
    // null stream inside a list are kept apart by their reasons, "streams is null" and "stream is
    // null".
    const std::vector<Refusal> refusals = {
        {[&] { publish->withMediaConstraints(nullptr); },
         "TavrinPublishOptionsBuilderWrapper::withMediaConstraints: mediaConstraints is null",
         "mediaConstraints is null"},
        {[&] { roomExpress->withKovraExpressOptions(nullptr); },
         "TavrinRoomExpressOptionsBuilderWrapper::withKovraExpressOptions: options is null", "options is null"},
        {[&] { publishToRoom->withRoomOptions(nullptr); },
         "TavrinPublishToRoomOptionsBuilderWrapper::withRoomOptions: roomOptions is null", "roomOptions is null"},
        {[&] { publishToRoom->withPublishOptions(nullptr); },
         "TavrinPublishToRoomOptionsBuilderWrapper::withPublishOptions: publishOptions is null",
         "publishOptions is null"},
        {[&] { publishToRoom->withPublishOptions(std::make_shared<RoomBuilderTestForeignPublishOptions>()); },
         "TavrinPublishToRoomOptionsBuilderWrapper::withPublishOptions: publishOptions is null",
         "publishOptions is null"},
        {[&] { publishToRoom->withPublishRemoteOptions(nullptr); },
         "TavrinPublishToRoomOptionsBuilderWrapper::withPublishRemoteOptions: publishRemoteOptions is null",
         "publishRemoteOptions is null"},
        {[&] { publish->withUserMedia(nullptr); },
         "TavrinPublishOptionsBuilderWrapper::withUserMedia: userMediaStream is null", "userMediaStream is null"},
        {[&] { joinRoom->withStreams(std::nullopt); },
         "TavrinJoinRoomOptionsBuilderWrapper::withStreams: streams is null", "streams is null"},
        {[&] {
             // The first stream is valid and the second null. The whole list is refused: the
             // strict joinRoomCore would report a call made with just the first.
             joinRoom->withStreams(std::vector<std::shared_ptr<TavrinStreamWrapper>>{
                 std::make_shared<TavrinStreamWrapper>(std::make_shared<RoomBuilderTestStream>()), nullptr});
         },
         "TavrinJoinRoomOptionsBuilderWrapper::withStreams: stream is null", "stream is null"},
        {[&] { joinChannel->withJoinRoomOptions(nullptr); },
         "TavrinJoinChannelOptionsBuilderWrapper::withJoinRoomOptions: joinRoomOptions is null",
         "joinRoomOptions is null"},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.logged);
        // A new sink for each refusal, made before the call, keeps the lines of earlier entries
        // out of the count.
        const test::CapturingLogSink log;
        try {
            refusal.call();
            // Reached when the setter accepted the argument. The failure is not fatal, so the log
            // checks that follow still run.
            ADD_FAILURE() << "taken";
        } catch (const TavrinInvalidArgumentException& exception) {
            EXPECT_EQ(exception.reason(), refusal.reason);
        }
        std::vector<test::CapturingLogSink::Line> lines;
        for (const auto& line : log.Lines()) {
            if (line.channel == "ApiObjC") {
                lines.push_back(line);
            }
        }
        // Exactly one line is wanted: none would hide the refusal, two would mean it was logged
        // twice. The assertion also guards the index 0 below.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, static_cast<int>(logging::LogLevel::Warn));
        EXPECT_EQ(lines[0].message, refusal.logged);
    }
}

// What withMonitor handed a core builder.
struct MonitorTestCapture {
    // The callback types are those of the subscribe builder and are used for the other two
    // builders as well; this works as long as their callback types can be assigned to these.
    express::SubscribeOptionsBuilder::SetupFailedCallback setupFailed;
    express::SubscribeOptionsBuilder::StreamEndedCallback streamEnded;
    std::shared_ptr<const express::MonitorOptions> options;
};

// Calls withMonitor on one builder over a strict core mock, checks it returned the builder, and gives what
// reached the core.
using MonitorTestCall =
    std::function<MonitorTestCapture(const TavrinMonitorSetupFailedCallback&, const TavrinMonitorStreamEndedCallback&,
                                     const std::shared_ptr<TavrinMonitorOptions>&)>;

// Binds one pair of core mock and wrapper class and hides both behind MonitorTestCall, so the
// tests can loop over builders of different types. A new core and builder are made at every call,
// so captures do not influence each other.
template <typename CoreMock, typename Wrapper>
MonitorTestCall MonitorTestCallOn() {
    return [](const TavrinMonitorSetupFailedCallback& setupFailed, const TavrinMonitorStreamEndedCallback& streamEnded,
              const std::shared_ptr<TavrinMonitorOptions>& options) {
        const auto core = StrictCore<CoreMock>();
        const auto builder = std::make_shared<Wrapper>(core);
        MonitorTestCapture capture;
        // DoAll runs the saves in order and takes its return value from the last action, so
        // ReturnRef has to stay at the end.
        EXPECT_CALL(*core, WithMonitor(_, _, _))
            .WillOnce(::testing::DoAll(SaveArg<0>(&capture.setupFailed), SaveArg<1>(&capture.streamEnded),
                                       SaveArg<2>(&capture.options), ReturnRef(*core)));
        EXPECT_EQ(builder->withMonitor(setupFailed, streamEnded, options), builder);
        ::testing::Mock::VerifyAndClearExpectations(core.get());
        // Core and builder go out of scope here, while the tests call the captured functions
        // afterwards; those functions must therefore hold what they need and not refer back to the
        // builder. The expectations cleared above pointed into the local capture, so they end
        // before it does.
        return capture;
    };
}

// The name of an entry goes into the trace, as a failure would otherwise not say which builder was
// being tested. Another builder with the same withMonitor arguments can be covered by one more
// entry here.
const std::vector<std::pair<const char*, MonitorTestCall>>& MonitorTestBuilders() {
    static const std::vector<std::pair<const char*, MonitorTestCall>> builders = {
        {"publish", MonitorTestCallOn<MockPublishOptionsBuilder, TavrinPublishOptionsBuilderWrapper>()},
        {"subscribe", MonitorTestCallOn<MonitorTestSubscribeOptionsBuilder, TavrinSubscribeOptionsBuilderWrapper>()},
        {"member stream", MonitorTestCallOn<MockSubscribeToMemberStreamOptionsBuilder,
                                            TavrinSubscribeToMemberStreamOptionsBuilderWrapper>()},
    };
    return builders;
}

// Plays the core by calling the captured functions and watches what the application's functions
// receive. Statuses and reasons come converted, and a report with an action gets its own action
// wrapper, even if the core action is the same.
TEST(TavrinMonitorBuilderTest, ReportsReachTheApplicationConvertedWithANewActionEachTime) {
    for (const auto& [name, withMonitor] : MonitorTestBuilders()) {
        SCOPED_TRACE(name);
        // The lambdas below refer to these vectors, so they have to exist for as long as the
        // captured functions are called.
        std::vector<std::pair<TavrinRequestStatus, std::shared_ptr<TavrinOptionalActionWrapper>>> setupFailures;
        std::vector<std::tuple<TavrinStreamEndedReason, TavrinString, std::shared_ptr<TavrinOptionalActionWrapper>>>
            endings;
        const auto coreOptions = std::make_shared<RoomBuilderTestMonitorOptions>();
        const MonitorTestCapture capture = withMonitor(
            [&](TavrinRequestStatus status, const std::shared_ptr<TavrinOptionalActionWrapper>& action) {
                setupFailures.emplace_back(status, action);
            },
            [&](TavrinStreamEndedReason reason, const TavrinString& description,
                const std::shared_ptr<TavrinOptionalActionWrapper>& action) {
                endings.emplace_back(reason, description, action);
            },
            std::make_shared<TavrinMonitorOptionsWrapper>(coreOptions));
        EXPECT_EQ(capture.options, coreOptions);
        ASSERT_TRUE(capture.setupFailed);
        ASSERT_TRUE(capture.streamEnded);

        // One core action serves four reports, which makes it possible to tell a new wrapper from
        // a reused one.
        const auto action = std::make_shared<MonitorTestOptionalAction>();
        capture.setupFailed(common::RequestStatus::kCapacity, action);
        capture.setupFailed(common::RequestStatus::kTimeout, action);
        // A report may come without an action; it must still be delivered, with a null action and
        // no wrapper around nothing.
        capture.setupFailed(common::RequestStatus::kFailed, nullptr);
        ASSERT_EQ(setupFailures.size(), 3u);
        EXPECT_EQ(setupFailures[0].first, TavrinRequestStatus::Capacity);
        EXPECT_EQ(setupFailures[1].first, TavrinRequestStatus::Timeout);
        ASSERT_TRUE(setupFailures[0].second && setupFailures[1].second);
        EXPECT_NE(setupFailures[0].second, setupFailures[1].second);
        EXPECT_EQ(setupFailures[1].second->wrappedOptionalAction(), action);
        // Performing through the first wrapper raises the counter of the shared core action from 0
        // to 1, so the wrapper forwards and does so once.
        setupFailures[0].second->perform();
        EXPECT_EQ(action->performed, 1);
        EXPECT_EQ(setupFailures[2].second, nullptr);

        capture.streamEnded(tavrin::kovra::StreamEndedReason::Censored, "censored by example.com", action);
        // 0xFF cannot occur in valid UTF-8. In this direction unreadable text becomes an absent
        // description, not the fixed text that the builders send to the core, and the report with
        // its reason and action still gets through.
        capture.streamEnded(tavrin::kovra::StreamEndedReason::Failed, "bad \xff text", action);
        ASSERT_EQ(endings.size(), 2u);
        EXPECT_EQ(std::get<0>(endings[0]), TavrinStreamEndedReason::Censored);
        EXPECT_EQ(std::get<1>(endings[0]), TavrinString("censored by example.com"));
        EXPECT_EQ(std::get<2>(endings[0])->wrappedOptionalAction(), action);
        EXPECT_EQ(std::get<0>(endings[1]), TavrinStreamEndedReason::Failed);
        EXPECT_EQ(std::get<1>(endings[1]), std::nullopt);
        EXPECT_NE(std::get<2>(endings[0]), std::get<2>(endings[1]));
    }
}

// A core value without a public counterpart skips that report with an Error record instead of throwing
// into the core's monitoring thread.
TEST(TavrinMonitorBuilderTest, UnconvertibleReportsAreSkipped) {
    for (const auto& [name, withMonitor] : MonitorTestBuilders()) {
        SCOPED_TRACE(name);
        int reports = 0;
        const MonitorTestCapture capture =
            withMonitor([&](TavrinRequestStatus, const std::shared_ptr<TavrinOptionalActionWrapper>&) { ++reports; },
                        [&](TavrinStreamEndedReason, const TavrinString&,
                            const std::shared_ptr<TavrinOptionalActionWrapper>&) { ++reports; },
                        nullptr);
        // Made after withMonitor, so the lines counted below come from the two reports and not
        // from the registration.
        const test::CapturingLogSink log;
        // The conversions have no public value for 418 and 77. The captured functions have to deal
        // with this themselves, since an exception leaving them would end up in the core that
        // called them.
        EXPECT_NO_THROW(capture.setupFailed(static_cast<common::RequestStatus>(418), nullptr));
        EXPECT_NO_THROW(capture.streamEnded(static_cast<tavrin::kovra::StreamEndedReason>(77), "", nullptr));
        EXPECT_EQ(reports, 0);
        int errors = 0;
        // Only Error lines on the ApiObjC channel are counted; other levels may be present without
        // failing the test. The class name differs between the builders, so the message is
        // searched for the method name alone.
        for (const auto& line : log.Lines()) {
            if (line.channel == "ApiObjC" && line.level == static_cast<int>(logging::LogLevel::Error)) {
                EXPECT_THAT(line.message, ::testing::HasSubstr("::withMonitor"));
                ++errors;
            }
        }
        EXPECT_EQ(errors, 2);
    }
}

// Nothing is refused: empty functions and absent options, or options of another class than the
// interface's own, reach the core empty.
TEST(TavrinMonitorBuilderTest, AbsentArgumentsReachTheCoreEmpty) {
    // Foreign options are tried beside null ones to show that options the wrapper cannot unwrap
    // give the same result as none. With three builders this makes six combinations.
    const std::vector<std::pair<const char*, std::shared_ptr<TavrinMonitorOptions>>> absentOptions = {
        {"absent", nullptr},
        {"foreign", std::make_shared<RoomBuilderTestForeignMonitorOptions>()},
    };
    for (const auto& [name, withMonitor] : MonitorTestBuilders()) {
        for (const auto& [kind, options] : absentOptions) {
            SCOPED_TRACE(std::string(name) + ", " + kind);
            const MonitorTestCapture capture = withMonitor(nullptr, nullptr, options);
            // The core must get an empty function and not a wrapper around an empty one: the
            // latter would look usable to the core and throw std::bad_function_call once the empty
            // function was invoked.
            EXPECT_FALSE(capture.setupFailed);
            EXPECT_FALSE(capture.streamEnded);
            EXPECT_EQ(capture.options, nullptr);
        }
    }
}

// Public stream objects are opened and the core objects inside are passed on, compared by pointer.
// This is the accepting side of the refusals tested for withUserMedia and withStreams above.
TEST_F(RoomBuilderFixture, UserMediaAndStreamsReachTheCoreAsTheirCoreObjects) {
    // A strict mock without expectations, so handing the stream over must not call into it.
    const auto coreUserMedia = std::make_shared<::testing::StrictMock<sdk::test::MockUserMediaStream>>();
    EXPECT_CALL(*publishCore, WithUserMedia(std::shared_ptr<tavrin::kovra::UserMediaStream>(coreUserMedia)))
        .WillOnce(ReturnRef(*publishCore));
    EXPECT_EQ(publish->withUserMedia(std::make_shared<TavrinUserMediaStreamWrapper>(coreUserMedia)), publish);

    const std::shared_ptr<room::Stream> first = std::make_shared<RoomBuilderTestStream>();
    const std::shared_ptr<room::Stream> second = std::make_shared<RoomBuilderTestStream>();
    // The same stream given twice is kept twice: neither order nor duplicates are changed by the
    // unwrapping.
    EXPECT_CALL(*joinRoomCore, WithStreams(ElementsAre(first, second, first))).WillOnce(ReturnRef(*joinRoomCore));
    // gMock tries the newest expectation first. IsEmpty does not match the list of three, so that
    // call falls back to the expectation above, and the order of the two does not matter.
    EXPECT_CALL(*joinRoomCore, WithStreams(IsEmpty())).WillOnce(ReturnRef(*joinRoomCore));
    const auto firstWrapper = std::make_shared<TavrinStreamWrapper>(first);
    EXPECT_EQ(joinRoom->withStreams(std::vector<std::shared_ptr<TavrinStreamWrapper>>{
                  firstWrapper, std::make_shared<TavrinStreamWrapper>(second), firstWrapper}),
              joinRoom);
    // An empty list is accepted and forwarded, whereas an absent list is refused with "streams is
    // null".
    EXPECT_EQ(joinRoom->withStreams(std::vector<std::shared_ptr<TavrinStreamWrapper>>{}), joinRoom);
}

// A missing core object is refused when the wrapper is constructed and not at its first use, so
// the mistake shows where it was made. The message names the constructor argument that was null.
TEST(TavrinOptionsWrapperTest, EmptyCoreOptionsAreRefused) {
    const std::vector<std::pair<std::function<void()>, std::string>> checks = {
        {[] { TavrinRoomExpressOptionsBuilderWrapper{nullptr}; }, "roomExpressOptionsBuilder cannot be null"},
        {[] { TavrinRoomExpressOptionsWrapper{nullptr}; }, "roomExpressOptions cannot be null"},
        {[] { TavrinJoinRoomOptionsBuilderWrapper{nullptr}; }, "joinRoomOptionsBuilder cannot be null"},
        {[] { TavrinJoinRoomOptionsWrapper{nullptr}; }, "joinRoomOptions cannot be null"},
        {[] { TavrinPublishToRoomOptionsBuilderWrapper{nullptr}; }, "publishToRoomOptionsBuilder cannot be null"},
        {[] { TavrinPublishToRoomOptionsWrapper{nullptr}; }, "publishToRoomOptions cannot be null"},
        {[] { TavrinSubscribeToMemberStreamOptionsWrapper{nullptr}; }, "subscribeToMemberStreamOptions cannot be null"},
        {[] { TavrinRoomOptionsBuilderWrapper{nullptr}; }, "roomOptionsBuilder cannot be null"},
        {[] { TavrinRoomOptionsWrapper{nullptr}; }, "roomOptions cannot be null"},
        {[] { TavrinChannelOptionsWrapper{nullptr}; }, "channelOptions cannot be null"},
        {[] { TavrinJoinChannelOptionsBuilderWrapper{nullptr}; }, "joinChannelOptionsBuilder cannot be null"},
        {[] { TavrinJoinChannelOptionsWrapper{nullptr}; }, "joinChannelOptions cannot be null"},
        {[] { TavrinPublishOptionsBuilderWrapper{nullptr}; }, "publishOptionsBuilder cannot be null"},
    };
    for (const auto& check : checks) {
        try {
            check.first();
            // Names the expected message, as the loop sets no trace that would identify the entry.
            ADD_FAILURE() << check.second;
        } catch (const system::TavrinException& exception) {
            const std::string text = exception.what();
            // Only the end of the message is compared, so text in front of it is free to change.
            // For "roomOptions cannot be null" that is the last 26 characters.
            EXPECT_EQ(text.substr(text.size() - check.second.size()), check.second);
        }
    }
}

// Goes through creation, reading, updating and failure of a device constraint, which pairs a value
// of some kind with a constraint type. The two change independently: updates replace the value and
// keep the type, and a failed update leaves the old value.
TEST(TavrinDeviceConstraintTest, MakersUpdatesAndReading) {
    const auto blank = std::make_shared<facade::kovra::TavrinDeviceConstraint>();
    // A constraint made without a value can still be read: the type defaults to Ideal and the
    // value reads as None.
    EXPECT_EQ(blank->type(), TavrinConstraintType::Ideal);
    EXPECT_EQ(blank->valueAsString(), TavrinString("None"));

    struct Case {
        const char* name;
        std::shared_ptr<facade::kovra::TavrinDeviceConstraint> constraint;
        TavrinConstraintType type;
        const char* value;
        tavrin::kovra::DeviceConstraint::ValueKind kind;
    };
    using Kind = tavrin::kovra::DeviceConstraint::ValueKind;
    using Maker = facade::kovra::TavrinDeviceConstraint;
    // Entries whose maker gets no type expect Ideal, the default. The number 30.0 reads as 30, and
    // enumerations read as the name of the member. An absent string is stored as the text null and
    // so still has the kind Text.
    const std::vector<Case> cases = {
        {"double", Maker::initWithDouble(30.0), TavrinConstraintType::Ideal, "30", Kind::Number},
        {"string", Maker::initWithString(std::string("cam-1"), TavrinConstraintType::Exact),
         TavrinConstraintType::Exact, "cam-1", Kind::Text},
        {"absent string", Maker::initWithString(std::nullopt), TavrinConstraintType::Ideal, "null", Kind::Text},
        {"facing mode", Maker::initWithFacingMode(TavrinFacingMode::Environment, TavrinConstraintType::Min),
         TavrinConstraintType::Min, "Environment", Kind::FacingMode},
        {"flash mode", Maker::initWithFlashMode(TavrinFlashMode::AlwaysOff), TavrinConstraintType::Ideal, "AlwaysOff",
         Kind::FlashMode},
        {"location", Maker::initWithLocation(TavrinLocation::Lower), TavrinConstraintType::Ideal, "Lower",
         Kind::Location},
        {"polar pattern", Maker::initWithPolarPattern(TavrinPolarPattern::Cardioid), TavrinConstraintType::Ideal,
         "Cardioid", Kind::PolarPattern},
        {"echo cancelation", Maker::initWithAudioEchoCancelationMode(TavrinAudioEchoCancelationMode::On),
         TavrinConstraintType::Ideal, "On", Kind::AudioEchoCancelationMode},
        {"rotation", Maker::initWithVideoSourceRotationMode(TavrinVideoSourceRotationMode::FollowUiRotation),
         TavrinConstraintType::Ideal, "FollowUiRotation", Kind::VideoSourceRotationMode},
        {"focus", Maker::initWithAutoFocusMode(TavrinAutoFocusMode::Continuous, TavrinConstraintType::Max),
         TavrinConstraintType::Max, "Continuous", Kind::AutoFocusMode},
        {"channel layout", Maker::initWithAudioChannelLayout(TavrinAudioChannelLayout::Stereo),
         TavrinConstraintType::Ideal, "Stereo", Kind::AudioChannelLayout},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.constraint->type(), c.type);
        EXPECT_EQ(c.constraint->valueAsString(), TavrinString(c.value));
        // The text alone cannot tell the kinds apart: a string constraint could also hold
        // "Stereo".
        EXPECT_EQ(c.constraint->nativeDeviceConstraint().GetValueKind(), c.kind);
    }

    // An update changes the kind and keeps the type.
    const auto constraint = Maker::initWithDouble(1.5, TavrinConstraintType::Min);
    // The constraint starts as the number 1.5 with Min; after this call it holds the text null,
    // still with Min.
    constraint->updateString(std::nullopt);
    EXPECT_EQ(constraint->type(), TavrinConstraintType::Min);
    EXPECT_EQ(constraint->nativeDeviceConstraint().GetText(), "null");
    // The kind can change again, here from text to location. Upper is also the value that the
    // failed update at the end has to leave in place.
    constraint->updateLocation(TavrinLocation::Upper);
    EXPECT_EQ(constraint->nativeDeviceConstraint().GetLocation(), tavrin::kovra::Location::Upper);

    const test::CapturingLogSink log;
    try {
        // Type 4 is out of range while the value is fine, so the failure comes from the type; the
        // message carries the number that was given.
        Maker::initWithDouble(1, static_cast<TavrinConstraintType>(4));
        ADD_FAILURE() << "type 4 taken";
    } catch (const system::TavrinException& exception) {
        EXPECT_NE(std::string(exception.what()).find("Unable to convert Obj-C TavrinConstraintType [4]"),
                  std::string::npos);
    }
    EXPECT_THROW(Maker::initWithDouble(1, static_cast<TavrinConstraintType>(-1)), system::TavrinException);
    // The opposite direction, core to public, refuses unknown numbers as well and also leaves a
    // log record with the number.
    EXPECT_THROW(Maker::fromCppEnum(static_cast<tavrin::kovra::ConstraintType>(-2)), system::TavrinException);
    EXPECT_TRUE(log.Contains("Unable to convert C++ ConstraintType [-2]"));
    // The value is converted before the type, so its failure is the one reported.
    try {
        // Both arguments are out of range with the same number 9, so the enumeration name in the
        // message decides which was converted first.
        Maker::initWithFacingMode(static_cast<TavrinFacingMode>(9), static_cast<TavrinConstraintType>(9));
        ADD_FAILURE() << "taken";
    } catch (const system::TavrinException& exception) {
        EXPECT_NE(std::string(exception.what()).find("TavrinFacingMode [9]"), std::string::npos);
    }
    // The update fails on flash mode 3 and must leave the constraint as it was: the next line
    // still reads Upper.
    EXPECT_THROW(constraint->updateFlashMode(static_cast<TavrinFlashMode>(3)), system::TavrinException);
    EXPECT_EQ(constraint->nativeDeviceConstraint().GetLocation(), tavrin::kovra::Location::Upper);
}

// Covers the conversion of one track's options: what absence means, which order and entries
// survive, and that a single unknown capability makes the whole conversion fail.
TEST(TavrinMediaTrackOptionsConverterTest, OrderAbsenceAndUnknownCapabilities) {
    // No options object and a new one are different: null gives a track that is switched off, a
    // new object one that is switched on. Neither has constraints.
    const tavrin::kovra::MediaTrackOptions absent = TavrinMediaTrackOptionsConverter::fromObjC(nullptr);
    EXPECT_FALSE(absent.enabled);
    EXPECT_TRUE(absent.capabilityConstraints.empty());
    const tavrin::kovra::MediaTrackOptions fresh =
        TavrinMediaTrackOptionsConverter::fromObjC(std::make_shared<TavrinMediaTrackOptions>());
    EXPECT_TRUE(fresh.enabled);
    EXPECT_TRUE(fresh.capabilityConstraints.empty());

    using Maker = facade::kovra::TavrinDeviceConstraint;
    auto options = std::make_shared<TavrinMediaTrackOptions>();
    // The list holds a null between two constraints. The null is dropped and the others keep their
    // order, so three entries become two, with 30 before 60.
    options->capabilityConstraints()[TavrinDeviceCapability::FrameRate] = {
        Maker::initWithDouble(30, TavrinConstraintType::Min), nullptr,
        Maker::initWithDouble(60, TavrinConstraintType::Max)};
    // Added after FrameRate, yet expected first in the result: the converted capabilities are not
    // in order of insertion.
    options->capabilityConstraints()[TavrinDeviceCapability::Width] = {Maker::initWithDouble(1280)};
    const tavrin::kovra::MediaTrackOptions converted = TavrinMediaTrackOptionsConverter::fromObjC(options);
    ASSERT_EQ(converted.capabilityConstraints.size(), 2u);
    EXPECT_EQ(converted.capabilityConstraints.begin()->first, tavrin::kovra::DeviceCapability::Width);
    const auto& frameRate = converted.capabilityConstraints.at(tavrin::kovra::DeviceCapability::FrameRate);
    ASSERT_EQ(frameRate.size(), 2u);
    EXPECT_EQ(frameRate[0].GetNumber(), 30);
    EXPECT_EQ(frameRate[1].GetNumber(), 60);

    // The valid entries from before are still there, so this shows that one unknown key, 12, is
    // not skipped but fails the conversion of the whole object; a null list entry, by contrast, is
    // passed over.
    options->capabilityConstraints()[static_cast<TavrinDeviceCapability>(12)] = {Maker::initWithDouble(1)};
    EXPECT_THROW(TavrinMediaTrackOptionsConverter::fromObjC(options), system::TavrinException);
}

// The conversion happens in the constructor, from a pointer to the core struct. Text and
// enumerations are handled differently: an unreadable name is tolerated, an unknown device type is
// not.
TEST(TavrinSourceDeviceInfoTest, ConvertsTheCoreDescription) {
    tavrin::kovra::SourceDeviceInfo core;
    core.id = "camera-0";
    // 0xFF cannot occur in valid UTF-8, so the name is read back as absent, while the remaining
    // fields are unaffected.
    core.name = "\xff";
    core.mediaType = tavrin::kovra::MediaType::Video;
    core.deviceType = tavrin::kovra::SourceDeviceType::DeckLink;
    core.facingMode = tavrin::kovra::FacingMode::User;
    const TavrinSourceDeviceInfo info(&core);
    EXPECT_EQ(info.id(), TavrinString("camera-0"));
    EXPECT_EQ(info.name(), std::nullopt);
    EXPECT_EQ(info.mediaType(), TavrinMediaType::Video);
    EXPECT_EQ(info.deviceType(), TavrinSourceDeviceType::DeckLink);
    EXPECT_EQ(info.facingMode(), TavrinFacingMode::User);
    // The other fields still hold values that converted a moment ago, so the exception must come
    // from the device type 7.
    core.deviceType = static_cast<tavrin::kovra::SourceDeviceType>(7);
    EXPECT_THROW(TavrinSourceDeviceInfo{&core}, system::TavrinException);
}

}  // namespace
}  // namespace facade
}  // namespace tavrin
