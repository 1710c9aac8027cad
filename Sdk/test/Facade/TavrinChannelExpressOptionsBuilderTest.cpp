/*
 * Tests the facade's builders and option holders for Channel Express and for publishing to a
 * channel. Most tests put a facade builder over a strict mock of the core builder, which shows
 * what reaches the core and, for refused input, that nothing does. The path under test is the same
 * throughout: a public value is checked and converted, handed to one core operation, and the
 * core's built options come back inside a facade holder. The last tests use builders from the
 * facade's factory over the real core builders and read the finished records.
 */
#include "Sdk/Facade/TavrinChannelExpressFactory.h"
#include "Sdk/Facade/TavrinInvalidArgumentException.h"

#include "Facade/TavrinChannelExpressOptionsBuilderWrapper.h"
#include "Facade/TavrinChannelExpressOptionsWrapper.h"
#include "Facade/TavrinChannelOptionsWrapper.h"
#include "Facade/TavrinPublishOptionsWrapper.h"
#include "Facade/TavrinPublishRemoteOptionsWrapper.h"
#include "Facade/TavrinPublishToChannelOptionsBuilderWrapper.h"
#include "Facade/TavrinPublishToChannelOptionsWrapper.h"
#include "Facade/TavrinRoomExpressOptionsWrapper.h"

#include "Api/Express/ChannelExpressOptions.h"
#include "Api/Express/ChannelExpressOptionsBuilder.h"
#include "Api/Express/KovraExpressOptionsBuilder.h"
#include "Api/Express/PublishToChannelOptions.h"
#include "Api/Express/PublishToChannelOptionsBuilder.h"
#include "Api/Express/RoomExpressOptionsBuilder.h"

#include "CommonTest/CapturingLogSink.h"

