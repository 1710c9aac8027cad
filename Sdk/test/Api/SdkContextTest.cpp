/*
 * Exercises a whole SdkContext: the object factories it builds, the options it passes on, its
 * logging and telemetry, and its counted starts and stops. Most tests share a fixture that gets
 * the context from the process-wide provider, while the options test uses a provider of its own.
 * Timers and telemetry producers run only while the start count is above zero, so tests that start
 * the context also stop it as often. Whether timers run is observed by letting a real one fire,
 * and whether producers run is read from their printed state.
 */
#include "Api/SdkContext.h"
#include "Api/SdkContextProvider.h"
#include "Cli/SdkOptions.h"

#include "DigestToken/DigestTokenDecoder.h"

#include "Common/BuildInfo/BuildInfo.h"
#include "Common/Environment/IDeviceInfo.h"
#include "Common/Environment/IDeviceInfoProvider.h"
#include "Common/Environment/ITimer.h"
#include "Common/Http/HttpRequestBuilder.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/MemoryLogSink.h"
#include "Common/Network/AncillaryDataOptions.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/System/TavrinException.h"
#include "Media/DeckLinkMediaSourceOptions.h"
#include "Peer/CommonObjectFactory.h"
#include "Peer/MediaObjectFactory.h"
#include "Peer/TelemetryObjectFactory.h"
#include "Peer/WebrtcObjectFactory.h"
#include "Protocol/Telemetry/ITelemetryProducer.h"
#include "Protocol/Telemetry/TelemetryLogSink.h"
#include "Webrtc/IRtcPeerConnectionBuilderFactory.h"

#include "CommonTest/ExpectedDebugAssertions.h"

#include <gtest/gtest.h>
#include <boost/optional/optional_io.hpp>

#include <unistd.h>
#include <csignal>
#include <stdexcept>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace {

using namespace std::chrono_literals;

// Whether a timer of the factory fires within the time given.
bool TimerFires(network::ITimerFactory& timerFactory, std::chrono::milliseconds within = 10s) {
    // Shared with the handler, which may still run after this function has timed out and returned.
    // A promise accepts set_value only once, so the helper counts on the timer firing a single
    // time.
    auto fired = std::make_shared<std::promise<void>>();
    auto future = fired->get_future();
    const auto timer = timerFactory.CreateTimer(std::chrono::milliseconds(1), "test");
    timer->RegisterTimeoutHandler([fired](const std::shared_ptr<environment::ITimer>&) { fired->set_value(); });
    timer->Start();
    // Returns as soon as the timer fires, but a negative answer takes the full wait. Callers that
    // expect no firing therefore pass 200 ms instead of the default 10 s.
    return future.wait_for(within) == std::future_status::ready;
}

// Each test gets its own fixture object and so makes its own request for the context. The member
// also keeps the context alive while the test uses references into it.
class SdkContextTest : public ::testing::Test {
protected:
    std::shared_ptr<SdkContext> context_ =
        SdkContextProvider::instance_->GetOrCreateContext(SdkContext::Options::kDefault, nullptr);
};

TEST_F(SdkContextTest, BuildsEveryObjectFactoryAndCompletesTheWebrtcLayer) {
    ASSERT_NE(context_, nullptr);
    EXPECT_NE(context_->GetPipelineObjectFactory(), nullptr);
    EXPECT_NE(context_->GetSdpObjectFactory(), nullptr);
    EXPECT_NE(context_->GetStunObjectFactory(), nullptr);
    EXPECT_NE(context_->GetDtlsObjectFactory(), nullptr);
    EXPECT_NE(context_->GetServerProvider(), nullptr);
    EXPECT_NE(context_->GetRtpObjectFactory(), nullptr);
    EXPECT_NE(context_->GetRtcpObjectFactory(), nullptr);
    EXPECT_NE(context_->GetMediaObjectFactory(), nullptr);
    // Fatal, unlike the checks above, because the next two lines dereference this factory.
    ASSERT_NE(context_->GetWebrtcObjectFactory(), nullptr);
    EXPECT_NE(context_->GetWebrtcObjectFactory()->GetRtcPeerConnectionBuilderFactory(), nullptr);
    EXPECT_NE(context_->GetWebrtcObjectFactory()->streamTranscoderFactory_, nullptr);
    EXPECT_NE(context_->GetRenderDeviceUtilities(), nullptr);
    EXPECT_NE(context_->GetBackoffPolicy(), nullptr);
    // Compares the pointers: the context must log through the common factory's logger, not through
    // a second one.
    EXPECT_EQ(context_->GetLogger(), context_->GetCommonObjectFactory()->logger_);
}

