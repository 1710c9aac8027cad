/*
 * Builds complete telemetry factories on top of initialised common and pipeline factories, and
 * checks how their parts are configured and connected without uploading anything. Where a setting
 * is read from printed text, a helper renders the object to a string and the test searches it for
 * fragments. The first test covers addresses, limits and the idle state of both producers, and the
 * second compares enabled with disabled telemetry. The last needs no factory, as it calls a static
 * function that joins the client description.
 */
#include "Peer/TelemetryObjectFactory.h"

#include "Common/BuildInfo/BuildInfo.h"
#include "Common/Environment/IDeviceInfo.h"
#include "Common/Environment/IDeviceInfoProvider.h"
#include "Common/Http/EncodingType.h"
#include "Common/Threading/IDispatcher.h"
#include "Peer/CommonObjectFactory.h"
#include "Peer/PipelineObjectFactory.h"
#include "Protocol/Telemetry/ITelemetryProducer.h"
#include "Protocol/Telemetry/TelemetryEventNotifierFactory.h"
#include "Protocol/Telemetry/TelemetryEventNotifierRegistry.h"
#include "Protocol/Telemetry/TelemetryHttpSessionFactory.h"
#include "Protocol/Telemetry/TelemetryMetricDataProtobufLink.h"
#include "Protocol/Telemetry/TelemetryMetricObserver.h"
#include "Protocol/Telemetry/TelemetryMetricTransmitter.h"
#include "Protocol/Telemetry/TelemetryProducerFactory.h"

#include "PeerTest/TestIdentity.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>

namespace tavrin {
namespace peer {
namespace {

using protocol::telemetry::TelemetryHttpSessionFactory;
using protocol::telemetry::TelemetryMetricTransmitter;

class TelemetryObjectFactoryTest : public ::testing::Test {
protected:
    TelemetryObjectFactoryTest() {
        common_->Initialize(std::nullopt, CommonObjectFactory::CertificateAndKey(tavrin::test::TestIdentity()));
        pipeline_->Initialize(*common_);
    }

    // Returns a factory on which Initialize has already run. The 1024 and 512 given here are the
    // numbers that the first test looks for in the printed producers.
    std::shared_ptr<TelemetryObjectFactory> Create(bool isEnabled, const std::string& endpoint) const {
        auto factory = std::make_shared<TelemetryObjectFactory>(common_, pipeline_, nullptr, isEnabled,
                                                                system::Uri(endpoint), "staging", "app", 1024, 512);
        factory->Initialize();
        return factory;
    }

    // Lets a test check state through an object's printed form, so the expected fragments must
    // change along with that format.
    static std::string Printed(const system::IPrintable& printable) {
        std::ostringstream stream;
        printable.Print(&stream);
        return stream.str();
    }

