#include "Peer/NetworkConditioningCommandLineOptions.h"

#include "Common/Environment/CommandLineArguments.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace peer {
namespace {

using Group = NetworkConditioningCommandLineOptions;
using NetworkConditioningCommandLineOptionsOptions = Group::Options;

struct Parse {
    explicit Parse(const std::vector<std::string>& words, bool environment = false) {
        std::vector<const char*> argv{"program"};
        for (const auto& word : words) {
            argv.push_back(word.c_str());
        }
        std::shared_ptr<environment::CommandLineArguments> arguments;
        ok = environment::CommandLineArguments::TryCreateCommandLineArguments(
            static_cast<int>(argv.size()), argv.data(), {group}, {false, environment}, &arguments, &error);
        if (arguments) {
            std::ostringstream stream;
            stream << arguments->GetDescription();
            help = stream.str();
        }
        options = group->GetOptions();
    }

    std::shared_ptr<Group> group = std::make_shared<Group>();
    std::shared_ptr<const NetworkConditioningCommandLineOptionsOptions> options;
    bool ok = false;
    std::string error;
    std::string help;
};

TEST(NetworkConditioningCommandLineOptionsTest, NoOptionLeavesEveryFieldAbsent) {
    const Parse parse({});
    ASSERT_TRUE(parse.ok) << parse.error;
    EXPECT_FALSE(parse.options->IsAnySet());
    EXPECT_NE(parse.help.find("Network Conditioning Options"), std::string::npos);
    for (const char* name : {"--rtp-loss-in", "--overall-loss-out", "--out-of-order-in", "--throughput-out",
                             "--overall-delay-tcp-in", "--burst-latency-tcp-out"}) {
        EXPECT_NE(parse.help.find(name), std::string::npos) << name;
    }
}

// One option, its text, and what the record holds afterwards (or the parse error).
struct NetworkConditioningCommandLineOptionsCase {
    std::string option;
    std::string text;
    std::function<bool(const NetworkConditioningCommandLineOptionsOptions&)> holds;
    std::string error;
};

TEST(NetworkConditioningCommandLineOptionsTest, ValuesAreReadAsTheirFormsSay) {
    using std::chrono::milliseconds;
    const auto loss = [](float rate, uint32_t chain) { return Group::OverallLoss(rate, chain); };
    const auto burst = [](uint64_t delay, uint64_t interval, uint64_t duration) {
        return Group::BurstLatency(delay, interval, duration);
    };
    const std::vector<NetworkConditioningCommandLineOptionsCase> cases = {
        {"rtp-loss-in", "1",
         [](const NetworkConditioningCommandLineOptionsOptions& o) { return o.rtpLossRateIn == 1.0f; }, ""},
        {"rtp-loss-in", ".25",
         [](const NetworkConditioningCommandLineOptionsOptions& o) { return o.rtpLossRateIn == 0.25f; }, ""},
        {"rtp-loss-in", "0", [](const NetworkConditioningCommandLineOptionsOptions& o) { return !o.rtpLossRateIn; },
         ""},  // removed by the validation
        {"rtcp-loss-out", "5e-1",
         [](const NetworkConditioningCommandLineOptionsOptions& o) { return o.rtcpLossRateOut == 0.5f; }, ""},
        {"rtp-loss-in", "1.5", nullptr,
         "ERROR: Cannot parse parameter [rtp-loss-in]. Loss rate [1.5] is not in the range [0,1]"},
        {"rtp-loss-in", " .5", nullptr, "Misformatted packet loss rate [ .5]"},
        {"rtp-loss-in", ".5x", nullptr, "Misformatted packet loss rate [.5x]"},
        {"overall-loss-in", ".5",
         [&](const NetworkConditioningCommandLineOptionsOptions& o) { return o.overallLossIn == loss(0.5f, 1); }, ""},
        {"overall-loss-in", "(.5, 10)",
         [&](const NetworkConditioningCommandLineOptionsOptions& o) { return o.overallLossIn == loss(0.5f, 10); }, ""},
        {"overall-loss-out", "(.5)",
         [&](const NetworkConditioningCommandLineOptionsOptions& o) { return o.overallLossOut == loss(0.5f, 1); }, ""},
        {"overall-loss-in", "( .5 ,10 )",
         [&](const NetworkConditioningCommandLineOptionsOptions& o) { return o.overallLossIn == loss(0.5f, 10); }, ""},
        {"overall-loss-in", "",
         [](const NetworkConditioningCommandLineOptionsOptions& o) {
             return o.overallLossIn && !o.overallLossIn->first && !o.overallLossIn->second;
         },
         ""},
        {"overall-loss-in", "(N/A , 4)",
         [](const NetworkConditioningCommandLineOptionsOptions& o) {
             return o.overallLossIn && !o.overallLossIn->first && o.overallLossIn->second == 4u;
         },
         ""},
        {"overall-loss-in", "(N/A, 4)", nullptr, "Misformatted overall packet loss rate [(N/A, 4)]"},
        {"overall-loss-in", "(.5, 10) ", nullptr, "Misformatted overall packet loss rate [(.5, 10) ]"},
        {"overall-loss-in", " (.5, 10)", nullptr, "Misformatted overall packet loss rate [ (.5, 10)]"},
        {"overall-loss-in", "(.5, 10, 3)", nullptr, "Misformatted overall packet loss rate [(.5, 10, 3)]"},
        {"overall-loss-in", "(1.5, 10)", nullptr, "Loss rate [1.5] is not in the range [0,1]"},
        {"out-of-order-in", "(.5, 500)",
         [](const NetworkConditioningCommandLineOptionsOptions& o) {
             return o.outOfOrderIn == Group::OutOfOrder(0.5f, 500u);
         },
         ""},
        {"out-of-order-in", "(.5, 1s)",
         [](const NetworkConditioningCommandLineOptionsOptions& o) { return o.outOfOrderIn->second == 1000u; }, ""},
        {"out-of-order-in", "(.5, 1500us)",
         [](const NetworkConditioningCommandLineOptionsOptions& o) { return o.outOfOrderIn->second == 2u; }, ""},
        {"out-of-order-out", "(2, 500)",
         [](const NetworkConditioningCommandLineOptionsOptions& o) { return o.outOfOrderOut->first == 2.0f; }, ""},
        {"out-of-order-in", ".5", nullptr,
         "Misformatted out of order rate and max delay [.5] - both parameters must be specified"},
        {"out-of-order-in", "(.5)", nullptr,
         "Misformatted out of order rate and max delay [(.5)] - both parameters must be specified"},
        {"out-of-order-in", "(.5, 5000000000)", nullptr,
         "Misformatted out of order rate and max delay [(.5, 5000000000)]"},
        {"throughput-in", "5000",
         [](const NetworkConditioningCommandLineOptionsOptions& o) {
             return o.throughputIn && o.throughputIn->first == 5000.0f && !o.throughputIn->second;
         },
         ""},
        {"throughput-in", "(5000, 500)",
         [](const NetworkConditioningCommandLineOptionsOptions& o) {
             return o.throughputIn == Group::Throughput(5000.0f, uint64_t{500});
         },
         ""},
        {"throughput-out", "5kbps",
         [](const NetworkConditioningCommandLineOptionsOptions& o) { return o.throughputOut->first == 5000.0f; }, ""},
        {"throughput-in", "(5000, 500ms)",
         [](const NetworkConditioningCommandLineOptionsOptions& o) { return o.throughputIn->second == uint64_t{500}; },
         ""},
        {"throughput-in", "5 kbps", nullptr, "Misformatted throughput [5 kbps]"},
        {"throughput-in", "-5000", nullptr, "Misformatted throughput [-5000]"},
        {"overall-delay-in", "500",
         [](const NetworkConditioningCommandLineOptionsOptions& o) { return o.overallDelayIn == milliseconds(500); },
         ""},
        {"overall-delay-out", "0.5s",
         [](const NetworkConditioningCommandLineOptionsOptions& o) { return o.overallDelayOut == milliseconds(500); },
         ""},
        {"overall-delay-in", "soon", nullptr, "Unable to convert [soon] to milliseconds"},
        {"burst-latency-in", "(10, 200, 30)",
         [&](const NetworkConditioningCommandLineOptionsOptions& o) { return o.burstLatencyIn == burst(10, 200, 30); },
         ""},
        {"burst-latency-tcp-out", "(10ms, 0.2s, 30)",
         [&](const NetworkConditioningCommandLineOptionsOptions& o) {
             return o.burstLatencyTcpOut == burst(10, 200, 30);
         },
         ""},
        {"burst-latency-in", "(10, 200)", nullptr,
         "Misformatted burst latency parameters [(10, 200)] - all three parameters (delay,interval,duration) must be "
         "specified"},
        {"burst-latency-in", "10", nullptr,
         "Misformatted burst latency parameters [10] - all three parameters (delay,interval,duration) must be "
         "specified"},
        {"burst-latency-in", "(10, 200, 30, 40)", nullptr, "Misformatted burst latency parameters [(10, 200, 30, 40)]"},
        {"burst-latency-in", "(10, -200, 30)", nullptr, "Misformatted burst latency parameters [(10, -200, 30)]"},
        {"burst-latency-in", "(5., 200, 30)", nullptr, "Misformatted burst latency parameters [(5., 200, 30)]"},
    };
    for (const auto& testCase : cases) {
        const Parse parse({"--" + testCase.option, testCase.text});
        SCOPED_TRACE(testCase.option + " " + testCase.text);
        if (testCase.holds) {
            ASSERT_TRUE(parse.ok) << parse.error;
            EXPECT_TRUE(testCase.holds(*parse.options));
        } else {
            EXPECT_FALSE(parse.ok);
            EXPECT_NE(parse.error.find(testCase.error), std::string::npos) << parse.error;
        }
    }
}

TEST(NetworkConditioningCommandLineOptionsTest, GeneralAndSpecificVariantsOfOneDirectionExcludeEachOther) {
    const std::string prefix = "Udp/Tcp Specific Conditioning options shouldn't be specified in conjunction with --";
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--overall-delay-in", "5", "--overall-delay-udp-in", "5"}, "overall-delay-in"},
        {{"--overall-delay-out", "5", "--overall-delay-tcp-out", "5"}, "overall-delay-out"},
        {{"--burst-latency-out", "(1,2,3)", "--burst-latency-tcp-out", "(1,2,3)"}, "burst-latency-out"},
        {{"--burst-latency-in", "(1,2,3)", "--burst-latency-udp-in", "(1,2,3)", "--overall-delay-in", "5",
          "--overall-delay-tcp-in", "5"},
         "overall-delay-in"},
        {{"--overall-delay-udp-in", "5", "--overall-delay-tcp-in", "5"}, ""},
        {{"--overall-delay-in", "5", "--overall-delay-udp-out", "5"}, ""},
    };
    for (const auto& testCase : cases) {
        const Parse parse(testCase.first);
        SCOPED_TRACE(testCase.first[0] + " " + testCase.first[2]);
        if (testCase.second.empty()) {
            EXPECT_TRUE(parse.ok) << parse.error;
        } else {
            ASSERT_FALSE(parse.ok);
            EXPECT_NE(parse.error.find("Options validation failed: " + prefix + testCase.second), std::string::npos)
                << parse.error;
            // Only the first violation is named.
            if (testCase.second == "overall-delay-in") {
                EXPECT_EQ(parse.error.find(prefix + "burst"), std::string::npos) << parse.error;
            }
        }
    }
}

