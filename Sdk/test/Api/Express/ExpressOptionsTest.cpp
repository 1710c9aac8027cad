/*
 * Checks the Express option builders and the objects they build: defaults, trimming, masking of
 * credentials, copying, and refusal of bad or foreign input. A test chains With calls, builds, and
 * then either prints the result through PrintedOptions or casts it with As to read its fields.
 * Builders return the public interface type, which is why that cast is needed. The exact printed
 * strings also pin the order and the names of the fields. One further test covers connect option
 * names and how they are matched in a list.
 */
#include "Api/Express/ConnectOptionHelper.h"
#include "Api/Express/KovraExpressOptions.h"
#include "Api/Express/KovraExpressOptionsBuilder.h"
#include "Api/Express/MonitorOptionsBuilder.h"
#include "Api/Express/PublishOptions.h"
#include "Api/Express/PublishOptionsBuilder.h"
#include "Api/Express/PublishRemoteOptions.h"
#include "Api/Express/PublishRemoteOptionsBuilder.h"
#include "Api/Express/SubscribeOptions.h"
#include "Api/Express/SubscribeOptionsBuilder.h"
#include "Api/Express/SubscribeToMemberStreamOptions.h"
#include "Api/Express/SubscribeToMemberStreamOptionsBuilder.h"

#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FailureOf.h"
#include "Media/Video/NativeRenderLayerReferenceFactory.h"

#include <gmock/gmock.h>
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

using ::testing::HasSubstr;
using ::testing::Not;
using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

// Prints through IPrintable, which is reached by a cast at run time; options of a type without it
// would throw std::bad_cast. Where a caller already holds the SDK type, it names the public type
// as T, so the pointer converts back first. The pointer must not be null.
template <typename T>
std::string PrintedOptions(const std::shared_ptr<const T>& options) {
    std::ostringstream stream;
    dynamic_cast<const system::IPrintable&>(*options).Print(&stream);
    return stream.str();
}

// Shares ownership with the argument. A wrong type is recorded as a non-fatal failure and yields
// null, so the test goes on after it. T is named by the caller and TPublic is deduced.
template <typename T, typename TPublic>
std::shared_ptr<const T> As(const std::shared_ptr<const TPublic>& options) {
    auto own = std::dynamic_pointer_cast<const T>(options);
    EXPECT_NE(own, nullptr);
    return own;
}

// These three derive from the public option types but are not the SDK's own classes, so they
// compile as arguments and can only be refused by a check at run time.
class ForeignMonitorOptions : public tavrin::express::MonitorOptions {};
class ForeignSubscribeOptions : public tavrin::express::SubscribeOptions {};
class ForeignRemoteOptions : public tavrin::express::PublishRemoteOptions {};

// The publish and subscribe builders need a layer factory to be constructed; each call makes a new
// one, so builders in these tests share none.
std::shared_ptr<const media::video::NativeRenderLayerReferenceFactory> Layers() {
    return std::make_shared<const media::video::NativeRenderLayerReferenceFactory>();
}

TEST(ExpressKovraExpressOptionsTest, AnEmptyBuilderPrintsNothingSetAndConvertsToNoOptions) {
    const auto options = api::express::KovraExpressOptionsBuilder().BuildKovraExpressOptions();
    // Three ways to show that nothing is set: a single value prints N/A, the header list prints []
    // and the callback prints 0, as only its presence is shown.
    EXPECT_EQ(PrintedOptions(options),
              "KovraExpressOptions[KovraUri=N/A, BackendUri=N/A, AuthenticationData=N/A, AuthenticationHeaders=[], "
              "AuthenticationToken=N/A, AuthenticationRouteOverride=N/A, StreamRouteOverride=N/A, "
              "KovraInitializationOptions=N/A, OnUnrecoverableError=0, MinimumConsoleLogLevel=N/A, "
              "AdminApiRequestTimeout=N/A, KovraConnectionTimeout=N/A]");
    EXPECT_TRUE(As<api::express::KovraExpressOptions>(options)->ConvertToProgramOptions().empty());
}