TEST_F(SdkContextTest, KeepsTheContextsLogLinesAndTheSessionServices) {
    ASSERT_NE(context_, nullptr);
    EXPECT_NE(context_->GetStreamMonitorFactory(), nullptr);
    EXPECT_NE(context_->GetProtocolFactory(), nullptr);
    EXPECT_NE(context_->GetProtocolRegistry(), nullptr);
    EXPECT_NE(context_->GetKovraEndpointGetterFactory(), nullptr);
    ASSERT_NE(context_->GetHttpRequestBuilderFactory(), nullptr);
    const auto builder = context_->GetHttpRequestBuilderFactory()->Create();
    ASSERT_NE(builder, nullptr);
    // The first builder is still held here, so its address cannot be reused for the second.
    // Different addresses therefore really mean different objects.
    EXPECT_NE(builder, context_->GetHttpRequestBuilderFactory()->Create()) << "a new builder on each request";
    ASSERT_NE(context_->GetDigestTokenDecoder(), nullptr);
    // A string without the digest form is reported through the result code, not by an exception.
    EXPECT_EQ(context_->GetDigestTokenDecoder()->Decode("opaque").result,
              digesttoken::DigestTokenDecodeResult::kNotADigestToken);
    ASSERT_NE(context_->GetMemoryLogSink(), nullptr);
    TAVRIN_LOG(context_->GetLogger(), Warn) << "a line the memory sink keeps";
    // The sinks run on the logging thread: the line arrives there soon after.
    std::string replayed;
    // Polls for up to 10 s. The text starts empty, so the body runs at least once unless the
    // deadline has already passed, and the 1 ms sleep comes after each pass.
    for (const auto deadline = std::chrono::steady_clock::now() + 10s;
         replayed.find("a line the memory sink keeps") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(1ms)) {
        logging::Logger::Flush();
        // A new stream for each pass, so the text holds one replay and not all earlier ones joined
        // together.
        std::ostringstream stream;
        context_->GetMemoryLogSink()->Replay(stream, false, 0);
        replayed = stream.str();
    }
    // Decides the outcome after either way out of the loop; on a timeout the last replay is
    // printed with the failure.
    EXPECT_NE(replayed.find("a line the memory sink keeps"), std::string::npos) << replayed;
}

