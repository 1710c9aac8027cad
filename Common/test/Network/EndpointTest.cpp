/*
 * Checks endpoints, ports and two enums through their printed text, comparisons and construction.
 * Text passes through Address and IpAddressFactory to an address, which Make hands to
 * EndpointFactory with a port and protocol. The expected strings are written out in tables, so a
 * change to a printed form shows up as a failed row. Link-local scopes print with an interface
 * name of the host, which LoopbackName looks up at run time.
 */
#include "Common/Network/Endpoint.h"
#include "Common/Network/EndpointFactory.h"
#include "Common/Network/IpAddressFactory.h"
#include "Common/Network/TlsHandshakeType.h"
#include "Common/System/TavrinException.h"

#include "CommonTest/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <net/if.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/udp.hpp>
#include <sstream>

namespace tavrin {
namespace network {
namespace {

namespace ip = boost::asio::ip;

// ASSERT macros need a function returning void, so a refused text is reported with EXPECT and the
// function still returns to its caller.
std::shared_ptr<IpAddress> Address(const std::string& text) {
    std::shared_ptr<IpAddress> address;
    EXPECT_TRUE(IpAddressFactory().TryCreateIpAddress(text, &address)) << text;
    return address;
}

std::shared_ptr<IEndpoint> Make(const std::string& text, uint16_t port, ProtocolType protocol) {
    return EndpointFactory().CreateEndpoint(Address(text), Port(port), protocol);
}

std::string Printed(const system::IPrintable& printable) {
    std::ostringstream stream;
    stream << printable;
    return stream.str();
}

// Looks up the name of interface index 1. Without such an interface the scope is printed as a
// number, which is why the fallback is "1".
std::string LoopbackName() {
    char name[IF_NAMESIZE] = {};
    return if_indextoname(1, name) != nullptr ? name : "1";
}

TEST(ProtocolTypeTest, PrintsNamesAndUnknownValues) {
    const std::pair<uint16_t, const char*> cases[] = {
        {0, "tcp"},
        {1, "udp"},
        {2, "[Unknown tavrin::network::ProtocolType=2]"},
        {65535, "[Unknown tavrin::network::ProtocolType=65535]"},
    };
    for (const auto& [value, text] : cases) {
        std::ostringstream stream;
        stream << static_cast<ProtocolType>(value);
        EXPECT_EQ(stream.str(), text);
    }
}

TEST(TlsHandshakeTypeTest, PrintsNamesAndUnknownValues) {
    // A uint8_t sent to a stream comes out as a character, so the rows for 3 and 255 also prove
    // that an unknown value is printed in digits.
    const std::pair<uint8_t, const char*> cases[] = {
        {0, "kNone"},
        {1, "kTlsAsClient"},
        {2, "kTlsAsServer"},
        {3, "[Unknown tavrin::network::TlsHandshakeType=3]"},
        {255, "[Unknown tavrin::network::TlsHandshakeType=255]"},
    };
    for (const auto& [value, text] : cases) {
        std::ostringstream stream;
        stream << static_cast<TlsHandshakeType>(value);
        EXPECT_EQ(stream.str(), text);
    }
}

TEST(PortTest, ComparesWithPortsAndNumbers) {
    EXPECT_TRUE(Port(1) < Port(2));
    EXPECT_TRUE(Port(2) >= Port(2));
    EXPECT_TRUE(Port(80) == 80);
    EXPECT_TRUE(443 != Port(80));
    EXPECT_TRUE(Port(65535) > uint16_t{0});
    EXPECT_TRUE(uint16_t{7} <= Port(7));
    std::ostringstream stream;
    stream << Port(0) << " " << Port(65535);
    EXPECT_EQ(stream.str(), "0 65535");
    // Equal ports must hash alike, or a lookup in an unordered container would miss a stored port.
    EXPECT_EQ(std::hash<Port>()(Port(5000)), std::hash<Port>()(Port(5000)));
}

TEST(EndpointTest, NamesAndPrintedForms) {
    // The row that uses this goes in as "fe80::1%1" and has to come back with the interface's name
    // in place of the number.
    const std::string scoped = "fe80::1%" + LoopbackName();
    struct Case {
        std::string address;
        uint16_t port;
        ProtocolType protocol;
        std::string name;
        std::string compactName;
        std::string printed;
    };
    // The name forms put no brackets round IPv6, so "::" with port 65535 reads ":::65535". The
    // port is whatever follows the last colon.
    const Case cases[] = {
        {"192.0.2.10", 5000, ProtocolType::kUdp, "[udp]192.0.2.10:5000", "192.0.2.10:5000",
         "Endpoint[address=IpAddress[192.0.2.10], port=5000, protocol=udp]"},
        {"2001:db8::1", 443, ProtocolType::kTcp, "[tcp]2001:db8::1:443", "2001:db8::1:443",
         "Endpoint[address=IpAddress[2001:db8::1], port=443, protocol=tcp]"},
        {"0.0.0.0", 0, ProtocolType::kUdp, "[udp]0.0.0.0:0", "0.0.0.0:0",
         "Endpoint[address=IpAddress[0.0.0.0], port=0, protocol=udp]"},
        {"::", 65535, ProtocolType::kTcp, "[tcp]:::65535", ":::65535",
         "Endpoint[address=IpAddress[::], port=65535, protocol=tcp]"},
        {"fe80::1%1", 5000, ProtocolType::kUdp, "[udp]" + scoped + ":5000", scoped + ":5000",
         "Endpoint[address=IpAddress[" + scoped + "], port=5000, protocol=udp]"},
    };
    for (const auto& c : cases) {
        const auto endpoint = Make(c.address, c.port, c.protocol);
        EXPECT_EQ(endpoint->GetName(), c.name);
        EXPECT_EQ(endpoint->GetCompactName(), c.compactName);
        EXPECT_EQ(Printed(*endpoint), c.printed);
        EXPECT_EQ(endpoint->GetPort(), c.port);
        EXPECT_EQ(endpoint->GetProtocol(), c.protocol);
    }
}

TEST(EndpointTest, BuildsFromSocketAddressesInHostOrder) {
    // Boost takes and returns the port in host order. With its two bytes swapped, 3478 (0x0D96)
    // would read back as 38413 (0x960D).
    const Endpoint udp(ip::udp::endpoint(ip::make_address("198.51.100.7"), 3478));
    EXPECT_EQ(udp.GetProtocol(), ProtocolType::kUdp);
    EXPECT_EQ(udp.GetPort().GetValue(), 3478);
    EXPECT_EQ(udp.GetIpAddress()->ToString(), "198.51.100.7");

    // The address is not link-local, so its scope prints as the plain number 9 and the expected
    // text needs no interface lookup.
    ip::address_v6 scoped = ip::make_address_v6("2001:db8::5");
    scoped.scope_id(9);
    const Endpoint tcp(ip::tcp::endpoint(scoped, 1));
    EXPECT_EQ(tcp.GetProtocol(), ProtocolType::kTcp);
    EXPECT_EQ(tcp.GetIpAddress()->GetAddress().to_v6().scope_id(), 9u);
    EXPECT_EQ(tcp.GetIpAddress()->ToString(), "2001:db8::5%9");
}

TEST(EndpointTest, FactoryCopiesTheAddressAndKeepsTheScope) {
    const auto address = Address("fe80::7%3");
    const auto endpoint = EndpointFactory().CreateEndpoint(address, Port(9), ProtocolType::kTcp);
    // Comparing the shared pointers compares object identity: the endpoint must hold an address
    // object of its own, equal in value to the one passed in.
    EXPECT_NE(endpoint->GetIpAddress(), address);
    EXPECT_EQ(endpoint->GetIpAddress()->GetAddress(), address->GetAddress());
    EXPECT_EQ(endpoint->GetIpAddress()->GetAddress().to_v6().scope_id(), 3u);
}

TEST(EndpointTest, FactoryRefusesAnUnknownProtocol) {
    // The sink has to exist before the call, because the refusal must be logged as well as thrown.
    tavrin::test::CapturingLogSink sink;
    const std::string message =
        "Tried to create an endpoint with an invalid Protocol Type [[Unknown tavrin::network::ProtocolType=2]]";
    try {
        EndpointFactory().CreateEndpoint(Address("10.0.0.1"), Port(1), static_cast<ProtocolType>(2));
        // FAIL records the failure and returns from the test, so the handler below doesn't swallow
        // it.
        FAIL() << "no exception";
    } catch (const system::TavrinException& exception) {
        const std::string text = exception.what();
        // The exception text names the source file that threw, so moving the check to another file
        // breaks this line.
        EXPECT_NE(text.find("Common/src/Network/EndpointFactory.cpp:"), std::string::npos) << text;
        EXPECT_NE(text.find(message), std::string::npos) << text;
    }
    EXPECT_TRUE(sink.Contains(message));
}

TEST(EndpointTest, EqualityAndOrder) {
    struct Case {
        const char* name;
        std::shared_ptr<IEndpoint> a;
        std::shared_ptr<IEndpoint> b;
        bool equal;
        bool aBeforeB;
    };
    const auto udp = ProtocolType::kUdp;
    const auto tcp = ProtocolType::kTcp;
    const Case cases[] = {
        {"same", Make("10.0.0.1", 1, udp), Make("10.0.0.1", 1, udp), true, false},
        {"tcp before udp", Make("10.0.0.1", 1, tcp), Make("10.0.0.1", 1, udp), false, true},
        {"IPv4 before IPv6 whatever the port", Make("255.255.255.255", 65535, udp), Make("::", 0, tcp), false, true},
        {"address before port", Make("10.0.0.1", 65535, udp), Make("10.0.0.2", 1, udp), false, true},
        {"IPv4 as big-endian number", Make("9.255.255.255", 1, udp), Make("10.0.0.0", 1, udp), false, true},
        {"port decides", Make("10.0.0.1", 1, udp), Make("10.0.0.1", 2, udp), false, true},
        {"IPv6 bytes", Make("2001:db8::1", 9, udp), Make("2001:db8::100", 1, udp), false, true},
        {"IPv6 scope only", Make("fe80::1%1", 1, udp), Make("fe80::1%2", 1, udp), false, true},
        {"IPv4-mapped stays IPv6", Make("10.0.0.1", 1, udp), Make("::ffff:10.0.0.1", 1, udp), false, true},
        {"text form does not matter", Make("2001:DB8::1", 1, udp), Make("2001:db8:0::1", 1, udp), true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(*c.a == *c.b, c.equal) << c.name;
        EXPECT_EQ(*c.b == *c.a, c.equal) << c.name;
        EXPECT_EQ(*c.a < *c.b, c.aBeforeB) << c.name;
        // When a sorts before b, the reverse must not hold too, or sorted containers would
        // misbehave.
        EXPECT_FALSE(*c.b < *c.a && c.aBeforeB) << c.name;
        // Equality and order have to agree: equal endpoints sort neither way.
        if (c.equal) {
            EXPECT_FALSE(*c.a < *c.b || *c.b < *c.a) << c.name;
        }
    }
}

}  // namespace
}  // namespace network
}  // namespace tavrin