TEST(ExpressKovraExpressOptionsTest, EverySetFieldPrintsWithoutCredentialsAndSixBecomeOptionStrings) {
    api::express::KovraExpressOptionsBuilder builder;
    // The inputs are untidy on purpose: padded token and routes, a level in mixed case, one header
    // name used twice and a negative timeout. The first three are normalised, both headers are
    // kept in order, and -3s passes through unchanged.
    builder.WithKovraUri("https://kovra.example.com/")
        .WithBackendUri("https://backend.example.com/auth")
        .WithAuthenticationData("{\"user\":\"secret-data\"}")
        .AddAuthenticationHeader("X-Key", "secret-header-1")
        .AddAuthenticationHeader("X-Key", "secret-header-2")
        .WithAuthenticationToken("  DIGEST:secret-token \n")
        .WithAuthenticationRouteOverride(" login ")
        .WithStreamRouteOverride("streams\t")
        .WithKovraInitializationOptions(tavrin::kovra::KovraInitializeOptions())
        .WithUnrecoverableErrorCallback([](const tavrin::common::RequestStatus&, const std::string&) {})
        .WithMinimumConsoleLogLevel("wArN")
        .WithAdminApiRequestTimeout(-3s)
        .WithKovraConnectionTimeout(20s);
    const auto options = As<api::express::KovraExpressOptions>(builder.BuildKovraExpressOptions());
    const std::string printed = PrintedOptions<tavrin::express::KovraExpressOptions>(options);
    // Every credential given above contains the word "secret", so this one check covers the data,
    // both headers and the token.
    EXPECT_THAT(printed, Not(HasSubstr("secret")));
    EXPECT_THAT(printed, HasSubstr("KovraUri=https://kovra.example.com/, BackendUri=https://backend.example.com/auth, "
                                   "AuthenticationData=***, AuthenticationHeaders=[X-Key=***, X-Key=***], "
                                   "AuthenticationToken=***, AuthenticationRouteOverride=login, "
                                   "StreamRouteOverride=streams, KovraInitializationOptions=KovraInitializeOptions=["));
    EXPECT_THAT(printed, HasSubstr("OnUnrecoverableError=1, MinimumConsoleLogLevel=Warn, AdminApiRequestTimeout=-3s, "
                                   "KovraConnectionTimeout=20s]"));
    // Masking belongs to printing only; the field holds the real token, trimmed of its outer white
    // space.
    EXPECT_EQ(options->AuthenticationToken, std::string("DIGEST:secret-token"));
    ASSERT_EQ(options->AuthenticationHeaders.size(), 2u);
    EXPECT_EQ(options->AuthenticationHeaders[1].second, "secret-header-2");
    // Each option becomes two entries, its name and then its value. The token appears here in
    // clear text, unlike in the printed form. Authentication data, headers, route overrides,
    // initialization options and the callback have no entry.
    EXPECT_EQ(options->ConvertToProgramOptions(),
              (Strings{"--kovra-uri", "https://kovra.example.com/", "--backend-uri", "https://backend.example.com/auth",
                       "--edge-authentication-token", "DIGEST:secret-token", "--log-console", "Warn",
                       "--admin-api-request-timeout", "-3s", "--kovra-connection-timeout", "20s"}));
}

TEST(ExpressKovraExpressOptionsTest, OnlyTheLevelAndAZeroTimeoutConvertInOrder) {
    api::express::KovraExpressOptionsBuilder builder;
    // The setters run in the order timeout, level, token, but the output order is fixed as token,
    // level, timeout. A token of blanks is trimmed to empty text yet still counts as set, so it is
    // passed with an empty value, and a timeout of 0s is likewise passed on.
    builder.WithKovraConnectionTimeout(0s).WithMinimumConsoleLogLevel("Error").WithAuthenticationToken("   ");
    const auto options = As<api::express::KovraExpressOptions>(builder.BuildKovraExpressOptions());
    EXPECT_EQ(options->ConvertToProgramOptions(), (Strings{"--edge-authentication-token", "", "--log-console", "Error",
                                                           "--kovra-connection-timeout", "0s"}));
}

