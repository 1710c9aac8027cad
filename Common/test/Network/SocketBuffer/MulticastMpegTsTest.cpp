/*
 * Has an ffmpeg child process send a generated picture as an MPEG transport stream to a multicast
 * group and checks that a reader opened through the factory gets whole, aligned packets. The
 * reader joins first, and the port it was bound to goes into ffmpeg's URL. The test thread then
 * reads in a loop while a second thread waits for ffmpeg and sends an end marker to the same
 * group. The two threads share readingDone and exitCode, and the results are checked after the
 * second thread is joined.
 */
#include "Common/Network/SocketBufferReaderWriterFactory.h"
#include "Network/SocketBufferReaderWriter.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/BufferFactory.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/HostCapability.h"
#include "Network/MulticastInterfaceSelector.h"

#include <gtest/gtest.h>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/multicast.hpp>
#include <boost/asio/ip/udp.hpp>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>

namespace tavrin {
namespace network {
namespace {

using boost::asio::ip::udp;

constexpr size_t kTsPacketSize = 188;
constexpr uint8_t kTsSyncByte = 0x47;
// At 11 bytes the marker cannot be mistaken for transport stream data, whose datagrams are
// multiples of 188 bytes long.
const std::string kEndOfTest = "end of test";

std::string Bytes(const memory::Buffer2& buffer) {
    std::string bytes;
    for (size_t index = 0; index < buffer.GetNumberOfFragments(); ++index) {
        const auto& fragment = buffer.GetFragment(index);
        bytes.append(reinterpret_cast<const char*>(fragment.GetBytes()), fragment.size);
    }
    return bytes;
}

// A group of its own for each run, so that parallel runs never hear each other.
std::string RandomGroup() {
    // The process id separates runs that start at the same moment, and the clock separates runs
    // that happen to have the same id, as in two containers.
    std::mt19937 engine(static_cast<uint32_t>(::getpid()) ^
                        static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::uniform_int_distribution<int> part(1, 254);
    return "239.255." + std::to_string(part(engine)) + "." + std::to_string(part(engine));
}

// ffmpeg encodes a test picture as MPEG-TS and sends it to a multicast group on an interface of this
// machine, kept on the host (TTL 0); the reader joined the group on the same interface.
TEST(MulticastMpegTsTest, ReaderReceivesTransportStreamFromFfmpeg) {
    const std::string group = RandomGroup();
    const auto joinOn = MulticastInterfaceSelector::TryFindFirstEligibleInterface(Poco::Net::IPAddress(group));
    if (!joinOn) {
        TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("no multicast-eligible interface here");
    }
    // ffmpeg and the marker's socket both send out through this address; left to the routing
    // table, they could pick an interface on which the reader has not joined.
    const std::string interfaceAddress = joinOn->firstAddress(Poco::Net::IPAddress::IPv4).toString();

    const auto logger = std::make_shared<logging::Logger>("Multicast", boost::none, false);
    const auto bufferFactory = std::make_shared<const memory::BufferFactory>();
    SocketBufferReaderWriterFactory factory(logger, bufferFactory, UdpSocketOptions());
    const auto created = factory.TryCreateReaderWriter("udp://" + group, false);
    ASSERT_TRUE(created.has_value());
    const auto reader = std::dynamic_pointer_cast<SocketBufferReaderWriter>(*created);
    ASSERT_NE(reader, nullptr);
    // The URL names no port, so the one the socket was bound to is read back here for both
    // senders.
    const uint16_t port = reader->GetLocalAddress().port();

    // Joined before ffmpeg starts, so nothing it sends goes unheard.
    tavrin::test::ExternalProcess ffmpeg(
        {"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
         "testsrc=duration=2:size=160x120:rate=25", "-c:v", "mpeg2video", "-f", "mpegts",
         "udp://" + group + ":" + std::to_string(port) + "?localaddr=" + interfaceAddress + "&ttl=0&pkt_size=1316"});

    // The reads block; once ffmpeg is done, end markers sent to the group end the loop below.
    std::atomic<bool> readingDone{false};
    std::atomic<int> exitCode{-1};
    // The thread uses the test's locals by reference, so it has to be joined before they go.
    // Returning early between here and the join would destroy a joinable std::thread, which ends
    // the process.
    std::thread ender([&] {
        exitCode = ffmpeg.Wait(std::chrono::seconds(120));
        boost::asio::io_context io;
        udp::socket sender(io, udp::v4());
        sender.set_option(
            boost::asio::ip::multicast::outbound_interface(boost::asio::ip::make_address_v4(interfaceAddress)));
        // Loopback hands a copy to group members on this host, and a hop limit of 0 keeps the
        // datagram from leaving it.
        sender.set_option(boost::asio::ip::multicast::enable_loopback(true));
        sender.set_option(boost::asio::ip::multicast::hops(0));
        const udp::endpoint destination(boost::asio::ip::make_address(group), port);
        // UDP may drop a marker, so it is repeated every 100 ms until the reader is done; 600
        // attempts bound this to about a minute.
        for (int attempt = 0; attempt < 600 && !readingDone.load(); ++attempt) {
            sender.send_to(boost::asio::buffer(kEndOfTest), destination);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });

    size_t datagrams = 0;
    size_t tsPackets = 0;
    size_t badPackets = 0;
    bool sawPat = false;
    for (;;) {
        memory::Buffer2 block;
        // 2048 is above ffmpeg's pkt_size of 1316, which is 7 packets of 188 bytes, so no datagram
        // is cut.
        const int64_t read = reader->TryReadVariableLengthBlock(0, 2048, &block);
        if (read <= 0) {
            break;  // The receive time-out or a socket error: nothing more comes.
        }
        const std::string bytes = Bytes(block);
        if (bytes == kEndOfTest) {
            break;
        }
        ++datagrams;
        // Only whole packets go on to the loop below, which keeps its offsets, up to offset + 2,
        // inside the string.
        if (bytes.size() % kTsPacketSize != 0) {
            ++badPackets;
            continue;
        }
        for (size_t offset = 0; offset < bytes.size(); offset += kTsPacketSize) {
            ++tsPackets;
            if (static_cast<uint8_t>(bytes[offset]) != kTsSyncByte) {
                ++badPackets;
                continue;
            }
            // The packet id has 13 bits: the low 5 of the second byte and all 8 of the third.
            // Bytes 0x41 0x00 give 0x100, or 256. Id 0 belongs to the program association table.
            const unsigned pid =
                ((static_cast<uint8_t>(bytes[offset + 1]) & 0x1f) << 8) | static_cast<uint8_t>(bytes[offset + 2]);
            sawPat = sawPat || pid == 0;
        }
    }
    // Set before the join, so that the sending loop stops early even when reading ended on a
    // time-out and not on a marker.
    readingDone = true;
    ender.join();

    EXPECT_EQ(0, exitCode.load()) << ffmpeg.ReadOutput();
    EXPECT_GT(datagrams, 10u);
    EXPECT_GT(tsPackets, 50u);
    EXPECT_EQ(0u, badPackets);
    EXPECT_TRUE(sawPat) << "no program association table among " << tsPackets << " packets";
}

}  // namespace
}  // namespace network
}  // namespace tavrin
