/*
 * Checks the holder that hands the current RtpKeychain to its users: it throws while empty,
 * replaces its keychain on a later set, and warns when used from a second thread. MakeKeychain
 * supplies real keychains, and the tests compare shared pointers, so they check which object comes
 * back and not what it holds.
 */
#include "Rtp/RtpKeychainProvider.h"

#include "Common/System/TavrinException.h"
#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "ProtocolTest/SrtpTestKeys.h"

#include <gtest/gtest.h>

#include <thread>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

// Fills key and salt with one repeated byte; 30 bytes are the 16 of an AES-128 key and the 14 of
// its salt. Each call returns a distinct object, even for the same byte.
std::shared_ptr<RtpKeychain> MakeKeychain(uint8_t keyByte) {
    const auto factory = std::make_shared<memory::BufferFactory>();
    return std::make_shared<RtpKeychain>(RtpKeyDerivationCalculatorFactory(factory).CreateRtpKeyDerivationCalculator(
                                             protocol::crypto::kSrtpAes128CmSha1_80),
                                         protocol::crypto::kSrtpAes128CmSha1_80,
                                         tavrin::protocol::test::MakeCryptoKey(std::vector<uint8_t>(30, keyByte)),
                                         RtpKeychain::kSupportedRtpKeyLabels, 0,
                                         std::make_shared<logging::Logger>("Provider", boost::none, false));
}

// Asking too early is an error by the caller, so the getter throws instead of returning a null
// pointer that would fail later.
TEST(RtpKeychainProviderTest, HasNoKeychainUntilOneIsSet) {
    RtpKeychainProvider provider;
    tavrin::test::CapturedWarnings errors;
    try {
        provider.GetRtpKeychain();
        FAIL() << "a keychain was handed out";
    } catch (const system::TavrinException& exception) {
        EXPECT_NE(std::string::npos, std::string(exception.what()).find("rtpKeychain_ needs to be set"));
    }
}

TEST(RtpKeychainProviderTest, ALaterKeychainReplacesTheEarlierWhoseHoldersKeepIt) {
    RtpKeychainProvider provider;
    const auto first = MakeKeychain(1);
    const auto second = MakeKeychain(2);
    provider.SetRtpKeychain(first);
    // A user's own reference, taken before the replacement, as if a packet were still being
    // processed with the old keys.
    const std::shared_ptr<RtpKeychain> held = provider.GetRtpKeychain();
    provider.SetRtpKeychain(second);
    EXPECT_EQ(second, provider.GetRtpKeychain());
    EXPECT_EQ(first, held);
    // The two owners are first and held. A third would mean that the provider still keeps the
    // replaced keychain alive.
    EXPECT_EQ(2, held.use_count());
}

// Use from another thread is reported but not refused: the caller still gets its keychain.
TEST(RtpKeychainProviderTest, AnotherThreadGetsTheSameKeychainAndAWarning) {
    RtpKeychainProvider provider;
    const auto keychain = MakeKeychain(1);
    provider.SetRtpKeychain(keychain);
    // The guards must be in place before the thread starts, since the warning is raised on that
    // thread.
    tavrin::test::ExpectedDebugAssertions expected;
    tavrin::test::CapturedWarnings warnings;
    std::shared_ptr<RtpKeychain> seen;
    std::thread other([&] { seen = provider.GetRtpKeychain(); });
    // The lambda writes seen by reference; joining first makes that write visible here and keeps
    // the locals alive until it is done.
    other.join();
    EXPECT_EQ(keychain, seen);
    EXPECT_EQ(1u, warnings.Count("We should be doing everything on the same thread ["));
    // The warning names the function and its source line, so moving the check within its file
    // changes the number expected here.
    EXPECT_TRUE(warnings.Contains(
        "std::shared_ptr<RtpKeychain> tavrin::protocol::rtp::RtpKeychainProvider::GetRtpKeychain() const, line 21"));
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