TEST_F(SdkContextTest, TheTelemetryProducersRunWhileAStartIsOutstanding) {
    ASSERT_NE(context_, nullptr);
    const auto& telemetry = *context_->GetTelemetryObjectFactory();
    EXPECT_EQ(context_->GetTelemetryEventNotifierRegistry(), telemetry.GetTelemetryEventNotifierRegistry());
    EXPECT_EQ(context_->GetTelemetryMetricObserver(), telemetry.GetTelemetryMetricObserver());
    // Reads the state from the printed text, so the field name and its separators in the
    // producers' output are part of what this test depends on.
    const auto started = [](const tavrin::system::IPrintable& producer) {
        std::ostringstream printed;
        producer.Print(&printed);
        return printed.str().find(", IsStarted=1, ") != std::string::npos;
    };
    // The pair is ordered log producer, then metric producer. Comparing both at once also catches
    // one being started without the other.
    const auto running = [&] {
        return std::make_pair(started(*telemetry.GetTelemetryLogDataProducer()),
                              started(*telemetry.GetTelemetryMetricDataProducer()));
    };
    EXPECT_EQ(running(), std::make_pair(false, false));
    // With telemetry enabled (the default) the context keeps a log sink over its log producer.
    ASSERT_NE(context_->GetTelemetryLogSink(), nullptr);
    std::ostringstream sink;
    context_->GetTelemetryLogSink()->Print(&sink);
    // rfind with position 0 can match only at the very beginning, so this is a prefix test. The
    // rest of the printed text is left open.
    EXPECT_EQ(sink.str().rfind("TelemetryLogSink[producer=TelemetryProducer[worker=TelemetryWorker[session=N/A, "
                               "protobufLink=TelemetryLogDataProtobufLink, ",
                               0),
              0u)
        << sink.str();
    // The start count goes 0, 1, 2 here and then 1, 0 with the two stops. The producers must run
    // at 2 and at 1 and end only at 0.
    context_->StartIfStopped();
    context_->StartIfStopped();
    EXPECT_EQ(running(), std::make_pair(true, true));
    context_->StopIfNoMoreStartsOutstanding();
    EXPECT_EQ(running(), std::make_pair(true, true));
    context_->StopIfNoMoreStartsOutstanding();
    EXPECT_EQ(running(), std::make_pair(false, false));
}

// The source settings of the parsed options reach the media object factory: the capture-card ones field
// by field, the ancillary-data pipe and tags, but not the synthetic-device input file or the output file.
TEST(SdkContextOptionsTest, SourceSettingsReachTheMediaObjectFactory) {
    // A separate provider keeps these options out of the process-wide one. The test does not use
    // the fixture, since that would already hold a live context and a second one is refused.
    SdkContextProvider provider;
    provider.AddProgramOptions({"--capture-card-device", "DeckLink Duo", "--capture-card-double-deinterlace-rate",
                                "false", "--capture-card-frame-skip-ratio", "3", "--capture-card-no-signal-behavior",
                                "repeat-last", "--source-mpegts-socket-address", "127.0.0.1:5004"});
    // Strings from both calls are parsed together when the context is requested, so they must be
    // added before that.
    provider.AddProgramOptions({"--ancillary-data-pipe-name", "/tmp/ancillary", "--ancillary-data-pipe-buffer-size",
                                "64KiB", "--capture-card-ancillary-data-output-file", "/tmp/ancillary.txt",
                                "--nielsen-vendor-id", "7", "--nielsen-system-version", "1.0",
                                "--nielsen-distributor-id", "D", "--nielsen-device-id", "E", "--nielsen-breakout-code",
                                "12"});
    std::shared_ptr<const cli::SdkOptions> parsed;
    const auto context = provider.GetOrCreateContext(SdkContext::Options::kDefault, &parsed);
    ASSERT_NE(context, nullptr);
    const auto& factory = *context->GetMediaObjectFactory();
    ASSERT_NE(factory.deckLinkMediaSourceOptions_, nullptr);
    EXPECT_EQ(factory.deckLinkMediaSourceOptions_->device, std::string("DeckLink Duo"));
    EXPECT_EQ(factory.deckLinkMediaSourceOptions_->doubleDeinterlaceRate, false);
    EXPECT_EQ(factory.deckLinkMediaSourceOptions_->frameSkipRatio, uint64_t{3});
    EXPECT_EQ(factory.deckLinkMediaSourceOptions_->noSignalBehavior, media::NoSignalBehavior::RepeatLast);
    // No image file was given, so the field must stay unset even though a no-signal behavior was
    // chosen.
    EXPECT_FALSE(factory.deckLinkMediaSourceOptions_->noSignalImageFileName);
    // Checked on the parsed options, not on the media object factory like the settings around it.
    EXPECT_EQ(parsed->sdkSpecificOptions->sourceMpegTsSocketAddress, std::string("127.0.0.1:5004"));

    ASSERT_NE(factory.ancillaryDataOptions_, nullptr);
    EXPECT_EQ(factory.ancillaryDataOptions_->pipeName, std::string("/tmp/ancillary"));
    // 64KiB is read with the binary unit: 64 * 1024 = 65536 bytes.
    EXPECT_EQ(factory.ancillaryDataOptions_->pipeBufferSize, uint64_t{65536});
    // The tags sit behind two levels that can each be empty. Both are tested, in this order,
    // before the double dereference below.
    ASSERT_TRUE(factory.ancillaryDataOptions_->nielsenInfoTags && *factory.ancillaryDataOptions_->nielsenInfoTags);
    EXPECT_EQ((*factory.ancillaryDataOptions_->nielsenInfoTags)->breakoutCode, 12u);
    // An output file was passed on the command line above, yet it must not appear in the factory's
    // options.
    EXPECT_FALSE(factory.ancillaryDataOptions_->outputFile);
    EXPECT_FALSE(factory.ancillaryDataOptions_->syntheticDeviceInputFile);
}

