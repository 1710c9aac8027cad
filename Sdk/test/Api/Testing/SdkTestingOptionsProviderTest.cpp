/*
 * The tests put text into environment variables, build an options provider and compare the socket,
 * media and SDP options it returns, or expect an exception. A scoped helper holds the variables
 * for the length of a block, so a provider has to be created and queried while the helper is
 * alive. The environment belongs to the whole process: tests that run at the same time in one
 * process would see each other's variables, and one left set from outside would upset the test
 * that expects nothing.
 */
#include "Api/Testing/SdkTestingOptionsProvider.h"

#include "Common/System/TavrinException.h"

#include <gtest/gtest.h>
#include <boost/optional/optional_io.hpp>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace testing {
namespace {

using Variables = std::vector<std::pair<std::string, std::string>>;

// Sets the variables for the scope, and unsets them after.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(Variables variables) : variables_(std::move(variables)) {
        for (const auto& variable : variables_) {
            // The last argument makes setenv replace a value that is already there. An empty
            // string still defines the variable, which the test of the empty loss rate depends on.
            setenv(variable.first.c_str(), variable.second.c_str(), 1);
        }
    }
    ~ScopedEnvironment() {
        for (const auto& variable : variables_) {
            unsetenv(variable.first.c_str());
        }
    }

private:
    // A copy of its own, so the destructor unsets the same names that were set, even if the
    // caller's list was a temporary.
    const Variables variables_;
};

TEST(SdkTestingOptionsProviderTest, NothingSetMeansNothingEmulated) {
    const SdkTestingOptionsProvider provider;
    const auto sockets = provider.GetInstrumentedSocketOptions();
    // These are optional values used as conditions, so the check is that none is present; a rate
    // of 0 that had been set would fail it.
    EXPECT_FALSE(sockets.incomingRtpLossRate || sockets.outgoingRtpLossRate || sockets.incomingLoss ||
                 sockets.incomingOutOfOrder || sockets.incomingThroughput || sockets.incomingDelay ||
                 sockets.outgoingTcpBurstLatency);
    const auto media = provider.GetMediaOptions();
    EXPECT_FALSE(media.useSyntheticMediaSources || media.audioDeviceId || media.videoDeviceId);
    EXPECT_FALSE(provider.GetSdpCreationOptions().forceTurn);
}

TEST(SdkTestingOptionsProviderTest, VariablesSetTheirFieldsAndLoneMembersOfAPairAreIgnored) {
    // The values cover accepted spellings, such as an exponent in "1e6" and a plus sign in "+15".
    // Of the settings that need several variables, out-of-order, throughput and burst latency are
    // complete, while the overall loss has its rate only.
    const ScopedEnvironment environment(Variables{{"TAVRIN_RTP_LOSS_RATE_IN", "0.5"},
                                                  {"TAVRIN_RTCP_LOSS_RATE_OUT", ""},
                                                  {"TAVRIN_OVERALL_LOSS_RATE_IN", "0.25"},
                                                  {"TAVRIN_OUT_OF_ORDER_LOSS_RATE_OUT", "0.1"},
                                                  {"TAVRIN_OUT_OF_ORDER_MAX_DELAY_OUT", "40"},
                                                  {"TAVRIN_THROUGHPUT_IN", "1e6"},
                                                  {"TAVRIN_THROUGHPUT_MAX_DELAY_IN", "250"},
                                                  {"TAVRIN_OVERALL_PACKET_DELAY_UDP_OUT", "+15"},
                                                  {"TAVRIN_BURST_LATENCY_DELAY_IN", "10"},
                                                  {"TAVRIN_BURST_LATENCY_DURATION_IN", "30"},
                                                  {"TAVRIN_BURST_LATENCY_INTERVAL_IN", "200"},
                                                  {"TAVRIN_SYNTHETIC_MEDIA_SOURCE", "1"},
                                                  {"TAVRIN_VIDEO_DEVICE", "camera 2"},
                                                  {"TAVRIN_FORCE_TURN", "0"}});
    const SdkTestingOptionsProvider provider;
    const auto sockets = provider.GetInstrumentedSocketOptions();
    EXPECT_EQ(sockets.incomingRtpLossRate, 0.5f);
    EXPECT_FALSE(sockets.outgoingRtcpLossRate) << "an empty variable is absent";
    EXPECT_FALSE(sockets.incomingLoss) << "the rate alone, without the packet count";
    ASSERT_TRUE(sockets.outgoingOutOfOrder);
    // An exact comparison: the text "0.1" must become the same float as the literal, with no
    // tolerance for another rounding.
    EXPECT_EQ(sockets.outgoingOutOfOrder->rate, 0.1f);
    EXPECT_EQ(sockets.outgoingOutOfOrder->maximumDelayMilliseconds, 40u);
    ASSERT_TRUE(sockets.incomingThroughput);
    EXPECT_EQ(sockets.incomingThroughput->bitsPerSecond, 1e6f);
    EXPECT_EQ(sockets.incomingThroughput->maximumDelay, std::chrono::milliseconds(250));
    EXPECT_EQ(sockets.outgoingUdpDelay, std::chrono::milliseconds(15));
    ASSERT_TRUE(sockets.incomingBurstLatency);
    EXPECT_EQ(sockets.incomingBurstLatency->delay, std::chrono::milliseconds(10));
    EXPECT_EQ(sockets.incomingBurstLatency->duration, std::chrono::milliseconds(30));
    EXPECT_EQ(sockets.incomingBurstLatency->interval, std::chrono::milliseconds(200));

    const auto media = provider.GetMediaOptions();
    EXPECT_EQ(media.useSyntheticMediaSources, true);
    EXPECT_FALSE(media.audioDeviceId);
    EXPECT_EQ(media.videoDeviceId, std::string("camera 2"));
    EXPECT_EQ(provider.GetSdpCreationOptions().forceTurn, false);
}