TEST(ExpressKovraExpressOptionsTest, RefusedValuesThrowAndLeaveTheFieldAsItWas) {
    struct Case {
        const char* name;
        std::function<void(api::express::KovraExpressOptionsBuilder&)> call;
        const char* message;
    };
    // The messages are matched as substrings, because the text after "with error: " comes from the
    // URI parser and is not pinned here. "Warning" is no alias for Warn, and " Warn" is refused
    // because levels, unlike tokens and routes, are not trimmed.
    const std::vector<Case> cases = {
        {"Kovra URI", [](auto& b) { b.WithKovraUri("http://[bad"); },
         "Failed to read Kovra URI [http://[bad] with error: "},
        {"backend URI", [](auto& b) { b.WithBackendUri("http://[bad"); },
         "Failed to read backend URI [http://[bad] with error: "},
        {"level", [](auto& b) { b.WithMinimumConsoleLogLevel("Warning"); },
         "[Warning] is not a valid log level. Select one of: All, Trace, Debug, Info, Warn, Error, Fatal, Off"},
        {"padded level", [](auto& b) { b.WithMinimumConsoleLogLevel(" Warn"); }, "[ Warn] is not a valid log level."},
        {"callback", [](auto& b) { b.WithUnrecoverableErrorCallback(nullptr); },
         "Unrecoverable callback cannot be null"},
    };
    for (const auto& c : cases) {
        api::express::KovraExpressOptionsBuilder builder;
        // Valid values are stored first, so a setter that wrote its field before refusing the
        // input would be caught by the checks below.
        builder.WithKovraUri("https://kovra.example.com/")
            .WithBackendUri("https://b.example.com/")
            .WithMinimumConsoleLogLevel("debug");
        // FailureOf runs the call and hands back the failure's text, which lets the test go on to
        // build from the same builder after the refusal.
        EXPECT_THAT(tavrin::test::FailureOf([&] { c.call(builder); }), HasSubstr(c.message)) << c.name;
        const auto options = As<api::express::KovraExpressOptions>(builder.BuildKovraExpressOptions());
        EXPECT_EQ(options->KovraUri->GetText(), "https://kovra.example.com/") << c.name;
        EXPECT_EQ(options->BackendUri->GetText(), "https://b.example.com/") << c.name;
        EXPECT_EQ(options->MinimumConsoleLogLevel, logging::LogLevel::Debug) << c.name;
        // No case stores a callback, so this must stay empty, also after the refused null
        // callback.
        EXPECT_FALSE(options->OnUnrecoverableError) << c.name;
    }
    // An empty text clears a URI.
    api::express::KovraExpressOptionsBuilder builder;
    builder.WithKovraUri("https://kovra.example.com/").WithKovraUri("");
    EXPECT_FALSE(As<api::express::KovraExpressOptions>(builder.BuildKovraExpressOptions())->KovraUri);
}

TEST(ExpressPublishOptionsTest, PrintsDefaultsAndMasksTheToken) {
    api::express::PublishOptionsBuilder empty(Layers());
    // The list fields print as nothing after the equals sign when empty, while unset single values
    // print N/A. The user media stream, the preview element and the callbacks show only 0 or 1.
    EXPECT_EQ(PrintedOptions(empty.BuildPublishOptions()),
              "PublishOptions[MediaConstraints=N/A, UserMediaStream=0, PreviewRendererOptions=N/A, "
              "PreviewVideoElement=0, SetupFailedCallback=0, StreamEndedCallback=0, MonitorOptions=N/A, "
              "StreamToken=N/A, Capabilities=, ConnectOptions=, Tags=, DoRenderPreview=0, SkipRetryOnUnauthorized=0]");

    api::express::PublishOptionsBuilder builder(Layers());
    // Both monitor callbacks are null here, so the call stores just the monitor options.
    builder.WithStreamToken("  secret-token\n")
        .WithCapabilities({"hd", "sd"})
        .WithTags({"x"})
        .WithMonitor(nullptr, nullptr, api::express::MonitorOptionsBuilder().BuildMonitorOptions())
        .WithSkipRetryOnUnauthorized();
    const auto options = As<api::express::PublishOptions>(builder.BuildPublishOptions());
    EXPECT_EQ(options->StreamToken, std::string("secret-token"));
    const std::string printed = PrintedOptions<tavrin::express::PublishOptions>(options);
    EXPECT_THAT(printed, Not(HasSubstr("secret")));
    // The nested text pins the defaults of an untouched MonitorOptionsBuilder: monitoring on, 2Hz,
    // 4000ms and 3 conditions before a notification.
    EXPECT_THAT(printed, HasSubstr("MonitorOptions=MonitorOptions[MonitorFrameRate=1, FrameRateThreshold=2Hz, "
                                   "MonitoringInterval=4000ms, ConditionCountForNotificationThreshold=3], "
                                   "StreamToken=***, Capabilities=hd, sd, ConnectOptions=, Tags=x, DoRenderPreview=0, "
                                   "SkipRetryOnUnauthorized=1]"));
}

