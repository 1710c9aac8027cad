#include "Api/Protocol/TelemetryHelper.h"

#include "CommonTest/ExpectedDebugAssertions.h"

#include <gtest/gtest.h>

namespace {

using tavrin::sdk::api::protocol::TelemetryHelper;
using tavrin::system::Uri;

TEST(TelemetryHelperTest, TelemetryHostSitsNextToTheBackendHost) {
    const std::pair<const char*, const char*> cases[] = {
        {"wss://example.com/ws", "https://telemetry.example.com/telemetry"},
        {"wss://example.co.uk/ws", "https://telemetry.example.co.uk/telemetry"},
        {"wss://backend.example.co.uk/ws", "https://telemetry.example.co.uk/telemetry"},
        {"wss://example.com.uk/ws", "https://telemetry.com.uk/telemetry"},
        {"wss://Stg-East.example.com/ws", "https://telemetry-stg.example.com/telemetry"},
        {"wss://east-STG.example.com/ws", "https://telemetry-stg.example.com/telemetry"},
        {"wss://a-stg-b.example.com/ws", "https://telemetry-stg.example.com/telemetry"},
        {"wss://stg.example.com/ws", "https://telemetry-stg.example.com/telemetry"},
        {"wss://LocalHost/ws", "https://localhost/telemetry"},
        {"wss://backend/ws", "https://telemetry/telemetry"},
        {"wss://10.0.0.1/ws", "https://telemetry.0.0.1/telemetry"},
        {"wss://backend.example.com:8443/ws", "https://telemetry.example.com:8443/telemetry"},
        {"wss://backend.example.com:443/ws", "https://telemetry.example.com/telemetry"},
        {"ws://backend.example.com:443/ws", "http://telemetry.example.com:443/telemetry"},
        {"wss://backend.example.com/ws?x=1#f", "https://telemetry.example.com/telemetry?x=1#f"},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(TelemetryHelper::GenerateTelemetryUrlFromKovraUri(Uri(testCase.first)), testCase.second)
            << testCase.first;
    }
}

TEST(TelemetryHelperTest, AnUnusableBackendUriComesBackAsItWasWithAWarning) {
    tavrin::test::ExpectedDebugAssertions expected;
    EXPECT_EQ(TelemetryHelper::GenerateTelemetryUrlFromKovraUri(Uri("file:///ws")), "file:///ws");
    EXPECT_EQ(TelemetryHelper::GenerateTelemetryUrlFromKovraUri(Uri("wss://[bad/ws")), "wss://[bad/ws");
    EXPECT_GE(expected.Count(), 1u);
}

TEST(TelemetryHelperTest, EnvironmentNameKeepsSchemeAndAuthorityOnly) {
    EXPECT_EQ(TelemetryHelper::GetEnvironmentName(Uri("wss://backend.example.com:8443/ws?x=1")),
              "wss://backend.example.com:8443");
}

}  // namespace