#include "Common/Logging/LogLevel.h"
#include "Common/System/TavrinException.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <boost/optional/optional_io.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace facade {
namespace {

using ::testing::Return;
using ::testing::ReturnRef;

// Plays the core builder behind the facade's Channel Express builder. The setter returns a
// reference, for which gmock has no default value, so each expectation has to supply one with
// ReturnRef.
class ChannelBuilderTestMockChannelExpressOptionsBuilder : public express::ChannelExpressOptionsBuilder {
public:
    MOCK_METHOD(ChannelExpressOptionsBuilder&, WithRoomExpressOptions,
                (const std::shared_ptr<const express::RoomExpressOptions>&), (override));
    MOCK_METHOD(std::shared_ptr<const express::ChannelExpressOptions>, BuildChannelExpressOptions, (), (override));
};

// Plays the core builder behind the facade's publish-to-channel builder. Its setters also return
// references, so expectations give back the mock itself, as a chaining builder would.
class ChannelBuilderTestMockPublishToChannelOptionsBuilder : public express::PublishToChannelOptionsBuilder {
public:
    MOCK_METHOD(PublishToChannelOptionsBuilder&, WithChannelOptions,
                (const std::shared_ptr<const room::ChannelOptions>&), (override));
    MOCK_METHOD(PublishToChannelOptionsBuilder&, WithChannelId, (const std::string&), (override));
    MOCK_METHOD(PublishToChannelOptionsBuilder&, WithMemberRole, (const room::MemberRole&), (override));
    MOCK_METHOD(PublishToChannelOptionsBuilder&, WithStreamType, (const room::StreamType&), (override));
    MOCK_METHOD(PublishToChannelOptionsBuilder&, WithScreenName, (const std::string&), (override));
    MOCK_METHOD(PublishToChannelOptionsBuilder&, WithViewerStreamSelectionStrategy,
                (const express::StreamSelectionStrategy&), (override));
    MOCK_METHOD(PublishToChannelOptionsBuilder&, WithPublishOptions,
                (const std::shared_ptr<const express::PublishOptions>&), (override));
    MOCK_METHOD(PublishToChannelOptionsBuilder&, WithPublishRemoteOptions,
                (const std::shared_ptr<const express::PublishRemoteOptions>&), (override));
    MOCK_METHOD(PublishToChannelOptionsBuilder&, WithMemberRoleUpdateDeferralUntilFirstDataPublished, (), (override));
    MOCK_METHOD(PublishToChannelOptionsBuilder&, WithoutWildcardTokens, (), (override));
    MOCK_METHOD(std::shared_ptr<const express::PublishToChannelOptions>, BuildPublishToChannelOptions, (), (override));
};

// Opaque core options, standing for what the core builders make.
class ChannelBuilderTestRoomExpressOptions : public express::RoomExpressOptions {};
// These types have no content of their own, so the tests tell their objects apart by address
// alone.
class ChannelBuilderTestChannelExpressOptions : public express::ChannelExpressOptions {};
class ChannelBuilderTestChannelOptions : public room::ChannelOptions {};
class ChannelBuilderTestPublishOptions : public express::PublishOptions {};
class ChannelBuilderTestPublishRemoteOptions : public express::PublishRemoteOptions {};
class ChannelBuilderTestPublishToChannelOptions : public express::PublishToChannelOptions {};

// Public options objects of the application's own making, which no builder can read.
class ChannelBuilderTestForeignRoomExpressOptions : public TavrinRoomExpressOptions {};
class ChannelBuilderTestForeignChannelOptions : public TavrinChannelOptions {};
class ChannelBuilderTestForeignPublishRemoteOptions : public TavrinPublishRemoteOptions {};

using ChannelBuilderTestPublishCore = ::testing::StrictMock<ChannelBuilderTestMockPublishToChannelOptionsBuilder>;
using ChannelBuilderTestExpressCore = ::testing::StrictMock<ChannelBuilderTestMockChannelExpressOptionsBuilder>;

// Gives each test new core mocks and facade builders over them. The mocks are strict, so a core
// call that no expectation covers fails the test. Members are initialised in the order they are
// declared, so the two cores must stay above the wrappers that take them.
struct ChannelBuilderFixture : ::testing::Test {
    std::shared_ptr<ChannelBuilderTestExpressCore> expressCore = std::make_shared<ChannelBuilderTestExpressCore>();
    std::shared_ptr<ChannelBuilderTestPublishCore> publishCore = std::make_shared<ChannelBuilderTestPublishCore>();
    std::shared_ptr<TavrinChannelExpressOptionsBuilderWrapper> channelExpress =
        std::make_shared<TavrinChannelExpressOptionsBuilderWrapper>(expressCore);
    std::shared_ptr<TavrinPublishToChannelOptionsBuilderWrapper> publishToChannel =
        std::make_shared<TavrinPublishToChannelOptionsBuilderWrapper>(publishCore);
};

// Each setter reaches its own core operation once, with the converted value, and returns the same builder.
TEST_F(ChannelBuilderFixture, SettersConvertAndReturnTheBuilder) {
    using Builder = TavrinPublishToChannelOptionsBuilder;
    // Keeps a core expectation together with the facade call that should meet it; the loop below
    // runs the first and then the second.
    struct Case {
        const char* name;
        std::function<void(ChannelBuilderTestPublishCore&)> expect;
        std::function<std::shared_ptr<Builder>(Builder&)> call;
    };
    // The string cases also fix what happens to input the core cannot take as it is. An absent
    // string arrives as the text "null". The byte e9 opens a three-byte UTF-8 sequence and nothing
    // follows it, so that name is replaced as a whole by "not UTF8 convertible".
    const std::vector<Case> cases = {
        {"channel id", [](auto& core) { EXPECT_CALL(core, WithChannelId("channel-1")).WillOnce(ReturnRef(core)); },
         [](Builder& b) { return b.withChannelId(std::string("channel-1")); }},
        {"absent channel id", [](auto& core) { EXPECT_CALL(core, WithChannelId("null")).WillOnce(ReturnRef(core)); },
         [](Builder& b) { return b.withChannelId(std::nullopt); }},
        {"screen name not UTF-8",
         [](auto& core) { EXPECT_CALL(core, WithScreenName("not UTF8 convertible")).WillOnce(ReturnRef(core)); },
         [](Builder& b) { return b.withScreenName(std::string("caf\xe9")); }},
        {"absent screen name", [](auto& core) { EXPECT_CALL(core, WithScreenName("null")).WillOnce(ReturnRef(core)); },
         [](Builder& b) { return b.withScreenName(std::nullopt); }},
        {"member role",
         [](auto& core) { EXPECT_CALL(core, WithMemberRole(room::MemberRole::Moderator)).WillOnce(ReturnRef(core)); },
         [](Builder& b) { return b.withMemberRole(TavrinMemberRole::Moderator); }},
        {"stream type",
         [](auto& core) { EXPECT_CALL(core, WithStreamType(room::StreamType::Audio)).WillOnce(ReturnRef(core)); },
         [](Builder& b) { return b.withStreamType(TavrinStreamType::Audio); }},
        {"viewer stream selection strategy",
         [](auto& core) {
             EXPECT_CALL(core, WithViewerStreamSelectionStrategy(express::StreamSelectionStrategy::HighAvailability))
                 .WillOnce(ReturnRef(core));
         },
         [](Builder& b) {
             return b.withViewerStreamSelectionStrategy(TavrinStreamSelectionStrategy::HighAvailability);
         }},
        {"member role update deferral",
         [](auto& core) {
             // The deferral and the wildcard setting carry no value, so the only thing to check is
             // that the right core operation is called.
             EXPECT_CALL(core, WithMemberRoleUpdateDeferralUntilFirstDataPublished()).WillOnce(ReturnRef(core));
         },
         [](Builder& b) { return b.withMemberRoleUpdateDeferralUntilFirstDataPublished(); }},
        {"without wildcard tokens",
         [](auto& core) { EXPECT_CALL(core, WithoutWildcardTokens()).WillOnce(ReturnRef(core)); },
         [](Builder& b) { return b.withoutWildcardTokens(); }},
    };
    // All cases share one mock and one builder. Verifying and clearing after each case reports a
    // missing call under that case's name and keeps the two cases for the same setter apart.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.expect(*publishCore);
        EXPECT_EQ(c.call(*publishToChannel), publishToChannel);
        ::testing::Mock::VerifyAndClearExpectations(publishCore.get());
    }
}