    // The pointers are const but the objects are not, so the constructor can still initialise
    // them.
    const std::shared_ptr<CommonObjectFactory> common_ = std::make_shared<CommonObjectFactory>();
    const std::shared_ptr<PipelineObjectFactory> pipeline_ = std::make_shared<PipelineObjectFactory>();
};

TEST_F(TelemetryObjectFactoryTest, ProducersUploadToTheEndpointsPathsWithTheSameBoundsAndStayIdle) {
    const auto factory = Create(true, "https://telemetry.example.com/");
    // Both references point into objects obtained from the factory, which is therefore held in a
    // local variable until the test ends.
    const auto& logSessions = *factory->GetTelemetryLogDataHttpSessionFactory();
    const auto& metricSessions = *factory->GetTelemetryMetricDataHttpSessionFactory();
    // The endpoint's text is appended to as it is, its trailing slash included.
    EXPECT_EQ(logSessions.GetUri(), "https://telemetry.example.com//logs");
    EXPECT_EQ(metricSessions.GetUri(), "https://telemetry.example.com//metrics");
    for (const auto* sessions : {&logSessions, &metricSessions}) {
        // 5000000 microseconds are 5 seconds. The printed form checked below repeats the same
        // count with its unit.
        EXPECT_EQ(sessions->GetTimeout(), std::chrono::microseconds(5000000));
        EXPECT_EQ(sessions->GetMaxResendAttempts(), 3u);
        EXPECT_EQ(sessions->GetEncodingType(), http::EncodingType::None);
        ASSERT_NE(sessions->GetDispatcher(), nullptr);
        EXPECT_TRUE(sessions->GetDispatcher()->IsThreadSafe()) << "a calling-thread dispatcher";
        // With a start position of 0, rfind can match just at the beginning, so a result of 0
        // means the text starts this way. The expected text stops at "dispatcher=" because what
        // follows is not fixed by this test.
        EXPECT_EQ(Printed(*sessions).rfind("TelemetryHttpSessionFactory[uri=" + sessions->GetUri() +
                                               ", timeout=5000000us, maxResendAttempts=3, dispatcher=",
                                           0),
                  0u)
            << Printed(*sessions);
    }
    EXPECT_EQ(factory->GetTelemetryProducerFactory()->GetTransmissionInterval(), 1000u);
    // Stopped, with the queue's bounds: 1024 records queued, 512 taken at once.
    const std::string logs = Printed(*factory->GetTelemetryLogDataProducer());
    const std::string metrics = Printed(*factory->GetTelemetryMetricDataProducer());
    for (const auto& printed : {logs, metrics}) {
        // Fragments are searched for instead of the whole text, so the parts in between may vary.
        // The N/A for the session belongs to the idle state: a producer that is not started has
        // none.
        EXPECT_NE(printed.find("TelemetryWorker[session=N/A, protobufLink=Telemetry"), std::string::npos) << printed;
        EXPECT_NE(printed.find(", IsStarted=0, "), std::string::npos) << printed;
        EXPECT_NE(printed.find("MaxMsgToConsumeAtOnce=512, UseLockingStdContainer[Size=0/1024]"), std::string::npos)
            << printed;
    }
    // The thread name and the link name tell the two producers apart, so getters that returned
    // each other's producer would fail here.
    EXPECT_NE(logs.find("PCT[Name=TelemetryLogsProducerThread,"), std::string::npos) << logs;
    EXPECT_NE(logs.find("protobufLink=TelemetryLogDataProtobufLink,"), std::string::npos) << logs;
    EXPECT_NE(metrics.find("PCT[Name=TelemetryMetricsProducerThread,"), std::string::npos) << metrics;
    EXPECT_NE(metrics.find("protobufLink=TelemetryMetricsDataProtobufLink,"), std::string::npos) << metrics;
    EXPECT_TRUE(factory->GetTelemetryMetricObserver()->IsInitialized());

    // The expected text is computed from the device that runs the test, so no operating system is
    // written down here. The joining rule itself is checked with fixed strings in the last test.
    const auto& device = common_->deviceInfoProvider_->GetDeviceInfo();
    const auto& link = *factory->GetTelemetryMetricDataProtobufLink();
    EXPECT_EQ(link.GetClientDescription(), TelemetryObjectFactory::ClientDescription(
                                               "app", device.GetOperatingSystem(), device.GetOperatingSystemVersion()));
    EXPECT_EQ(link.GetEnvironmentName(), "staging");
    EXPECT_EQ(link.GetVersion(), buildinfo::BuildInfo::GetBuildInfo()->GetVersion());
}

// Both passes make the same demands on the products, so switching telemetry off does not leave
// these getters null. The flag shows up in the registry's IsEnabled.
TEST_F(TelemetryObjectFactoryTest, DisabledTelemetryReachesOnlyTheRegistry) {
    for (const bool enabled : {true, false}) {
        const auto factory = Create(enabled, "https://telemetry.example.com");
        EXPECT_NE(factory->GetTelemetryLogDataProducer(), nullptr);
        EXPECT_NE(factory->GetTelemetryMetricDataProducer(), nullptr);
        EXPECT_NE(factory->GetTelemetryEventNotifierFactory(), nullptr);
        ASSERT_NE(factory->GetTelemetryEventNotifierRegistry(), nullptr);
        EXPECT_EQ(factory->GetTelemetryEventNotifierRegistry()->IsEnabled(), enabled);
        // The registry is linked to the notifier factory in both passes, also when it reports
        // itself as disabled.
        EXPECT_EQ(factory->GetTelemetryEventNotifierRegistry()->GetNotifierFactory(),
                  factory->GetTelemetryEventNotifierFactory());
        // The transmitter sends through the metric producer.
        const auto transmitter = std::dynamic_pointer_cast<const TelemetryMetricTransmitter>(
            factory->GetTelemetryEventNotifierFactory()->GetMetricTransmitter());
        // The cast gives null for a transmitter of another class, so this checks the concrete type
        // as well as presence before the pointer is used.
        ASSERT_NE(transmitter, nullptr);
        EXPECT_EQ(transmitter->GetMetricProducer(), factory->GetTelemetryMetricDataProducer());
    }
}

TEST(TelemetryObjectFactoryClientTest, TheClientDescriptionHasNoSlashNextToAnEmptyPart) {
    struct Case {
        const char* application;
        const char* system;
        const char* version;
        const char* description;
    };
    // An empty application must not leave a slash in front and an empty version must not leave one
    // behind. With both empty the result is "Linux", not "/Linux/". The system part is filled in
    // each row.
    const Case cases[] = {
        {"app", "Linux", "6.1", "app/Linux/6.1"},
        {"", "Linux", "6.1", "Linux/6.1"},
        {"app", "Linux", "", "app/Linux"},
        {"", "Linux", "", "Linux"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TelemetryObjectFactory::ClientDescription(c.application, c.system, c.version), c.description);
    }
}

}  // namespace
}  // namespace peer
}  // namespace tavrin
