/*
 * Checks how NetworkConnectionStatus turns reachability flags and a radio technology name into a
 * connection type, and how that type and its name are logged, raised and printed. A scripted
 * platform stands in for the system: a test sets its fields, creates the status, then plays the
 * platform's part by calling the callback or observer the status stored there. The platform object
 * is shared between test and status, so it can still be inspected after the status is destroyed.
 * Its fields must be set before creation, because the tests expect a correct type without any
 * callback having run.
 */
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/NetworkConnectionType.h"
#include "OS/Event/Linux/INetworkReachability.h"
#include "OS/Event/Linux/NetworkConnectionStatus.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace tavrin {
namespace os {
namespace event {
namespace linux {
namespace {

using network::NetworkConnectionType;

// A platform the test drives: it reports what it is told and keeps the callbacks it is given.
class ScriptedReachability : public INetworkReachability {
public:
    // Writes the flags even when it returns false. With 0x2 stored and flagsReadable false, a
    // status that ignored the return value would say WiFi where the refusal test expects
    // NotConnected.
    bool TryGetFlags(uint32_t* result) override {
        *result = flags;
        return flagsReadable;
    }
    // A refusal drops the new callback and leaves the stored one as it was. An empty function is
    // accepted like any other and clears the slot, which is how a test can see that the status has
    // let go.
    bool SetCallback(FlagsCallback newCallback) override {
        if (!acceptCallback) {
            return false;
        }
        callback = std::move(newCallback);
        return true;
    }
    // Leaves the caller's string untouched when no technology is set, so the return value is the
    // only sign of absence.
    bool TryGetCurrentRadioAccessTechnology(std::string* name) override {
        if (!technology) {
            return false;
        }
        *name = *technology;
        return true;
    }
    void SetRadioAccessTechnologyObserver(std::function<void()> newObserver) override {
        observer = std::move(newObserver);
    }

    uint32_t flags = 0;
    bool flagsReadable = true;
    bool acceptCallback = true;
    boost::optional<std::string> technology;
    FlagsCallback callback;
    std::function<void()> observer;
};

// The framework builds a new fixture for each test, so platform settings never carry over between
// tests. Within one test they stay until overwritten.
class NetworkConnectionStatusTest : public ::testing::Test {
protected:
    std::shared_ptr<NetworkConnectionStatus> Create() {
        return NetworkConnectionStatus::CreateNetworkConnectionStatus(
            std::make_shared<tavrin::event::EventHandlerFactory>(std::make_shared<disposable::DisposableFactory>()),
            std::make_shared<logging::Logger>("iOSEvents", boost::none, false), platform_);
    }