TEST(ExpressPublishOptionsTest, BuilderRulesForPreviewUserMediaMonitorAndCopies) {
    api::express::PublishOptionsBuilder builder(Layers());
    // Media constraints alone must not switch the preview on.
    builder.WithMediaConstraints(tavrin::kovra::UserMediaOptions());
    EXPECT_FALSE(As<api::express::PublishOptions>(builder.BuildPublishOptions())->DoRenderPreview);

    api::express::PublishOptionsBuilder preview(Layers());
    // Giving renderer options implies a preview, so DoRenderPreview becomes true without a call to
    // WithPreviewRenderer.
    preview.WithPreviewRendererOptions(tavrin::kovra::RendererOptions());
    EXPECT_TRUE(As<api::express::PublishOptions>(preview.BuildPublishOptions())->DoRenderPreview);

    {
        // Has to be alive when the assertion fires, so it is declared before the builder call it
        // watches; the block limits how long assertions are expected.
        const tavrin::test::ExpectedDebugAssertions expected;
        api::express::PublishOptionsBuilder nullMedia(Layers());
        // A null stream raises a debug assertion and not an exception, so the builder stays usable
        // and the field stays unset.
        nullMedia.WithUserMedia(nullptr);
        EXPECT_FALSE(As<api::express::PublishOptions>(nullMedia.BuildPublishOptions())->UserMediaStream);
        EXPECT_EQ(expected.CountContaining("UserMediaStream cannot be null"), 1u);
    }
    {
        // Foreign monitor options are refused; the callbacks apply, an empty one clearing the earlier one.
        const tavrin::test::ExpectedDebugAssertions expected;
        api::express::PublishOptionsBuilder monitor(Layers());
        const auto own = api::express::MonitorOptionsBuilder().BuildMonitorOptions();
        // First fills all three parts, so the second call can show which are replaced: the setup
        // callback is cleared by null, the stream-ended callback is set again, and the foreign
        // options are dropped in favour of own.
        monitor.WithMonitor([](const auto&, const auto&) {}, [](const auto&, const auto&, const auto&) {}, own);
        monitor.WithMonitor(
            nullptr, [](const auto&, const auto&, const auto&) {}, std::make_shared<ForeignMonitorOptions>());
        const auto options = As<api::express::PublishOptions>(monitor.BuildPublishOptions());
        EXPECT_EQ(expected.CountContaining("MonitorOptions are of wrong type"), 1u);
        EXPECT_FALSE(options->SetupFailedCallback);
        EXPECT_TRUE(options->StreamEndedCallback);
        // Fatal on purpose, since the next line dereferences the optional.
        ASSERT_TRUE(options->MonitorOptions);
        // Compares shared pointers, so it must be the very object from the first call and not an
        // equal copy.
        EXPECT_EQ(*options->MonitorOptions, own);
    }
    // Copying options without a token clears the builder's token.
    api::express::PublishOptionsBuilder source(Layers());
    source.WithTags({"copied"}).WithPreviewRenderer();
    const auto copied = source.BuildPublishOptions();
    api::express::PublishOptionsBuilder copy(Layers());
    // The order matters: the token is set first so that the copy can overwrite it. Copying takes
    // over the source's fields, unset ones included, instead of merging the two.
    copy.WithStreamToken("t").WithPublishOptions(copied);
    const auto options = As<api::express::PublishOptions>(copy.BuildPublishOptions());
    EXPECT_FALSE(options->StreamToken);
    EXPECT_EQ(options->Tags, Strings{"copied"});
    EXPECT_TRUE(options->DoRenderPreview);
}

