/*
 * Runs HostCandidateAddresses::Select over a table of adapter lists and compares the results as
 * text. Each case goes from strings to shared IpAddress objects, through Select, and back to
 * strings. The cases pin the order, the removal of repeats, the preference for IPv4 and the
 * fallbacks.
 */
#include "Webrtc/HostCandidateAddresses.h"

#include <boost/asio/ip/address.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

std::vector<std::shared_ptr<network::IpAddress>> Addresses(const std::vector<std::string>& texts) {
    std::vector<std::shared_ptr<network::IpAddress>> addresses;
    for (const auto& text : texts) {
        addresses.push_back(std::make_shared<network::IpAddress>(boost::asio::ip::make_address(text)));
    }
    return addresses;
}

// Comparing text makes EXPECT_EQ judge address values; the shared_ptr elements themselves would
// compare by pointer.
std::vector<std::string> Texts(const std::vector<std::shared_ptr<network::IpAddress>>& addresses) {
    std::vector<std::string> texts;
    for (const auto& address : addresses) {
        texts.push_back(address->GetAddress().to_string());
    }
    return texts;
}

TEST(HostCandidateAddressesTest, KeepsTheIpv4AdapterAddressesTheSocketServesAndLoopbackOnlyWhenAlone) {
    struct Case {
        const char* name;
        std::vector<std::string> adapters;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"loopback and one adapter, both families",
         {"127.0.0.1", "::1", "192.0.2.2", "fd00::2", "fe80::fc:ff:fe00:1"},
         {"192.0.2.2"}},
        {"two adapters keep their order", {"198.51.100.7", "127.0.0.1", "192.0.2.2"}, {"198.51.100.7", "192.0.2.2"}},
        {"an address on two adapters is named once", {"192.0.2.2", "192.0.2.2"}, {"192.0.2.2"}},
        {"only loopback", {"127.0.0.1", "::1"}, {"127.0.0.1"}},
        {"only IPv6", {"::1", "2001:db8::5"}, {"0.0.0.0"}},
        {"no adapter at all", {}, {"0.0.0.0"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(Texts(HostCandidateAddresses::Select(Addresses(test.adapters))), test.expected);
    }
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