    std::shared_ptr<ScriptedReachability> platform_ = std::make_shared<ScriptedReachability>();
};

TEST_F(NetworkConnectionStatusTest, TypeFromFlagsAndRadioTechnology) {
    struct Case {
        uint32_t flags;
        boost::optional<std::string> technology;
        NetworkConnectionType type;
        const char* logged;
    };
    // 0x2 alone gives WiFi and 0x40000 alone gives NotConnected, even with a technology set. Only
    // both together, 0x40002, let the technology name choose the cellular generation.
    const Case cases[] = {
        {0x0, {}, NetworkConnectionType::NotConnected, nullptr},
        {0x2, {}, NetworkConnectionType::WiFi, nullptr},
        {0x40002, std::string("CTRadioAccessTechnologyLTE"), NetworkConnectionType::Cellular_4G, nullptr},
        {0x40000, std::string("CTRadioAccessTechnologyLTE"), NetworkConnectionType::NotConnected, nullptr},
        {0x40002,
         {},
         NetworkConnectionType::Cellular_Unknown,
         "Unable to determine network connection type because radio access technology is not set"},
        {0x40002, std::string("CTRadioAccessTechnologyNRNSA"), NetworkConnectionType::Cellular_5G, nullptr},
        {0x40002, std::string("CTRadioAccessTechnologyNR"), NetworkConnectionType::Cellular_5G, nullptr},
        {0x40002, std::string("CTRadioAccessTechnologyCDMA1x"), NetworkConnectionType::Cellular_2G, nullptr},
        {0x40002, std::string("CTRadioAccessTechnologyeHRPD"), NetworkConnectionType::Cellular_3G, nullptr},
        {0x40002, std::string("CTRadioAccessTechnology6G"), NetworkConnectionType::Cellular_Unknown,
         "Unable to determine network connection type because of unknown radio access technology "
         "[CTRadioAccessTechnology6G]"},
    };
    for (const auto& c : cases) {
        // A new sink for each case, in place before Create, so a message from an earlier case
        // cannot satisfy this one.
        tavrin::test::CapturingLogSink sink;
        platform_->flags = c.flags;
        platform_->technology = c.technology;
        auto status = Create();
        EXPECT_EQ(status->GetType(), c.type) << std::hex << c.flags;
        // A null entry means the log is not checked, not that it must be empty.
        if (c.logged != nullptr) {
            EXPECT_TRUE(sink.Contains(c.logged)) << c.logged;
        }
    }
}

TEST_F(NetworkConnectionStatusTest, ChangesAreLoggedAndRaisedOnce) {
    tavrin::test::CapturingLogSink sink;
    platform_->flags = 0x2;
    auto status = Create();
    std::vector<NetworkConnectionType> raised;
    auto registration = status->GetTypeChangedEventHandler()->AddListener(
        [&](NetworkConnectionType const& type) {
            raised.push_back(type);
            return true;
        },
        std::string());
    // Set before the callback runs: 0x40002 without a technology would give Cellular_Unknown, as
    // the table above shows.
    platform_->technology = std::string("CTRadioAccessTechnologyLTE");
    ASSERT_TRUE(platform_->callback);
    // The first call moves WiFi to Cellular_4G. The repeated call and the direct UpdateType give
    // the same type again, so the listener must have been called just once.
    platform_->callback(0x40002);
    platform_->callback(0x40002);
    status->UpdateType(0x40002);
    EXPECT_EQ(raised, (std::vector<NetworkConnectionType>{NetworkConnectionType::Cellular_4G}));
    EXPECT_TRUE(sink.Contains("Network reachability has changed. New flags [40002]"));
    EXPECT_TRUE(sink.Contains("Network connection type changed from [WiFi] to [Cellular_4G]"));

    // A radio technology change re-reads the flags.
    platform_->flags = 0x40002;
    platform_->technology = std::string("CTRadioAccessTechnologyNR");
    // The observer takes no arguments, so the new flags have to be on the platform already; it
    // still held 0x2 from the start of the test.
    platform_->observer();
    EXPECT_EQ(status->GetType(), NetworkConnectionType::Cellular_5G);
    EXPECT_TRUE(sink.Contains("Current radio access technology is [CTRadioAccessTechnologyNR]"));

    // Late platform calls after the status is gone do nothing.
    auto callback = platform_->callback;
    // Copies, because destroying the status is expected to empty the platform's own slots, and
    // calling an empty std::function throws.
    auto observer = platform_->observer;
    registration.reset();
    status.reset();
    EXPECT_FALSE(platform_->callback);
    EXPECT_FALSE(platform_->observer);
    callback(0);
    observer();
}

TEST_F(NetworkConnectionStatusTest, RefusedCallbackIsReportedAndTriedAgain) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    tavrin::test::CapturingLogSink sink;
    platform_->acceptCallback = false;
    platform_->flagsReadable = false;
    platform_->flags = 0x2;
    auto status = Create();
    EXPECT_EQ(status->GetType(), NetworkConnectionType::NotConnected);
    EXPECT_TRUE(sink.Contains("Unable to set network reachability callback"));
    platform_->acceptCallback = true;
    platform_->flagsReadable = true;
    // Besides giving the type, this pair of calls must also offer the callback again: nothing else
    // runs between the refusal and the check that the platform holds one.
    status->UpdateType(status->DetermineCurrentReachabilityFlags());
    EXPECT_EQ(status->GetType(), NetworkConnectionType::WiFi);
    EXPECT_TRUE(platform_->callback);
}

TEST(NetworkConnectionTypeTest, PrintsNames) {
    // Pins the numeric values as well as the names: Cellular_5G is 8, after Wired, so the order
    // does not follow the generations. 9 has no enumerator and must print the fallback with its
    // number.
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "Unknown"},
        {1, "NotConnected"},
        {2, "Cellular_Unknown"},
        {3, "Cellular_2G"},
        {4, "Cellular_3G"},
        {5, "Cellular_4G"},
        {6, "WiFi"},
        {7, "Wired"},
        {8, "Cellular_5G"},
        {9, "[Unknown tavrin::network::NetworkConnectionType=9]"},
    };
    for (const auto& [value, text] : cases) {
        std::ostringstream stream;
        stream << static_cast<NetworkConnectionType>(value);
        EXPECT_EQ(stream.str(), text);
    }
}

}  // namespace
}  // namespace linux
}  // namespace event
}  // namespace os
}  // namespace tavrin