TEST(ExpressPublishRemoteOptionsTest, PrintsCopiesAndRefusesForeignOptions) {
    api::express::PublishRemoteOptionsBuilder builder;
    // The padded URI is expected back trimmed. Only the maximum frame rate is set, so the exact
    // one must still print N/A.
    builder.WithStreamUri(" https://example.com/source.mp4 ")
        .WithCapabilities({"streaming"})
        .WithPrerollSkipDuration(1500ms)
        .WithMaximumFrameRateConstraint(29.97)
        .WithStreamToken("secret")
        .WithDetachedPublisher();
    const auto options = builder.BuildPublishRemoteOptions();
    EXPECT_EQ(PrintedOptions(options),
              "PublishRemoteOptions[Capabilities=streaming, StreamUri=https://example.com/source.mp4, "
              "ConnectOptions=, Tags=, PrerollSkipDuration=1500ms, MaxFrameRateInFramesPerSecond=29.97, "
              "ExactFrameRateInFramesPerSecond=N/A, StreamToken=***, IsDetachedPublisher=1]");
    // Comparing printed text covers all printed fields at once, but any token prints as ***.
    EXPECT_EQ(PrintedOptions(api::express::PublishRemoteOptionsBuilder(options).BuildPublishRemoteOptions()),
              PrintedOptions(options));
    // The printed comparison above cannot tell one token from another, so the copied token is read
    // from the field itself.
    EXPECT_EQ(*As<api::express::PublishRemoteOptions>(
                   api::express::PublishRemoteOptionsBuilder(options).BuildPublishRemoteOptions())
                   ->StreamToken,
              "secret");
    // The type is spelled out for both elements because a braced list needs one common type. A
    // null pointer and a foreign object must fail with the same message.
    for (const std::shared_ptr<const tavrin::express::PublishRemoteOptions>& invalid :
         {std::shared_ptr<const tavrin::express::PublishRemoteOptions>(),
          std::shared_ptr<const tavrin::express::PublishRemoteOptions>(std::make_shared<ForeignRemoteOptions>())}) {
        // The refusal comes from the constructor, so the builder is created inside the callable.
        EXPECT_THAT(tavrin::test::FailureOf([&] { api::express::PublishRemoteOptionsBuilder refused(invalid); }),
                    HasSubstr("Attempting to instantiate builder with invalid existing options"));
    }
}

