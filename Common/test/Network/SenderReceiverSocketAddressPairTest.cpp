#include "Common/Network/Endpoint.h"
#include "Common/Network/SenderReceiverSocketAddressPairFactory.h"
#include "Common/System/TavrinDebugAssert.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/udp.hpp>
#include <sstream>

namespace tavrin {
namespace network {
namespace {

namespace ip = boost::asio::ip;

std::shared_ptr<IEndpoint> Udp(const char* address, uint16_t port) {
    return std::make_shared<Endpoint>(ip::udp::endpoint(ip::make_address(address), port));
}

std::shared_ptr<IEndpoint> Tcp(const char* address, uint16_t port) {
    return std::make_shared<Endpoint>(ip::tcp::endpoint(ip::make_address(address), port));
}

TEST(SenderReceiverSocketAddressPairTest, NamesTheLocalEndFirst) {
    struct Case {
        std::shared_ptr<IEndpoint> remote;
        std::shared_ptr<IEndpoint> local;
        const char* name;
    };
    const Case cases[] = {
        {Udp("198.51.100.7", 3478), Udp("192.0.2.10", 5000), "[udp] 192.0.2.10:5000 <-> 198.51.100.7:3478"},
        {Udp("2001:db8::2", 3478), Udp("2001:db8::1", 5000), "[udp] 2001:db8::1:5000 <-> 2001:db8::2:3478"},
        {Tcp("10.0.0.2", 443), Tcp("10.0.0.1", 0), "[tcp] 10.0.0.1:0 <-> 10.0.0.2:443"},
    };
    const SenderReceiverSocketAddressPairFactory factory;
    for (const auto& c : cases) {
        const auto pair = factory.CreateSenderReceiverSocketAddressPair(c.remote, c.local);
        EXPECT_EQ(pair->GetRemoteEndpoint(), c.remote);
        EXPECT_EQ(pair->GetLocalEndpoint(), c.local);
        EXPECT_EQ(pair->GetName(), c.name);
        std::ostringstream printed;
        printed << *pair;
        EXPECT_EQ(printed.str(), c.name);
    }
}

TEST(SenderReceiverSocketAddressPairTest, MismatchedProtocolsAreReportedThrottledAndKept) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    if (!system::TavrinDebugAssert::throttleLogging) {
        GTEST_SKIP() << "debug assertion throttling switched off by the environment";
    }
    tavrin::test::CapturingLogSink sink;
    const auto remote = Udp("198.51.100.7", 3478);
    const auto local = Tcp("192.0.2.10", 5000);
    for (int i = 0; i < 20; ++i) {
        const SenderReceiverSocketAddressPair pair(remote, local);
        EXPECT_EQ(pair.GetName(), "[tcp] 192.0.2.10:5000 <-> 198.51.100.7:3478");
        EXPECT_EQ(pair.GetRemoteEndpoint(), remote);
    }
    int reports = 0;
    for (const auto& line : sink.Lines()) {
        if (line.message.find("Remote protocol [udp] and local protocol [tcp] should be the same") !=
            std::string::npos) {
            ++reports;
            EXPECT_NE(line.message.find("Common/src/Network/SenderReceiverSocketAddressPair.cpp:"), std::string::npos);
        }
    }
    EXPECT_EQ(reports, 1);
}

}  // namespace
}  // namespace network
}  // namespace tavrin