// Each nested options object is opened by the facade, and the core object inside it travels on.
// The expectations compare shared pointers, so a copy with equal content would not match.
TEST_F(ChannelBuilderFixture, NestedOptionsPassTheirCoreOptionsShared) {
    const auto roomExpressOptions = std::make_shared<ChannelBuilderTestRoomExpressOptions>();
    const auto channelOptions = std::make_shared<ChannelBuilderTestChannelOptions>();
    const auto publishOptions = std::make_shared<ChannelBuilderTestPublishOptions>();
    const auto publishRemoteOptions = std::make_shared<ChannelBuilderTestPublishRemoteOptions>();
    // The pointer is converted to the parameter's own type, shared and const, so that the matcher
    // compares like with like.
    EXPECT_CALL(*expressCore,
                WithRoomExpressOptions(std::shared_ptr<const express::RoomExpressOptions>(roomExpressOptions)))
        .WillOnce(ReturnRef(*expressCore));
    EXPECT_CALL(*publishCore, WithChannelOptions(std::shared_ptr<const room::ChannelOptions>(channelOptions)))
        .WillOnce(ReturnRef(*publishCore));
    EXPECT_CALL(*publishCore, WithPublishOptions(std::shared_ptr<const express::PublishOptions>(publishOptions)))
        .WillOnce(ReturnRef(*publishCore));
    EXPECT_CALL(*publishCore,
                WithPublishRemoteOptions(std::shared_ptr<const express::PublishRemoteOptions>(publishRemoteOptions)))
        .WillOnce(ReturnRef(*publishCore));
    EXPECT_EQ(
        channelExpress->withRoomExpressOptions(std::make_shared<TavrinRoomExpressOptionsWrapper>(roomExpressOptions)),
        channelExpress);
    // Each call runs on the builder the previous one returned, so the final comparison covers the
    // whole chain.
    EXPECT_EQ(publishToChannel->withChannelOptions(std::make_shared<TavrinChannelOptionsWrapper>(channelOptions))
                  ->withPublishOptions(std::make_shared<TavrinPublishOptionsWrapper>(publishOptions))
                  ->withPublishRemoteOptions(std::make_shared<TavrinPublishRemoteOptionsWrapper>(publishRemoteOptions)),
              publishToChannel);
}