TEST_F(SdkContextTest, KovraInfoDescribesTheBuildAndTheDevice) {
    ASSERT_NE(context_, nullptr);
    const auto info = context_->CreateKovraInfo();
    // The expected values come from the device info itself, so the test does not depend on the
    // machine it runs on. Only the platform name and the API version are fixed literals.
    const auto& device = context_->GetCommonObjectFactory()->deviceInfoProvider_->GetDeviceInfo();
    EXPECT_EQ(info.runTimeInfo.GetPlatform(), "ios");
    EXPECT_EQ(info.runTimeInfo.GetPlatformVersion(), device.GetOperatingSystemVersion());
    EXPECT_EQ(info.runTimeInfo.GetDeviceId(), device.GetId());
    EXPECT_EQ(info.runTimeInfo.GetManufacturer(), device.GetManufacturer());
    EXPECT_EQ(info.runTimeInfo.GetModel(), device.GetModel());
    EXPECT_EQ(info.apiVersion, 5u);
    EXPECT_EQ(info.buildInfo.GetVersion(), buildinfo::BuildInfo::GetBuildInfo()->GetVersion());
}

TEST_F(SdkContextTest, ASecondLiveContextIsRefused) {
    // Over the live context's own common object factory: only one of those may live either.
    try {
        // Calls the constructor directly, because the provider would simply return the live
        // context and never reach the check.
        std::make_shared<SdkContext>(context_->GetCommonObjectFactory(), SdkContext::Options::kDefault, nullptr);
        // FAIL records the failure and returns from the test; it throws nothing that the handler
        // below could take for the expected refusal.
        FAIL() << "a second context was built";
    } catch (const system::TavrinException& e) {
        // The [1] counts the contexts alive before this attempt, which is the fixture's one.
        EXPECT_NE(std::string(e.what()).find("should only ever have a single live instance but found [1]"),
                  std::string::npos)
            << e.what();
    }
    // The refused construction must leave the count as it was: neither 2 from the failed attempt
    // nor 0 from its cleanup.
    EXPECT_EQ(SdkContext::GetLiveContextCount(), 1);
}

