#include "Network/IpAddressAllowAllFilter.h"
#include "Network/IpAddressAllowFilter.h"
#include "Network/IpAddressFactory.h"

#include <gtest/gtest.h>

#include <net/if.h>

#include <sstream>

namespace tavrin {
namespace network {
namespace {

std::string LoopbackName() {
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
        {"fe80::1%1", "fe80::1%" + LoopbackName(), true},
        {"fe80::1%" + LoopbackName(), "fe80::1%" + LoopbackName(), true},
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

TEST(IpAddressFilterTest, AllowFilterComparesStandardTextsExactly) {
    std::shared_ptr<IpAddress> address;
    ASSERT_TRUE(IpAddressFactory().TryCreateIpAddress("2001:DB8:0:0:0:0:0:1", &address));
    std::shared_ptr<IpAddress> v4;
    ASSERT_TRUE(IpAddressFactory().TryCreateIpAddress("10.0.0.1", &v4));

    EXPECT_FALSE(IpAddressAllowFilter({"2001:DB8::1"}).IsIpAddressAllowed(address));
    EXPECT_TRUE(IpAddressAllowFilter({"2001:db8::1"}).IsIpAddressAllowed(address));
    EXPECT_TRUE(IpAddressAllowFilter({"10.0.0.1", "10.0.0.1", "2001:db8::1"}).IsIpAddressAllowed(v4));
    EXPECT_FALSE(IpAddressAllowFilter({}).IsIpAddressAllowed(v4));
    EXPECT_FALSE(IpAddressAllowFilter({}).IsIpAddressAllowed(address));
    EXPECT_TRUE(IpAddressAllowAllFilter().IsIpAddressAllowed(v4));
    EXPECT_TRUE(IpAddressAllowAllFilter().IsIpAddressAllowed(address));
}

}  // namespace
}  // namespace network
}  // namespace tavrin