// Each build wraps what the core builds in a holder of its own.
TEST_F(ChannelBuilderFixture, BuildsWrapTheCoreOptionsInNewHolders) {
    const auto coreExpressOptions = std::make_shared<ChannelBuilderTestChannelExpressOptions>();
    EXPECT_CALL(*expressCore, BuildChannelExpressOptions()).WillOnce(Return(coreExpressOptions));
    // The build returns the public type, which does not show the core options; the cast reaches
    // the holder's accessor and gives null if the holder is of another type.
    const auto express =
        std::dynamic_pointer_cast<TavrinChannelExpressOptionsWrapper>(channelExpress->buildChannelExpressOptions());
    ASSERT_NE(express, nullptr);
    EXPECT_EQ(express->channelExpressOptions(), coreExpressOptions);

    const auto corePublishOptions = std::make_shared<ChannelBuilderTestPublishToChannelOptions>();
    // The core returns the same options for both builds, so two different results can only mean
    // that the facade made a holder for each.
    EXPECT_CALL(*publishCore, BuildPublishToChannelOptions()).Times(2).WillRepeatedly(Return(corePublishOptions));
    const auto first = publishToChannel->buildPublishToChannelOptions();
    const auto second = std::dynamic_pointer_cast<TavrinPublishToChannelOptionsWrapper>(
        publishToChannel->buildPublishToChannelOptions());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(second->publishToChannelOptions(), corePublishOptions);

    // A core builder that hands back nothing fails the holder's check instead of making an empty holder.
    EXPECT_CALL(*publishCore, BuildPublishToChannelOptions()).WillOnce(Return(nullptr));
    // gmock tries the newest expectation first, so this third build receives the null and not the
    // result of the earlier, used-up expectation.
    EXPECT_THROW(publishToChannel->buildPublishToChannelOptions(), system::TavrinException);
}

// Every refusal: logged at Warn through "ApiObjC", thrown as TavrinInvalidArgumentException, and nothing
// reaches the core (strict mocks).
TEST_F(ChannelBuilderFixture, RefusedArguments) {
    // Each refusal is checked in two places that differ in detail: the log line names the class
    // and method before the reason, while the exception carries the reason alone, for example
    // "channelOptions is null".
    struct Refusal {
        std::function<void()> call;
        const char* logged;
        const char* reason;
    };
    const std::vector<Refusal> refusals = {
        {[&] { channelExpress->withRoomExpressOptions(nullptr); },
         "TavrinChannelExpressOptionsBuilderWrapper::withRoomExpressOptions: options is null", "options is null"},
        {[&] {
             // This object is not null, but it is not the facade's own wrapper either, so no core
             // options can be taken from it. It is refused in the same words as a null.
             channelExpress->withRoomExpressOptions(std::make_shared<ChannelBuilderTestForeignRoomExpressOptions>());
         },
         "TavrinChannelExpressOptionsBuilderWrapper::withRoomExpressOptions: options is null", "options is null"},
        {[&] { publishToChannel->withChannelOptions(nullptr); },
         "TavrinPublishToChannelOptionsBuilderWrapper::withChannelOptions: channelOptions is null",
         "channelOptions is null"},
        {[&] { publishToChannel->withChannelOptions(std::make_shared<ChannelBuilderTestForeignChannelOptions>()); },
         "TavrinPublishToChannelOptionsBuilderWrapper::withChannelOptions: channelOptions is null",
         "channelOptions is null"},
        {[&] { publishToChannel->withPublishOptions(nullptr); },
         "TavrinPublishToChannelOptionsBuilderWrapper::withPublishOptions: publishOptions is null",
         "publishOptions is null"},
        {[&] { publishToChannel->withPublishRemoteOptions(nullptr); },
         "TavrinPublishToChannelOptionsBuilderWrapper::withPublishRemoteOptions: publishRemoteOptions is null",
         "publishRemoteOptions is null"},
        {[&] {
             // Foreign options for remote publishing are treated the same way, as if none had been
             // given.
             publishToChannel->withPublishRemoteOptions(
                 std::make_shared<ChannelBuilderTestForeignPublishRemoteOptions>());
         },
         "TavrinPublishToChannelOptionsBuilderWrapper::withPublishRemoteOptions: publishRemoteOptions is null",
         "publishRemoteOptions is null"},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.logged);
        // A new sink for each case, so that the lines counted below come from this call only.
        const test::CapturingLogSink log;
        try {
            refusal.call();
            // Reached only when the call did not throw. It records the failure without leaving the
            // loop, so the log is still checked and later cases still run.
            ADD_FAILURE() << "taken";
        } catch (const TavrinInvalidArgumentException& exception) {
            EXPECT_EQ(exception.reason(), refusal.reason);
        }
        std::vector<test::CapturingLogSink::Line> lines;
        // Lines from other channels are left out, so unrelated logging does not upset the count of
        // one.
        for (const auto& line : log.Lines()) {
            if (line.channel == "ApiObjC") {
                lines.push_back(line);
            }
        }
        // Ends the test on a wrong count, because the next two checks read the first line.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, static_cast<int>(logging::LogLevel::Warn));
        EXPECT_EQ(lines[0].message, refusal.logged);
    }
}