// Timers run from the first start to the stop that matches the last; unmatched stops only warn.
TEST_F(SdkContextTest, TheTimerServerRunsWhileAStartIsOutstanding) {
    const auto timers = context_->GetTimerFactory();
    ASSERT_NE(timers, nullptr);
    // Also shows that no earlier test left the timer server running.
    EXPECT_FALSE(TimerFires(*timers, 200ms)) << "timers fire before any start";

    context_->StartIfStopped();
    context_->StartIfStopped();
    EXPECT_TRUE(TimerFires(*timers));
    // Takes the count from 2 to 1, which must not stop the server.
    context_->StopIfNoMoreStartsOutstanding();
    EXPECT_EQ(context_->GetStartCount(), 1u);
    EXPECT_TRUE(TimerFires(*timers)) << "one start is still outstanding";
    context_->StopIfNoMoreStartsOutstanding();
    EXPECT_EQ(context_->GetStartCount(), 0u);
    {
        // Whether a stopped server takes a timer at all is its own business; it must not fire one.
        const tavrin::test::ExpectedDebugAssertions stoppedServer;
        EXPECT_FALSE(TimerFires(*timers, 200ms)) << "timers fire after the last stop";
    }

    {
        // A new object in its own scope, so that the count below covers only the one surplus stop
        // and nothing from the block before.
        const tavrin::test::ExpectedDebugAssertions expected;
        context_->StopIfNoMoreStartsOutstanding();
        EXPECT_EQ(expected.CountContaining("Programming error: Calling Stop more times than Start"), 1u);
    }
    // The surplus stop must leave the count at 0; were it lowered anyway, the next start would not
    // be seen as the first.
    EXPECT_EQ(context_->GetStartCount(), 0u);

    // Started again after a full stop, the same server runs again.
    context_->StartIfStopped();
    // Uses the timer factory obtained before the first start, so holders need not fetch a new one
    // after a restart.
    EXPECT_TRUE(TimerFires(*timers));
    context_->StopIfNoMoreStartsOutstanding();
}

// The last stop may come from the timer thread itself (a holder that lets go in a timer's handler): it
// cannot wait for its own thread, and the next start waits for that thread to end instead.
TEST_F(SdkContextTest, TheLastStopFromTheTimerThreadLeavesTheNextStartWorking) {
    const auto timers = context_->GetTimerFactory();
    // Repeated because the effect of a stop on the timer thread shows only at the next start:
    // rounds 1 and 2 and the start after the loop each follow such a stop.
    for (int round = 0; round < 3; ++round) {
        context_->StartIfStopped();
        auto stopped = std::make_shared<std::promise<void>>();
        auto future = stopped->get_future();
        const auto timer = timers->CreateTimer(std::chrono::milliseconds(1), "stop");
        // Weak, so that the handler does not keep the context alive and its last reference is not
        // tied to the timer's lifetime.
        const std::weak_ptr<SdkContext> weak = context_;
        timer->RegisterTimeoutHandler([weak, stopped](const std::shared_ptr<environment::ITimer>&) {
            if (const auto context = weak.lock()) {
                // Matches the only start of this round, so the count drops from 1 to 0 on the
                // timer thread itself.
                context->StopIfNoMoreStartsOutstanding();
            }
            // Set after the stop has returned, so the test thread reads the count only once it is
            // final. It is set even if the context is gone, which spares the test the full wait.
            stopped->set_value();
        });
        timer->Start();
        ASSERT_EQ(future.wait_for(10s), std::future_status::ready) << "round " << round;
        EXPECT_EQ(context_->GetStartCount(), 0u);
    }
    context_->StartIfStopped();
    EXPECT_TRUE(TimerFires(*timers));
    context_->StopIfNoMoreStartsOutstanding();
}

// Holders start and stop from many threads at once, racing the first start against the last stop; every
// start is matched, so the count ends at 0, and a later start still runs the timers.
TEST_F(SdkContextTest, StartsAndStopsFromManyThreadsBalance) {
    // Eight threads with 20 pairs each make 160 starts and 160 stops. With so few holders at a
    // time the count often returns to 0, which is where a first start and a last stop can meet.
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([this] {
            for (int i = 0; i < 20; ++i) {
                // Each thread starts before it stops, so the count lies between 0 and 8 and no
                // stop is ever unmatched, whatever the interleaving.
                context_->StartIfStopped();
                context_->StopIfNoMoreStartsOutstanding();
            }
        });
    }
    for (auto& thread : threads) {
        // All threads must be joined before the count is read, and also because destroying a
        // joinable std::thread terminates the process.
        thread.join();
    }
    EXPECT_EQ(context_->GetStartCount(), 0u);
    context_->StartIfStopped();
    // A count of 0 alone would not reveal a server left in a broken state by the race, so a real
    // timer has to fire after one more start.
    EXPECT_TRUE(TimerFires(*context_->GetTimerFactory()));
    context_->StopIfNoMoreStartsOutstanding();
}

}  // namespace
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