TEST(ExpressConnectOptionTest, NamesAndMatching) {
    using api::express::ConnectOption;
    EXPECT_EQ(ToStdString(ConnectOption::RoomId), "room-id");
    EXPECT_EQ(ToStdString(ConnectOption::SourceUriVideoFpsMax), "source-uri-video-fps-max");
    EXPECT_EQ(ToStdString(ConnectOption::SourceUriPrerollSkipDuration), "source-uri-preroll-skip-duration");
    // A number without a name prints its type and value instead of failing, which keeps messages
    // readable for values that are not known.
    EXPECT_EQ(ToStdString(static_cast<ConnectOption>(10)), "[Unknown tavrin::sdk::api::express::ConnectOption=10]");

    struct Case {
        Strings options;
        ConnectOption option;
        bool has;
    };
    // Two rules apply. With a value, the text must start with the exact lower-case name and "=",
    // so "Room-Id=123", "room-id =123" and "room-idx=1" do not match. Without a value the whole
    // text must equal the name, and case is ignored, so "ROOM-ID" does match.
    const Case cases[] = {
        {{}, ConnectOption::RoomId, false},
        {{"screen-name=Ann"}, ConnectOption::ScreenName, true},
        {{"screen-name=Ann"}, ConnectOption::RoomId, false},
        {{"SCREEN-NAME"}, ConnectOption::ScreenName, true},
        {{"room-id=123"}, ConnectOption::RoomId, true},
        {{"ROOM-ID"}, ConnectOption::RoomId, true},
        {{"Room-Id=123"}, ConnectOption::RoomId, false},
        {{"room-id =123"}, ConnectOption::RoomId, false},
        {{"room-idx=1"}, ConnectOption::RoomId, false},
        {{"tag", "member-role=Audience"}, ConnectOption::MemberRole, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(api::express::ConnectOptionHelper::HasOption(c.options, c.option), c.has)
            << ToStdString(c.option) << " in " << ::testing::PrintToString(c.options);
    }
}

TEST(ExpressSubscribeOptionsTest, PrintsDefaultsTrimsAndMasks) {
    // boost::none means that there are no initial options to copy; a null pointer in its place is
    // refused, as InitialOptionsAreReproducedAndForeignOnesRefused shows.
    api::express::SubscribeOptionsBuilder empty(Layers(), boost::none);
    EXPECT_EQ(PrintedOptions(empty.BuildSubscribeOptions()),
              "SubscribeOptions[StreamId=N/A, RendererOptions=N/A, RendererVideoElement=0, SetupFailedCallback=0, "
              "StreamEndedCallback=0, MonitorOptions=N/A, StreamToken=N/A, Capabilities=, ConnectOptions=, Tags=, "
              "DoRender=0, SkipRetryOnUnauthorized=0]");

    api::express::SubscribeOptionsBuilder spaces(Layers(), boost::none);
    // Three blanks are trimmed to empty text, but the id still counts as set: it prints as
    // "StreamId=" and not as N/A.
    spaces.WithStreamId("   ");
    EXPECT_THAT(PrintedOptions(spaces.BuildSubscribeOptions()),
                HasSubstr("SubscribeOptions[StreamId=, RendererOptions=N/A"));

    api::express::SubscribeOptionsBuilder builder(Layers(), boost::none);
    // Asking for audio only turns rendering on while leaving both the renderer options and the
    // video element unset, so DoRender cannot be derived from those two fields.
    builder.WithStreamId(" stream-1 ")
        .WithStreamToken("\tsecret ")
        .WithCapabilities({"broadcast", "hd"})
        .WithAudioOnlyRenderer();
    const auto options = As<api::express::SubscribeOptions>(builder.BuildSubscribeOptions());
    EXPECT_EQ(options->StreamId, std::string("stream-1"));
    EXPECT_EQ(options->StreamToken, std::string("secret"));
    EXPECT_TRUE(options->DoRender);
    EXPECT_FALSE(options->RendererOptions);
    EXPECT_FALSE(options->RendererVideoElement);
    const std::string printed = PrintedOptions<tavrin::express::SubscribeOptions>(options);
    EXPECT_THAT(printed, Not(HasSubstr("secret")));
    EXPECT_THAT(printed, HasSubstr("StreamToken=***, Capabilities=broadcast, hd, ConnectOptions=, Tags=, DoRender=1"));

    // The printed form of these options has no StreamId. WithRenderer without arguments sets
    // DoRender and leaves the element at 0.
    api::express::SubscribeToMemberStreamOptionsBuilder member(Layers());
    member.WithStreamToken("secret").WithRenderer();
    EXPECT_EQ(PrintedOptions(member.BuildSubscribeToMemberStreamOptions()),
              "SubscribeToMemberStreamOptions[RendererOptions=N/A, RendererVideoElement=0, SetupFailedCallback=0, "
              "StreamEndedCallback=0, MonitorOptions=N/A, StreamToken=***, Capabilities=, ConnectOptions=, Tags=, "
              "DoRender=1, SkipRetryOnUnauthorized=0]");
}

TEST(ExpressSubscribeOptionsTest, InitialOptionsAreReproducedAndForeignOnesRefused) {
    api::express::SubscribeOptionsBuilder first(Layers(), boost::none);
    // Only its address is used, to give the builder a layer pointer that is not null.
    int layer = 0;
    first.WithStreamId("s").WithRenderer(&layer).WithTags({"t"}).WithSkipRetryOnUnauthorized().WithMonitor(
        [](const auto&, const auto&) {}, nullptr, api::express::MonitorOptionsBuilder().BuildMonitorOptions());
    const auto initial = first.BuildSubscribeOptions();
    api::express::SubscribeOptionsBuilder second(Layers(), initial);
    // Callbacks and the video element print as 0 or 1, so equal text shows that they were carried
    // over as present, not that they are the same objects.
    EXPECT_EQ(PrintedOptions(second.BuildSubscribeOptions()), PrintedOptions(initial));

    for (const std::shared_ptr<const tavrin::express::SubscribeOptions>& invalid :
         {std::shared_ptr<const tavrin::express::SubscribeOptions>(),
          std::shared_ptr<const tavrin::express::SubscribeOptions>(std::make_shared<ForeignSubscribeOptions>())}) {
        // Here the optional does hold a value, a null or foreign pointer, and that is an error,
        // unlike boost::none.
        EXPECT_THAT(tavrin::test::FailureOf([&] { api::express::SubscribeOptionsBuilder refused(Layers(), invalid); }),
                    HasSubstr("Initial options passed in are of wrong type"));
    }

    // Two empty callbacks and no monitor options clear the callbacks and keep the stored monitor options.
    api::express::SubscribeOptionsBuilder cleared(Layers(), initial);
    cleared.WithMonitor(nullptr, nullptr, nullptr);
    const auto options = As<api::express::SubscribeOptions>(cleared.BuildSubscribeOptions());
    EXPECT_FALSE(options->SetupFailedCallback);
    EXPECT_TRUE(options->MonitorOptions);
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
