/*
 * Pins down how a text is split into an address and an optional port. A table runs accepted and
 * refused texts through the parser, and two further tests cover a port too large for 32 bits and
 * texts of several million characters. Outputs are filled with marker values beforehand, which
 * shows whether a failed call wrote to them.
 */
#include "Common/Network/NetworkUtilities.h"

#include <gtest/gtest.h>

#include <boost/optional/optional_io.hpp>

namespace tavrin {
namespace network {
namespace {

// Equals 4294967294, one below the largest port in the table, 4294967295, so that row is still
// compared as a real port.
constexpr unsigned kNone = ~0u - 1;  // stands for "no port" in the table

TEST(NetworkUtilitiesTest, SplitsAddressAndPort) {
    struct Case {
        std::string text;
        bool parsed;
        std::string address;
        unsigned port;
    };
    // The table fixes the ambiguous cases. After a single colon, decimal digits are a port
    // (abcd:1234) but hex letters make it all an address (abcd:ef01). With more colons only
    // brackets separate a port, so ::1:443 is one address. Ports are not held to 16 bits: 70000
    // passes.
    const Case cases[] = {
        {"192.0.2.1", true, "192.0.2.1", kNone},
        {"192.0.2.1:8080", true, "192.0.2.1", 8080},
        {"999.999.999.999:1", true, "999.999.999.999", 1},
        {"1.2.3.4.5", true, "1.2.3.4.5", kNone},
        {"stun-1", true, "stun-1", kNone},
        {"a.b-c.d:443", true, "a.b-c.d", 443},
        {"Stun.Example.COM:3478", true, "Stun.Example.COM", 3478},
        {"12345", true, "12345", kNone},
        {"1234:5678", true, "1234", 5678},
        {"abcd:1234", true, "abcd", 1234},
        {"abcd:ef01", true, "abcd:ef01", kNone},
        {"::1", true, "::1", kNone},
        {"::1:443", true, "::1:443", kNone},
        {"[::1]:443", true, "::1", 443},
        {"[::1]", true, "::1", kNone},
        {"[2001:DB8::1]:5000", true, "2001:DB8::1", 5000},
        {"192.0.2.1:0", true, "192.0.2.1", 0},
        {"192.0.2.1:00080", true, "192.0.2.1", 80},
        {"192.0.2.1:70000", true, "192.0.2.1", 70000},
        {"192.0.2.1:4294967295", true, "192.0.2.1", 4294967295u},
        {"-a", false, "", 0},
        {"a-", false, "", 0},
        {"a_b", false, "", 0},
        {"a.", false, "", 0},
        {"a..b", false, "", 0},
        {"1::", false, "", 0},
        {"fe80::1%en0", false, "", 0},
        {"::ffff:1.2.3.4", false, "", 0},
        {"[::1]:", false, "", 0},
        {"192.0.2.1:", false, "", 0},
        {"", false, "", 0},
        {" 192.0.2.1", false, "", 0},
        {"192.0.2.1 ", false, "", 0},
        {"host\n", false, "", 0},
        {"host:-1", false, "", 0},
    };
    for (const auto& c : cases) {
        // Markers that no row expects, so an untouched output can be told from a written one.
        std::string address = "previous";
        boost::optional<unsigned int> port = 7u;
        EXPECT_EQ(NetworkUtilities::TryParseSocketAddress(c.text, &address, &port), c.parsed) << c.text;
        if (!c.parsed) {
            EXPECT_EQ(address, "previous") << c.text;
            EXPECT_EQ(port, boost::optional<unsigned int>(7u)) << c.text;
            continue;
        }
        EXPECT_EQ(address, c.address) << c.text;
        if (c.port == kNone) {
            EXPECT_FALSE(port) << c.text;
        } else {
            EXPECT_EQ(port, boost::optional<unsigned int>(c.port)) << c.text;
        }
    }
}

// 4294967296 is 2^32, one more than an unsigned int of 32 bits holds. The address is written
// before the port is converted, so after this failure only the port is unchanged.
TEST(NetworkUtilitiesTest, PortBeyond32BitsFailsAfterWritingTheAddress) {
    std::string address = "previous";
    boost::optional<unsigned int> port = 7u;
    EXPECT_FALSE(NetworkUtilities::TryParseSocketAddress("192.0.2.1:4294967296", &address, &port));
    EXPECT_EQ(address, "192.0.2.1");
    EXPECT_EQ(port, boost::optional<unsigned int>(7u));
}

// The text has 1,000,000 labels of three characters, 3,000,000 in all, enough to expose matching
// whose recursion or cost grows with the input.
TEST(NetworkUtilitiesTest, PathologicalTextsAreRefusedWithoutThrowing) {
    std::string manyLabels;
    for (int i = 0; i < 1000000; ++i) {
        manyLabels += "ab.";
    }
    std::string address = "previous";
    boost::optional<unsigned int> port;
    bool parsed = true;
    // The tail x is no port, so the whole text has to be refused.
    EXPECT_NO_THROW(parsed = NetworkUtilities::TryParseSocketAddress(manyLabels + ":x", &address, &port));
    EXPECT_FALSE(parsed);
    EXPECT_EQ(address, "previous");
    // Without the bad tail only the lack of an exception is checked; whether the text is accepted
    // is left open.
    EXPECT_NO_THROW(NetworkUtilities::TryParseSocketAddress(manyLabels + "a", &address, &port));
}

}  // namespace
}  // namespace network
}  // namespace tavrin
