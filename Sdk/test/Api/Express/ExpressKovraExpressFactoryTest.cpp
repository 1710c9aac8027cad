/*
 * Tests how the Express layer picks its session URI, reports a failure that cannot be recovered,
 * and hands out option builders. The URI test runs a table of configured URIs and tokens against a
 * default while a log sink captures the mismatch warning, using the decoder and logger of the
 * fixture. The failure test sends the same message through options with and without a callback.
 * The builder test calls the factory's static functions and copies options from one builder to
 * another.
 */
#include "Api/Express/KovraExpressHelper.h"
#include "Api/Express/KovraExpressOptions.h"
#include "Api/Express/KovraExpressOptionsBuilder.h"
#include "Api/Express/SubscribeOptions.h"
#include "DigestToken/DigestTokenDecoder.h"
#include "Sdk/Express/KovraExpressFactory.h"

#include "Common/Crypto/Base64Codec.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/FailureOf.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

using ::testing::HasSubstr;
using Helper = api::express::KovraExpressHelper;

// Minted with Python's base64 and json modules; carries the URI "https://token.example.com".
const char kExpressUriToken[] =
    "DIGEST:eyJhcHBsaWNhdGlvbklkIjogImFwcCIsICJkaWdlc3QiOiAiYzJsbiIsICJ0b2tlbiI6ICJ7XCJ0eXBlXCI6IFwiYXV0aFwiLCBcInVya"
    "VwiOiBcImh0dHBzOi8vdG9rZW4uZXhhbXBsZS5jb21cIn0ifQ==";

// Implements the public interface without being the SDK's own class, so the factory has to refuse
// to copy from it.
class ForeignExpressSubscribeOptions : public tavrin::express::SubscribeOptions {};

class ExpressKovraExpressFactoryTest : public ::testing::Test {
protected:
    const digesttoken::DigestTokenDecoder decoder_{
        std::make_shared<crypto::Base64Codec>(std::make_shared<const memory::BufferFactory>()),
        std::make_shared<logging::Logger>("DigestToken", boost::none, false)};
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Express", boost::none, false);
};

// A URI carried by the token wins over the configured one, which wins over the default. A token
// that yields none, whether opaque or undecodable, is not an error and leaves the choice to the
// other two.
TEST_F(ExpressKovraExpressFactoryTest, TheSessionUriComesFromTheTokenTheOptionsOrTheDefault) {
    using Text = boost::optional<std::string>;
    struct Case {
        const char* name;
        Text configured;
        Text token;
        std::string expected;
        // True only where a configured URI and a token URI are both present and differ. Equal URIs
        // stay silent, and so does a token URI that merely replaces the default.
        bool warns;
    };
    const Case cases[] = {
        {"default", boost::none, boost::none, "https://default.example.com", false},
        {"configured", Text("https://configured.example.com"), boost::none, "https://configured.example.com", false},
        {"opaque token", Text("https://configured.example.com"), Text("opaque"), "https://configured.example.com",
         false},
        {"opaque token, nothing configured", boost::none, Text("opaque"), "https://default.example.com", false},
        {"undecodable digest token", boost::none, Text("DIGEST:%%%"), "https://default.example.com", false},
        {"token URI", boost::none, Text(kExpressUriToken), "https://token.example.com", false},
        {"token URI over another", Text("https://configured.example.com"), Text(kExpressUriToken),
         "https://token.example.com", true},
        {"token URI equal", Text("https://token.example.com"), Text(kExpressUriToken), "https://token.example.com",
         false},
    };
    for (const auto& c : cases) {
        // Created anew before each call, so a warning logged for one row cannot count for another.
        tavrin::test::CapturingLogSink log;
        // make_optional gives the conditional an optional type that boost::none can convert to.
        const boost::optional<system::Uri> configured =
            c.configured ? boost::make_optional(system::Uri(*c.configured)) : boost::none;
        const auto uri = Helper::DetermineKovraUri(system::Uri("https://default.example.com"), configured, c.token,
                                                   decoder_, logger_);
        EXPECT_EQ(uri.GetText(), c.expected) << c.name;
        // Looks for the whole message with both URIs, so the row that warns must name the right
        // pair in the right order, and the other rows must not log it.
        EXPECT_EQ(log.Contains("Provided Kovra URI [https://configured.example.com] does not match Kovra URI from "
                               "authentication token [https://token.example.com]"),
                  c.warns)
            << c.name;
    }
}

// With a callback the failure is reported there and Fail returns; without one it is thrown. The
// text "no failure" means that nothing was thrown, which shows that the error did not take both
// ways.
TEST_F(ExpressKovraExpressFactoryTest, AFailureGoesToTheCallbackOrIsThrown) {
    int calls = 0;
    api::express::KovraExpressOptionsBuilder withCallback;
    withCallback.WithUnrecoverableErrorCallback(
        [&calls](const tavrin::common::RequestStatus& status, const std::string& message) {
            ++calls;
            EXPECT_EQ(status, tavrin::common::RequestStatus::kFailed);
            EXPECT_EQ(message, "Unable to create AdminApi");
        });
    const auto options = withCallback.BuildKovraExpressOptions();
    EXPECT_EQ(tavrin::test::FailureOf([&] {
                  // The builder returns the interface while Fail takes the concrete class. Casting
                  // a reference throws std::bad_cast on a mismatch instead of passing on a null
                  // pointer.
                  Helper::Fail(dynamic_cast<const api::express::KovraExpressOptions&>(*options),
                               "Unable to create AdminApi");
              }),
              "no failure");
    // The expectations inside the callback would go unnoticed if it never ran; the count proves
    // that it ran, and ran once.
    EXPECT_EQ(calls, 1);
    const auto without = api::express::KovraExpressOptionsBuilder().BuildKovraExpressOptions();
    EXPECT_THAT(tavrin::test::FailureOf([&] {
                    Helper::Fail(dynamic_cast<const api::express::KovraExpressOptions&>(*without),
                                 "Unable to create AdminApi");
                }),
                HasSubstr("Unable to create AdminApi"));
}

TEST_F(ExpressKovraExpressFactoryTest, HandsOutFreshBuilders) {
    const auto publish = tavrin::express::KovraExpressFactory::CreatePublishOptionsBuilder();
    ASSERT_NE(publish, nullptr);
    EXPECT_NE(publish->BuildPublishOptions(), nullptr);

    const auto first = tavrin::express::KovraExpressFactory::CreateSubscribeOptionsBuilder();
    // The stream id has to survive the whole chain: options built here seed a second builder, and
    // the options built from that one must still carry stream-1.
    first->WithStreamId("stream-1");
    const auto initial = first->BuildSubscribeOptions();
    const auto copied = std::dynamic_pointer_cast<const api::express::SubscribeOptions>(
        tavrin::express::KovraExpressFactory::CreateSubscribeOptionsBuilder(initial)->BuildSubscribeOptions());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->StreamId, std::string("stream-1"));
    // Foreign options are refused as soon as the builder is requested, before anything is built
    // from it.
    EXPECT_THAT(tavrin::test::FailureOf([] {
                    tavrin::express::KovraExpressFactory::CreateSubscribeOptionsBuilder(
                        std::make_shared<ForeignExpressSubscribeOptions>());
                }),
                HasSubstr("Initial options passed in are of wrong type"));
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
