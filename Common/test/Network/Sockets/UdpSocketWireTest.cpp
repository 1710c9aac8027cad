#include "Network/UdpSocket.h"

#include "CommonTest/ExternalProcess.h"
#include "CommonTest/HostCapability.h"
#include "SocketTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tavrin {
namespace network {
namespace {

using namespace std::chrono_literals;

// What the kernel puts on the wire for a gathered write, as an independent capture tool sees it.
TEST(UdpSocketWireTest, GatheredBuffersLeaveAsOneDatagramOnTheWire) {
    test::SocketTestEnvironment env;
    auto socket = env.CreateUdpSocket();
    test::PlainUdpPeer peer;
    std::ostringstream filter;
    filter << "udp and src port " << socket->GetLocalEndpoint()->GetPort() << " and dst port " << peer.GetPort();
    tavrin::test::ExternalProcess capture({"tshark", "-i", "lo", "-l", "-n", "-f", filter.str(), "-c", "1", "-T",
                                           "fields", "-e", "udp.length", "-e", "udp.payload"});
    // Without the right to capture, tshark may say it is capturing before it gives up.
    const auto lacksCaptureRight = [](const std::string& said) {
        return said.find("You do not have permission to capture") != std::string::npos;
    };
    const std::string kNoCaptureRight =
        "this user may not capture packets (capturing needs root or the capture capabilities on dumpcap); tshark "
        "said: ";
    std::string output;
    int exitCode = -1;
    const auto startDeadline = std::chrono::steady_clock::now() + 30s;
    while (output.find("Capturing on") == std::string::npos && std::chrono::steady_clock::now() < startDeadline) {
        output = capture.ReadOutput();
        exitCode = capture.Wait(50ms);
        if (exitCode != -1) {
            output = capture.ReadOutput();
            if (lacksCaptureRight(output)) {
                TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY(kNoCaptureRight + output);
            }
            FAIL() << "tshark ended before capturing: " << output;
        }
    }
    ASSERT_NE(std::string::npos, output.find("Capturing on")) << output;

    // The capture may start a moment after it says so: send until it has seen one datagram.
    const auto sendDeadline = std::chrono::steady_clock::now() + 30s;
    while (exitCode == -1 && std::chrono::steady_clock::now() < sendDeadline) {
        std::vector<memory::Buffer2> buffers;
        buffers.push_back(test::MakeBuffer(env.bufferFactory, "first-"));
        buffers.push_back(test::MakeBuffer(env.bufferFactory, "second-"));
        buffers.push_back(test::MakeBuffer(env.bufferFactory, "third"));
        socket->WriteMultipleData(test::Loopback(), Port(peer.GetPort()), std::move(buffers), {});
        exitCode = capture.Wait(200ms);
    }
    output = capture.ReadOutput();
    if (exitCode != 0 && lacksCaptureRight(output)) {
        TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY(kNoCaptureRight + output);
    }
    ASSERT_EQ(0, exitCode) << output;
    // The one line of the two fields: the UDP length, a tab and the payload in hexadecimal.
    std::string length;
    std::string captured;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos && tab > 0 && line.find_first_not_of("0123456789") == tab) {
            length = line.substr(0, tab);
            captured = line.substr(tab + 1);
        }
    }
    ASSERT_FALSE(length.empty()) << output;
    const std::string payload = "first-second-third";
    EXPECT_EQ(std::to_string(8 + payload.size()), length);
    std::string hex;
    for (const char c : payload) {
        static const char kDigits[] = "0123456789abcdef";
        hex += kDigits[static_cast<unsigned char>(c) >> 4];
        hex += kDigits[static_cast<unsigned char>(c) & 0x0f];
    }
    EXPECT_EQ(hex, captured);
}

}  // namespace
}  // namespace network
}  // namespace tavrin