// A number outside a public enumeration has no core counterpart, so the conversion throws before
// the core builder is called. No expectations are set on the strict mock, so a call that slipped
// through would fail the test.
TEST_F(ChannelBuilderFixture, OutOfRangeEnumerationsLeaveTheCoreUntouched) {
    struct Case {
        std::function<void()> call;
        const char* failure;
    };
    // The member role is tried from both sides, with 4 above its range and -1 below it. The text
    // for the selection strategy ends at the opening bracket, so the number printed there is not
    // checked.
    const std::vector<Case> cases = {
        {[&] { publishToChannel->withMemberRole(static_cast<TavrinMemberRole>(4)); },
         "Unable to convert Obj-C TavrinMemberRole [4]"},
        {[&] { publishToChannel->withMemberRole(static_cast<TavrinMemberRole>(-1)); },
         "Unable to convert Obj-C TavrinMemberRole [-1]"},
        {[&] { publishToChannel->withStreamType(static_cast<TavrinStreamType>(3)); },
         "Unable to convert Obj-C TavrinStreamType [3]"},
        {[&] { publishToChannel->withViewerStreamSelectionStrategy(static_cast<TavrinStreamSelectionStrategy>(2)); },
         "Unable to convert Obj-C TavrinStreamSelectionStrategy ["},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure);
        try {
            c.call();
            ADD_FAILURE() << "taken";
        } catch (const system::TavrinException& exception) {
            // The expected text is looked for anywhere in the message, so other wording around it
            // does not matter.
            EXPECT_NE(std::string(exception.what()).find(c.failure), std::string::npos) << exception.what();
        }
    }
}

// The builders and holders refuse a null core object in their constructors, so one without a core
// object cannot come into being and later calls need not allow for it.
TEST(TavrinChannelOptionsWrapperTest, EmptyCoreObjectsAreRefused) {
    const std::vector<std::pair<std::function<void()>, std::string>> checks = {
        {[] { TavrinChannelExpressOptionsBuilderWrapper{nullptr}; }, "channelExpressOptionsBuilder cannot be null"},
        {[] { TavrinChannelExpressOptionsWrapper{nullptr}; }, "channelExpressOptions cannot be null"},
        {[] { TavrinPublishToChannelOptionsBuilderWrapper{nullptr}; }, "publishToChannelOptionsBuilder cannot be null"},
        {[] { TavrinPublishToChannelOptionsWrapper{nullptr}; }, "publishToChannelOptions cannot be null"},
    };
    for (const auto& check : checks) {
        try {
            check.first();
            ADD_FAILURE() << check.second;
        } catch (const system::TavrinException& exception) {
            const std::string text = exception.what();
            // Only the end of the message is compared. For "channelExpressOptions cannot be null"
            // that is the last 36 characters, and whatever the exception puts before them is
            // ignored.
            EXPECT_EQ(text.substr(text.size() - check.second.size()), check.second);
        }
    }
}

// Opens the public options down to the core record, whose fields the tests read. Both casts are to
// references, so an object of another type throws std::bad_cast and does not yield a null. The
// result refers to an object that the options keep alive, so the caller has to hold them in a
// variable for as long as it reads the record.
const sdk::api::express::PublishToChannelOptions& ChannelBuilderTestRecord(
    const std::shared_ptr<TavrinPublishToChannelOptions>& options) {
    const auto& holder = dynamic_cast<const TavrinPublishToChannelOptionsWrapper&>(*options);
    return dynamic_cast<const sdk::api::express::PublishToChannelOptions&>(*holder.publishToChannelOptions());
}