TEST(NetworkConditioningCommandLineOptionsTest, EnvironmentGivesValuesThatTheOptionStringsOverride) {
    setenv("TAVRIN_OVERALL_DELAY_OUT", "250", 1);
    setenv("TAVRIN_RTP_LOSS_IN", ".1", 1);
    const Parse parse({"--rtp-loss-in", ".2"}, true);
    unsetenv("TAVRIN_OVERALL_DELAY_OUT");
    unsetenv("TAVRIN_RTP_LOSS_IN");
    ASSERT_TRUE(parse.ok) << parse.error;
    EXPECT_TRUE(parse.options->overallDelayOut == std::chrono::milliseconds(250));
    EXPECT_TRUE(parse.options->rtpLossRateIn == 0.2f);
}

TEST(NetworkConditioningCommandLineOptionsTest, ANewGroupStartsFromAnEmptyRecordAndLeavesHandedOutOnes) {
    const Parse first({"--overall-delay-in", "500"});
    ASSERT_TRUE(first.ok) << first.error;
    const Group second;
    EXPECT_FALSE(second.GetOptions()->IsAnySet());
    EXPECT_TRUE(first.options->overallDelayIn == std::chrono::milliseconds(500));
}

TEST(NetworkConditioningCommandLineOptionsTest, WritersGiveTheLeadingPresentElements) {
    std::string text;
    std::string error;
    ASSERT_TRUE(Group::TryWriteBurstLatency(Group::BurstLatency(10u, 200u, boost::none), &text, &error));
    EXPECT_EQ(text, "(10, 200)");
    ASSERT_TRUE(Group::TryWriteBurstLatency(Group::BurstLatency(10u, boost::none, 30u), &text, &error));
    EXPECT_EQ(text, "10");
    ASSERT_TRUE(Group::TryWriteOverallLossRate(Group::OverallLoss(boost::none, 3u), &text, &error));
    EXPECT_EQ(text, "");
    ASSERT_TRUE(Group::TryWriteOverallLossRate(Group::OverallLoss(0.5f, 10u), &text, &error));
    EXPECT_EQ(text, "(0.5, 10)");
    ASSERT_TRUE(Group::TryWriteLossRate(0.1f, &text, &error));
    EXPECT_EQ(text, "0.100000001");
}

}  // namespace
}  // namespace peer
}  // namespace tavrin