// Values that do not convert or are out of range are refused with the variable's name, never passed on.
TEST(SdkTestingOptionsProviderTest, BadValuesAreRefusedNamingTheVariable) {
    // The field refused is the name the error must carry. Where two variables are set, only one is
    // bad and the message has to name that one.
    struct Case {
        Variables variables;
        std::string refused;
    };
    // Throughput and out-of-order cases set both variables, since a lone one is ignored. NaN needs
    // its own case because it compares false with both ends of a range. 4294967296 is 2^32, one
    // more than an unsigned 32-bit delay can hold, and 18446744073709551615 is 2^64 - 1, too large
    // for a signed 64-bit count.
    const Case cases[] = {
        {{{"TAVRIN_RTP_LOSS_RATE_IN", "half"}}, "TAVRIN_RTP_LOSS_RATE_IN"},
        {{{"TAVRIN_RTP_LOSS_RATE_IN", "nAn"}}, "TAVRIN_RTP_LOSS_RATE_IN"},
        {{{"TAVRIN_RTP_LOSS_RATE_IN", "1.5"}}, "TAVRIN_RTP_LOSS_RATE_IN"},
        {{{"TAVRIN_RTP_LOSS_RATE_IN", "-0.1"}}, "TAVRIN_RTP_LOSS_RATE_IN"},
        {{{"TAVRIN_RTP_LOSS_RATE_IN", " 0.5"}}, "TAVRIN_RTP_LOSS_RATE_IN"},
        {{{"TAVRIN_THROUGHPUT_IN", "-1000"}, {"TAVRIN_THROUGHPUT_MAX_DELAY_IN", "10"}}, "TAVRIN_THROUGHPUT_IN"},
        {{{"TAVRIN_THROUGHPUT_IN", "1000"}, {"TAVRIN_THROUGHPUT_MAX_DELAY_IN", "-1"}},
         "TAVRIN_THROUGHPUT_MAX_DELAY_IN"},
        {{{"TAVRIN_OUT_OF_ORDER_LOSS_RATE_IN", "0.1"}, {"TAVRIN_OUT_OF_ORDER_MAX_DELAY_IN", "-1"}},
         "TAVRIN_OUT_OF_ORDER_MAX_DELAY_IN"},
        {{{"TAVRIN_OUT_OF_ORDER_LOSS_RATE_IN", "0.1"}, {"TAVRIN_OUT_OF_ORDER_MAX_DELAY_IN", "4294967296"}},
         "TAVRIN_OUT_OF_ORDER_MAX_DELAY_IN"},
        {{{"TAVRIN_OVERALL_PACKET_DELAY_TCP_IN", "18446744073709551615"}}, "TAVRIN_OVERALL_PACKET_DELAY_TCP_IN"},
        {{{"TAVRIN_OVERALL_PACKET_DELAY_IN", "12ms"}}, "TAVRIN_OVERALL_PACKET_DELAY_IN"},
    };
    for (const auto& c : cases) {
        const ScopedEnvironment environment(c.variables);
        try {
            SdkTestingOptionsProvider().GetInstrumentedSocketOptions();
            // Reached only when nothing was thrown. It records the failure without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << c.refused << " was accepted";
        } catch (const system::TavrinException& e) {
            // The brackets make the search match the complete name, not a part of a longer one.
            EXPECT_NE(std::string(e.what()).find("[" + c.refused + "]"), std::string::npos) << e.what();
        }
    }

    // "2" is a number but still no flag: only 0 and 1 are accepted, and words are not.
    for (const char* text : {"true", "2", "yes"}) {
        const ScopedEnvironment environment(
            Variables{{"TAVRIN_FORCE_TURN", text}, {"TAVRIN_SYNTHETIC_MEDIA_SOURCE", text}});
        // Both variables hold the bad text, so each of the two getters has one of its own to
        // refuse.
        EXPECT_THROW(SdkTestingOptionsProvider().GetSdpCreationOptions(), system::TavrinException) << text;
        EXPECT_THROW(SdkTestingOptionsProvider().GetMediaOptions(), system::TavrinException) << text;
    }
    // The flag is judged by its numeric value, not its spelling, so leading zeros do no harm. The
    // loop's variables are already unset here.
    const ScopedEnvironment ones(Variables{{"TAVRIN_FORCE_TURN", "001"}});
    EXPECT_EQ(SdkTestingOptionsProvider().GetSdpCreationOptions().forceTurn, true);
}

}  // namespace
}  // namespace testing
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
