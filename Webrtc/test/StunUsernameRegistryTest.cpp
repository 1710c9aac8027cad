/*
 * Checks the registry that maps an SSRC to a STUN user name and is searched by name. One test
 * registers conflicting entries and looks at what remains, what is logged and what is asserted;
 * the other reads on a second thread while the first one registers.
 */
#include "Webrtc/StunUsernameRegistry.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

// Sorts the result so that callers can compare it without depending on the order in which the
// registry returns its entries.
std::vector<uint32_t> Ssrcs(const StunUsernameRegistry& registry, const std::string& username) {
    std::vector<uint32_t> ssrcs;
    for (const auto& entry : registry.FindByUsername(username)) {
        EXPECT_EQ(entry.username, username);
        ssrcs.push_back(entry.ssrc);
    }
    std::sort(ssrcs.begin(), ssrcs.end());
    return ssrcs;
}

TEST(StunUsernameRegistryTest, TheFirstRegistrationOfAnSsrcWins) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    const tavrin::test::CapturingLogSink sink;
    StunUsernameRegistry registry;
    registry.RegisterSsrcAndUsername(1111, "A");
    registry.RegisterSsrcAndUsername(2222, "A");
    // Refused, so 1111 stays with A. The next call is refused as well although it repeats the same
    // name, which gives the two assertions counted below.
    registry.RegisterSsrcAndUsername(1111, "B");
    registry.RegisterSsrcAndUsername(2222, "A");
    registry.RegisterSsrcAndUsername(3333, "");
    EXPECT_EQ(Ssrcs(registry, "A"), (std::vector<uint32_t>{1111, 2222}));
    EXPECT_TRUE(Ssrcs(registry, "B").empty());
    EXPECT_EQ(Ssrcs(registry, ""), std::vector<uint32_t>{3333});
    EXPECT_TRUE(sink.Contains("Failed to register stun username [B] for ssrc [1111]"));
    // The second refusal is counted; its line is throttled with the first.
    EXPECT_EQ(expectedDebugAssertions.Count(), 2u);
}

// The builders register while the statistics read, on their own threads.
TEST(StunUsernameRegistryTest, RegistrationsAndLookUpsMayRunAtOnce) {
    StunUsernameRegistry registry;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done.load()) {
            const auto entries = registry.FindByUsername("U");
            for (const auto& entry : entries) {
                // A failed ASSERT only leaves this lambda and so ends the reader thread; the
                // writer carries on.
                ASSERT_EQ(entry.username, "U");
            }
        }
    });
    for (uint32_t ssrc = 0; ssrc < 2000; ++ssrc) {
        registry.RegisterSsrcAndUsername(ssrc, ssrc % 2 == 0 ? "U" : "V");
    }
    done = true;
    // The reader uses registry and done by reference, so it must finish before they are destroyed.
    reader.join();
    // Even numbers from 0 to 1998 went to U, which makes 1000 entries.
    EXPECT_EQ(registry.FindByUsername("U").size(), 1000u);
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
