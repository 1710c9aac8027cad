#include "Peer/TelemetryObjectFactory.h"

#include "Common/BuildInfo/BuildInfo.h"
#include "Common/Environment/IDeviceInfo.h"
#include "Common/Environment/IDeviceInfoProvider.h"
#include "Common/Http/EncodingType.h"
#include "Peer/CommonObjectFactory.h"
#include "Peer/PipelineObjectFactory.h"
#include "Protocol/Telemetry/ITelemetryProducer.h"
#include "Protocol/Telemetry/TelemetryEventNotifierFactory.h"
#include "Protocol/Telemetry/TelemetryEventNotifierRegistry.h"
#include "Protocol/Telemetry/TelemetryHttpSessionFactory.h"
#include "Protocol/Telemetry/TelemetryMetricDataProtobufLink.h"
#include "Protocol/Telemetry/TelemetryMetricObserver.h"
#include "Protocol/Telemetry/TelemetryMetricTransmitter.h"
#include "Protocol/Telemetry/TelemetryProducer.h"

#include "PeerTest/TestIdentity.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace tavrin {
namespace peer {
namespace {

using protocol::telemetry::TelemetryHttpSessionFactory;
using protocol::telemetry::TelemetryMetricTransmitter;
using protocol::telemetry::TelemetryProducer;

class TelemetryObjectFactoryTest : public ::testing::Test {
protected:
    TelemetryObjectFactoryTest() {
        common_->Initialize(std::nullopt, CommonObjectFactory::CertificateAndKey(test::TestIdentity()));
        pipeline_->Initialize(*common_);
    }

    std::shared_ptr<TelemetryObjectFactory> Create(bool isEnabled, const std::string& endpoint) const {
        auto factory = std::make_shared<TelemetryObjectFactory>(common_, pipeline_, nullptr, isEnabled,
                                                                system::Uri(endpoint), "staging", "app", 1024, 512);
        factory->Initialize();
        return factory;
    }

    static const TelemetryProducer& ProducerOf(const std::shared_ptr<protocol::telemetry::ITelemetryProducer>& p) {
        return dynamic_cast<const TelemetryProducer&>(*p);
    }
    static const TelemetryHttpSessionFactory& SessionsOf(const TelemetryProducer& producer) {
        return dynamic_cast<const TelemetryHttpSessionFactory&>(*producer.GetSessionFactory());
    }

    const std::shared_ptr<CommonObjectFactory> common_ = std::make_shared<CommonObjectFactory>();
    const std::shared_ptr<PipelineObjectFactory> pipeline_ = std::make_shared<PipelineObjectFactory>();
};

TEST_F(TelemetryObjectFactoryTest, ProducersUploadToTheEndpointsPathsWithTheSameBoundsAndStayIdle) {
    const auto factory = Create(true, "https://telemetry.example.com/");
    const auto& logs = ProducerOf(factory->GetTelemetryLogDataProducer());
    const auto& metrics = ProducerOf(factory->GetTelemetryMetricDataProducer());
    // The endpoint's text is appended to as it is, its trailing slash included.
    EXPECT_EQ(SessionsOf(logs).GetUrl(), "https://telemetry.example.com//logs");
    EXPECT_EQ(SessionsOf(metrics).GetUrl(), "https://telemetry.example.com//metrics");
    for (const auto* producer : {&logs, &metrics}) {
        const auto& sessions = SessionsOf(*producer);
        EXPECT_EQ(sessions.GetTimeout(), std::chrono::microseconds(5000000));
        EXPECT_EQ(sessions.GetMaximumResendAttempts(), 3u);
        EXPECT_EQ(sessions.GetEncodingType(), http::EncodingType::None);
        EXPECT_NE(sessions.GetDispatcher(), nullptr);
        EXPECT_EQ(producer->GetQueueCapacity(), 1024u);
        EXPECT_EQ(producer->GetBatchSize(), 512u);
        EXPECT_EQ(producer->GetTransmissionInterval(), std::chrono::milliseconds(1000));
        EXPECT_FALSE(producer->IsRunning());
    }
    EXPECT_EQ(logs.GetThreadName(), "TelemetryLogsProducerThread");
    EXPECT_EQ(metrics.GetThreadName(), "TelemetryMetricsProducerThread");
    EXPECT_TRUE(factory->GetTelemetryMetricObserver()->IsInitialized());

    const auto& device = common_->deviceInfoProvider_->GetDeviceInfo();
    const auto& link = *factory->GetTelemetryMetricDataProtobufLink();
    EXPECT_EQ(link.GetClientDescription(), TelemetryObjectFactory::ClientDescription(
                                               "app", device.GetOperatingSystem(), device.GetOperatingSystemVersion()));
    EXPECT_EQ(link.GetEnvironmentName(), "staging");
    EXPECT_EQ(link.GetVersion(), buildinfo::BuildInfo::GetBuildInfo()->GetVersion());
}

TEST_F(TelemetryObjectFactoryTest, DisabledTelemetryReachesOnlyTheRegistry) {
    for (const bool enabled : {true, false}) {
        const auto factory = Create(enabled, "https://telemetry.example.com");
        EXPECT_NE(factory->GetTelemetryLogDataProducer(), nullptr);
        EXPECT_NE(factory->GetTelemetryMetricDataProducer(), nullptr);
        EXPECT_NE(factory->GetTelemetryEventNotifierFactory(), nullptr);
        ASSERT_NE(factory->GetTelemetryEventNotifierRegistry(), nullptr);
        EXPECT_EQ(factory->GetTelemetryEventNotifierRegistry()->IsEnabled(), enabled);
        EXPECT_EQ(factory->GetTelemetryEventNotifierRegistry()->GetNotifierFactory(),
                  factory->GetTelemetryEventNotifierFactory());
        // The transmitter sends through the metric producer.
        const auto transmitter = std::dynamic_pointer_cast<const TelemetryMetricTransmitter>(
            factory->GetTelemetryEventNotifierFactory()->GetMetricTransmitter());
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
