/*
 * Checks how address texts are parsed, how addresses are printed and how the filters use the
 * printed form. A table drives IpAddressFactory through accepted and refused texts, then ToString
 * is compared with Boost's own conversion over fixed and generated addresses. The filter test
 * builds on both, since an entry is matched against an address's standard text.
 */
#include "Common/Network/IpAddressAllowAllFilter.h"
#include "Common/Network/IpAddressAllowFilter.h"
#include "Common/Network/IpAddressFactory.h"

#include <gtest/gtest.h>

#include <net/if.h>

#include <sstream>
#include <vector>

namespace tavrin {
namespace network {
namespace {

// Gives the scope text expected for the link-local rows, which depends on the host: the name of
// interface 1, or "1" if there is none.
std::string IpAddressFactoryLoopbackName() {
    char name[IF_NAMESIZE] = {};
    return if_indextoname(1, name) != nullptr ? name : "1";
}

TEST(IpAddressFactoryTest, ParsesAddressTextsToTheirStandardForm) {
    struct Case {
        std::string text;
        std::string standard;  // empty: refused
        bool v6;
    };
    const Case cases[] = {
        {"192.0.2.1", "192.0.2.1", false},
        {"0.0.0.0", "0.0.0.0", false},
        {"255.255.255.255", "255.255.255.255", false},
        {"::1", "::1", true},
        {"::", "::", true},
        {"::ffff:10.0.0.1", "::ffff:10.0.0.1", true},
        // RFC 5952: lower case, no leading zeros, the longest run of zero groups compressed (the
        // first of equal runs), a single zero group not compressed.
        {"2001:DB8:0:0:0:0:0:1", "2001:db8::1", true},
        {"2001:0db8:0000:0000:0000:0000:0000:0001", "2001:db8::1", true},
        {"2001:db8:0:0:1:0:0:1", "2001:db8::1:0:0:1", true},
        {"2001:0:0:1:0:0:0:1", "2001:0:0:1::1", true},
        {"2001:db8:0:1:1:1:1:1", "2001:db8:0:1:1:1:1:1", true},
        {"2001:db8::5%7", "2001:db8::5%7", true},
        {"fe80::1%1", "fe80::1%" + IpAddressFactoryLoopbackName(), true},
        {"fe80::1%" + IpAddressFactoryLoopbackName(), "fe80::1%" + IpAddressFactoryLoopbackName(), true},
        {"", "", false},
        {"1.2.3", "", false},
        {"1.2.3.4.5", "", false},
        {"256.1.1.1", "", false},
        {"[::1]", "", false},
        {"10.0.0.1:80", "", false},
        {"[::1]:80", "", false},
        {" 10.0.0.1", "", false},
        {"10.0.0.1 ", "", false},
        {"example.com", "", false},
        {"1::2::3", "", false},
        {"2001:db8::g", "", false},
    };
    const IpAddressFactory factory;
    for (const auto& c : cases) {
        // The output starts out holding an address that no row uses, so a refused text can be seen
        // to leave the caller's pointer as it was, and an accepted one to replace it.
        const auto previous = std::make_shared<IpAddress>(boost::asio::ip::make_address("203.0.113.9"));
        std::shared_ptr<IpAddress> out = previous;
        const bool created = factory.TryCreateIpAddress(c.text, &out);
        EXPECT_EQ(created, !c.standard.empty()) << c.text;
        if (!created) {
            EXPECT_EQ(out, previous) << c.text;
            continue;
        }
        EXPECT_NE(out, previous);
        EXPECT_EQ(out->ToString(), c.standard) << c.text;
        EXPECT_EQ(out->GetAddress().is_v6(), c.v6) << c.text;
        std::ostringstream printed;
        printed << *out;
        EXPECT_EQ(printed.str(), "IpAddress[" + c.standard + "]");
    }
}

// The texts are computed without the library's conversion; they must stay exactly the library's.
TEST(IpAddressTest, TextsMatchTheLibrary) {
    // The fixed seed yields the same addresses on every run, so a mismatch can be reproduced.
    uint64_t state = 0x0123456789abcdefULL;
    auto next = [&state] {
        // Unsigned arithmetic wraps modulo 2^64, as this generator needs. Its upper half is
        // returned because the low bits of such a sequence repeat after short periods.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(state >> 32);
    };
    std::vector<boost::asio::ip::address> addresses;
    for (uint32_t edge : {0u, 0xffffffffu, 0x0a000001u, 0x64646464u, 0x09090909u, 0x63636363u}) {
        addresses.push_back(boost::asio::ip::address_v4(edge));
    }
    for (const char* text :
         {"::", "::1", "::2", "1::", "::ffff:0.0.0.0", "::ffff:1.2.3.4", "::1.2.3.4", "::ffff:0:1", "0:0:0:0:0:1:0:0",
          "1:0:0:1:0:0:0:1", "1:0:1:0:1:0:1:0", "ffff::ffff:1.2.3.4", "0:0:0:0:1:ffff:1.2.3.4", "::0:ffff:102:304",
          "1:2:3:4:5:6:7:8", "fe80::1", "64:ff9b::192.0.2.33", "2001:db8::ffff:0:0"}) {
        addresses.push_back(boost::asio::ip::make_address(text));
    }
    for (int i = 0; i < 20000; ++i) {
        addresses.push_back(boost::asio::ip::address_v4(next()));
        boost::asio::ip::address_v6::bytes_type bytes{};
        const uint32_t zeroMask = next();  // many zero words, so every compression case comes up
        for (int word = 0; word < 8; ++word) {
            // Bits 0, 2, 4 up to 14 of the mask decide which words are zero, about half of them.
            // The others are shifted right by 16 to 31, which leaves 1 to 16 bits and so groups of
            // one to four hex digits; a shift of 28 leaves 4 bits, one digit.
            const uint32_t value = (zeroMask >> (word * 2)) & 1 ? 0 : next() >> (next() % 16 + 16);
            // Address bytes are in network order, so the word 0x0DB8 is stored as 0x0D and then
            // 0xB8.
            bytes[2 * word] = static_cast<unsigned char>(value >> 8);
            bytes[2 * word + 1] = static_cast<unsigned char>(value);
        }
        addresses.push_back(boost::asio::ip::address_v6(bytes));
    }
    for (const auto& address : addresses) {
        // No address here carries a scope id, so the part after '%' is left to the table test
        // above.
        EXPECT_EQ(IpAddress(address).ToString(), address.to_string());
    }
}

TEST(IpAddressFilterTest, AllowFilterComparesStandardTextsExactly) {
    std::shared_ptr<IpAddress> address;
    // ASSERT stops the test here, so the filters below are not called with an address that failed
    // to parse.
    ASSERT_TRUE(IpAddressFactory().TryCreateIpAddress("2001:DB8:0:0:0:0:0:1", &address));
    std::shared_ptr<IpAddress> v4;
    ASSERT_TRUE(IpAddressFactory().TryCreateIpAddress("10.0.0.1", &v4));

    // Filter entries are compared as written. This one names the same address in upper case and
    // doesn't match, so a list must hold the form that ToString gives.
    EXPECT_FALSE(IpAddressAllowFilter({"2001:DB8::1"}).IsIpAddressAllowed(address));
    EXPECT_TRUE(IpAddressAllowFilter({"2001:db8::1"}).IsIpAddressAllowed(address));
    // A repeated entry does no harm.
    EXPECT_TRUE(IpAddressAllowFilter({"10.0.0.1", "10.0.0.1", "2001:db8::1"}).IsIpAddressAllowed(v4));
    // An empty list allows nothing; letting every address through takes the separate allow-all
    // filter.
    EXPECT_FALSE(IpAddressAllowFilter({}).IsIpAddressAllowed(v4));
    EXPECT_FALSE(IpAddressAllowFilter({}).IsIpAddressAllowed(address));
    EXPECT_TRUE(IpAddressAllowAllFilter().IsIpAddressAllowed(v4));
    EXPECT_TRUE(IpAddressAllowAllFilter().IsIpAddressAllowed(address));
}

}  // namespace
}  // namespace network
}  // namespace tavrin