// Builders from the factory: what the application gets when it builds at once or turns wildcard tokens off.
TEST(TavrinPublishToChannelOptionsBuilderTest, DefaultsOfTheCoreBuilderReachTheOptions) {
    const auto fresh = TavrinChannelExpressFactory::createPublishToChannelOptionsBuilder();
    // Built without calling a single setter, so what the record holds comes from the core
    // builder's own defaults.
    const auto freshOptions = fresh->buildPublishToChannelOptions();
    const auto& defaults = ChannelBuilderTestRecord(freshOptions);
    // Only the member role, the stream type and the wildcard setting start with a value. The
    // remaining fields stay unset, which lets a reader of the options tell "not chosen" from a
    // chosen value.
    EXPECT_EQ(defaults.MemberRole, boost::optional<room::MemberRole>(room::MemberRole::Presenter));
    EXPECT_EQ(defaults.StreamType, boost::optional<room::StreamType>(room::StreamType::Presentation));
    EXPECT_EQ(defaults.EnableWildcardTokens, boost::optional<bool>(true));
    EXPECT_FALSE(defaults.ChannelOptions);
    EXPECT_FALSE(defaults.ChannelId);
    EXPECT_FALSE(defaults.ScreenName);
    EXPECT_FALSE(defaults.ViewerStreamSelectionStrategy);
    EXPECT_FALSE(defaults.PublishOptions);
    EXPECT_FALSE(defaults.PublishRemoteOptions);
    EXPECT_FALSE(defaults.MemberRoleUpdateDeferredUntilFirstDataPublished);

    const auto configured = TavrinChannelExpressFactory::createPublishToChannelOptionsBuilder();
    EXPECT_NE(configured, fresh) << "a new builder per call";
    // A second builder is used so that none of these settings touch the defaults read above.
    // Turning wildcard tokens off must replace the default of true, and the role must replace
    // Presenter.
    const auto configuredOptions = configured->withoutWildcardTokens()
                                       ->withChannelId(std::string("  channel-1 "))
                                       ->withScreenName(std::nullopt)
                                       ->withMemberRole(TavrinMemberRole::Audience)
                                       ->buildPublishToChannelOptions();
    const auto& record = ChannelBuilderTestRecord(configuredOptions);
    EXPECT_EQ(record.EnableWildcardTokens, boost::optional<bool>(false));
    // The two spaces before the id and the one after it are gone by the time it reaches the
    // record.
    EXPECT_EQ(record.ChannelId, boost::optional<std::string>("channel-1"));
    // Passing no screen name is not the same as leaving the setter out: here the field holds the
    // text "null", while in the default options above it stays empty.
    EXPECT_EQ(record.ScreenName, boost::optional<std::string>("null"));
    EXPECT_EQ(record.MemberRole, boost::optional<room::MemberRole>(room::MemberRole::Audience));
}

// Making the builder without Room Express options is allowed; the lack of them shows only when the
// options are built. The second half supplies them and follows the same object through to the
// finished record.
TEST(TavrinChannelExpressOptionsBuilderTest, TheCoreBuilderNeedsRoomExpressOptions) {
    const auto fresh = TavrinChannelExpressFactory::createChannelExpressOptionsBuilder();
    try {
        fresh->buildChannelExpressOptions();
        ADD_FAILURE() << "built without Room Express options";
    } catch (const system::TavrinException& exception) {
        EXPECT_NE(std::string(exception.what())
                      .find("Must set RoomExpress options when trying to build ChannelExpress options"),
                  std::string::npos)
            << exception.what();
    }

    // The options nest, so they are built from the inside out: session options go into the Room
    // Express options, and those go into the Channel Express options.
    sdk::api::express::KovraExpressOptionsBuilder session;
    session.WithKovraUri("https://kovra.example.com");
    sdk::api::express::RoomExpressOptionsBuilder room;
    room.WithKovraExpressOptions(session.BuildKovraExpressOptions());
    const auto roomExpressOptions = room.BuildRoomExpressOptions();
    const auto builder = TavrinChannelExpressFactory::createChannelExpressOptionsBuilder();
    // The new builder also means that the failed build above has no influence on this one.
    EXPECT_NE(builder, fresh) << "a new builder per call";
    const auto built =
        builder->withRoomExpressOptions(std::make_shared<TavrinRoomExpressOptionsWrapper>(roomExpressOptions))
            ->buildChannelExpressOptions();
    // The casts open the public options down to the core record, as ChannelBuilderTestRecord does
    // for publishing, and they too throw if a type is not the expected one.
    const auto& holder = dynamic_cast<const TavrinChannelExpressOptionsWrapper&>(*built);
    const auto& record = dynamic_cast<const sdk::api::express::ChannelExpressOptions&>(*holder.channelExpressOptions());
    // Both sides are brought to the same interface type, and their pointers are compared: the
    // object given to the facade must be the one the core record holds, not a copy.
    EXPECT_EQ(std::static_pointer_cast<const express::RoomExpressOptions>(record.GetRoomExpressOptions()),
              roomExpressOptions);
}

}  // namespace
}  // namespace facade
}  // namespace tavrin
