/*
 * Checks the UDP reader over real sockets on this machine: how datagrams become blocks, what
 * closing and interrupting do to reads, how buffer sizes are overridden, and which URLs the
 * factory accepts. The fixture owns the factory and one plain sending socket; a test gets a reader
 * from Open, sends to that reader's port with SendTo, and reads the data back. Datagrams wait in
 * the reader's socket queue, so a test can send first and read later on the same thread. Tests
 * that need other socket options or another block size construct the reader directly.
 */
#include "Common/Network/SocketBufferReaderWriterFactory.h"
#include "Network/SocketBufferReaderWriter.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Common/System/TavrinDebugAssert.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/HostCapability.h"
#include "Network/MulticastInterfaceSelector.h"
#include "Network/UdpSocketOptionsOverrides.h"

#include <gtest/gtest.h>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/multicast.hpp>
#include <boost/asio/ip/udp.hpp>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace network {
namespace {

using boost::asio::ip::udp;

// Appends the fragments in order, so the text is the same however the buffer is split.
std::string TextOf(const memory::Buffer2& buffer) {
    std::string text;
    for (size_t index = 0; index < buffer.GetNumberOfFragments(); ++index) {
        const auto& fragment = buffer.GetFragment(index);
        text.append(reinterpret_cast<const char*>(fragment.GetBytes()), fragment.size);
    }
    return text;
}

std::string TextOf(const memory::IBuffer& buffer) {
    std::string text(buffer.GetSize(), '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char>(buffer.GetUInt8(i));
    }
    return text;
}

// Runs from A to W and starts over: index 22 gives W and index 23 gives A again. A block shifted
// by a few bytes therefore does not compare equal.
std::string Pattern(size_t size) {
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        text[i] = static_cast<char>('A' + i % 23);
    }
    return text;
}

// Opens readers through the factory and sends them datagrams from a plain socket.
class SocketBufferReaderWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The flag is static and so shared by every test in the process; exchange keeps its
        // earlier value for TearDown to put back.
        throttled_ = system::TavrinDebugAssert::throttleLogging.exchange(false);
        // Opened but not bound: the system picks a local port at the first send.
        sender_.open(udp::v4());
    }
    void TearDown() override { system::TavrinDebugAssert::throttleLogging = throttled_; }

    // The ASSERT macros of gtest need a function returning void, so a failure is recorded with
    // EXPECT and null is returned. Callers have to check for null before they use the reader.
    std::shared_ptr<SocketBufferReaderWriter> Open(const std::string& url) {
        auto created = factory_.TryCreateReaderWriter(url, false);
        EXPECT_TRUE(created.has_value()) << url;
        if (!created) {
            return nullptr;
        }
        auto reader = std::dynamic_pointer_cast<SocketBufferReaderWriter>(*created);
        EXPECT_NE(reader, nullptr);
        return reader;
    }

    void SendTo(const SocketBufferReaderWriter& reader, const std::string& data) {
        // The URLs in these tests name no port, so the port the system chose is asked of the
        // reader.
        const udp::endpoint destination(boost::asio::ip::make_address("127.0.0.1"), reader.GetLocalAddress().port());
        sender_.send_to(boost::asio::buffer(data), destination);
    }

    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("SocketBuffer", boost::none, false);
    std::shared_ptr<const memory::BufferFactory> bufferFactory_ = std::make_shared<const memory::BufferFactory>();
    // Members are initialized in the order of their declaration: the logger and the buffer factory
    // have to stand above this line, and io_ above sender_.
    SocketBufferReaderWriterFactory factory_{logger_, bufferFactory_, UdpSocketOptions()};
    boost::asio::io_context io_;
    udp::socket sender_{io_};
    bool throttled_ = true;
};

TEST_F(SocketBufferReaderWriterTest, EachBlockIsOneDatagramCutToTheLengthAskedFor) {
    const auto reader = Open("udp://127.0.0.1");
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->GetReceiveBufferSize(), 1500u);
    const std::string long2000 = Pattern(2000);
    // Seven datagrams are queued and then taken by seven reads, which return 188 bytes, 1500 of
    // the 2000, 18, 0, one byte of three, 6 and 0.
    SendTo(*reader, Pattern(188));
    SendTo(*reader, long2000);
    SendTo(*reader, "after the long one");
    SendTo(*reader, "");
    SendTo(*reader, "xyz");
    SendTo(*reader, "shared");
    SendTo(*reader, "");

    memory::Buffer2 block;
    EXPECT_EQ(reader->TryReadVariableLengthBlock(0, 1500, &block), 188);
    EXPECT_EQ(TextOf(block), Pattern(188));

    // The default length is the receive buffer size, 1500 here. The position argument has no
    // effect: 1000000 still gives the next datagram.
    EXPECT_EQ(reader->TryReadDefaultLengthBlock(1000000, &block), 1500);
    EXPECT_EQ(TextOf(block), long2000.substr(0, 1500));
    // The rest of the long datagram is gone: the next read is the next datagram.
    EXPECT_EQ(reader->TryReadVariableLengthBlock(0, 1500, &block), 18);
    EXPECT_EQ(TextOf(block), "after the long one");

    // An empty datagram leaves the Buffer2 as it was.
    EXPECT_EQ(reader->TryReadVariableLengthBlock(0, 1500, &block), 0);
    EXPECT_EQ(TextOf(block), "after the long one");

    uint8_t byte = 0;
    // Reading a byte uses up a whole datagram: x is returned, and the rest of xyz is lost, as the
    // next read already gives the one after it.
    EXPECT_TRUE(reader->TryReadByte(0, &byte));
    EXPECT_EQ(byte, 'x');

    std::shared_ptr<const memory::IBuffer> shared;
    EXPECT_EQ(reader->TryReadDefaultLengthBlock(0, &shared), 6);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(TextOf(*shared), "shared");
    // Unlike a Buffer2, the shared pointer is replaced on an empty datagram: it now holds an empty
    // buffer and no longer the six bytes of the read before.
    EXPECT_EQ(reader->TryReadVariableLengthBlock(0, 1500, &shared), 0);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->GetSize(), 0u);
}

TEST_F(SocketBufferReaderWriterTest, AfterCloseReadsFailAndWritesSendNothing) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    const auto reader = Open("udp://127.0.0.1");
    ASSERT_NE(reader, nullptr);
    // Left waiting in the queue, so that the reads below fail because of the close and not for
    // want of data.
    SendTo(*reader, "unread");
    reader->Close();
    // A second Close has to be harmless.
    reader->Close();

    tavrin::test::CapturingLogSink log;
    // Starts with three bytes, to show that a failed read leaves the Buffer2 alone, while the
    // shared form below comes back as an empty buffer and not as null.
    memory::Buffer2 block = bufferFactory_->CreateBuffer2(3, 3);
    EXPECT_EQ(reader->TryReadVariableLengthBlock(0, 1500, &block), -1);
    EXPECT_EQ(block.GetTotalSize(), 3u);
    std::shared_ptr<const memory::IBuffer> shared;
    EXPECT_EQ(reader->TryReadVariableLengthBlock(0, 1500, &shared), -1);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->GetSize(), 0u);
    uint8_t byte = 0;
    EXPECT_FALSE(reader->TryReadByte(0, &byte));
    EXPECT_TRUE(log.Contains("Exception on reading from socket. Error message: ["));

    // Writing to a closed reader reports 0 bytes written and does not throw.
    EXPECT_EQ(reader->WriteByte(1), 0u);
    EXPECT_EQ(reader->Write(std::shared_ptr<const memory::IBuffer>(bufferFactory_->CreateBuffer(4, 4))), 0u);
}

// A read waits up to 60 s for a datagram; an interrupt from another thread ends the wait at once, without
// a failure report, and every later read fails at once even with a datagram waiting.
TEST_F(SocketBufferReaderWriterTest, InterruptEndsAWaitingReadAndEveryLaterOne) {
    // Brings the three ways of reading to one signature, so that the same steps run on each and -1
    // means failure for all of them.
    struct Case {
        const char* name;
        std::function<int64_t(SocketBufferReaderWriter&)> read;
    };
    const std::vector<Case> cases = {
        {"Buffer2 block",
         [](SocketBufferReaderWriter& reader) {
             memory::Buffer2 block;
             return reader.TryReadVariableLengthBlock(0, 1500, &block);
         }},
        {"shared block",
         [](SocketBufferReaderWriter& reader) {
             std::shared_ptr<const memory::IBuffer> block;
             const int64_t count = reader.TryReadDefaultLengthBlock(0, &block);
             // A value of -2 marks a buffer that came back with bytes in it, so the check for -1
             // below also fails when the count is right but the buffer is not empty.
             return block && block->GetSize() != 0 ? int64_t{-2} : count;
         }},
        {"byte",
         [](SocketBufferReaderWriter& reader) {
             uint8_t byte = 0;
             // This call knows only success and failure, so they are mapped to 1 and -1 to fit the
             // common check.
             return reader.TryReadByte(0, &byte) ? int64_t{1} : int64_t{-1};
         }},
    };
    for (const auto& c : cases) {
        const auto reader = Open("udp://127.0.0.1");
        ASSERT_NE(reader, nullptr);
        // A future allows waits with a limit, which joining the thread does not.
        std::promise<int64_t> result;
        auto done = result.get_future();
        std::thread waiting([&] { result.set_value(c.read(*reader)); });
        // Here the time-out is the wanted outcome: with nothing sent, a read that returned within
        // 200 ms would not be waiting at all.
        EXPECT_EQ(done.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
            << c.name << ": the read waits for a datagram";
        const auto interrupted = std::chrono::steady_clock::now();
        reader->Interrupt();
        // The 5 s limit is well below the read's own 60 s, so a result that arrives in time comes
        // from the interrupt and not from the receive time-out.
        ASSERT_EQ(done.wait_for(std::chrono::seconds(5)), std::future_status::ready) << c.name;
        EXPECT_LT(std::chrono::steady_clock::now() - interrupted, std::chrono::seconds(1)) << c.name;
        waiting.join();
        EXPECT_EQ(done.get(), -1) << c.name;

        SendTo(*reader, "late");
        // Gives the datagram time to reach the queue, so that the next read has something it could
        // return and still has to refuse.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(c.read(*reader), -1) << c.name << ": an interrupted reader stays interrupted";
    }
}

TEST_F(SocketBufferReaderWriterTest, HasNoPositionAndPrintsItsSettings) {
    UdpSocketOptions options;
    options.ReceiveBufferSizeInBytes = 262144;
    // Built directly, as the fixture's factory has fixed options and its URLs offer no block size.
    // Port 0 lets the system pick a free one.
    SocketBufferReaderWriter reader(logger_, bufferFactory_, std::make_unique<Poco::Net::SocketAddress>("127.0.0.1", 0),
                                    options, std::nullopt, 2048);
    // Seeking reports success but moves nothing: the position stays 0, so a caller cannot take
    // true as a sign that the reader moved.
    EXPECT_TRUE(reader.TrySeek(12345));
    EXPECT_EQ(reader.GetCurrentPosition(), 0u);
    EXPECT_FALSE(reader.TryGetTotalSize().has_value());
    reader.Flush();
    std::ostringstream printed;
    reader.Print(&printed);
    // Two different sizes are printed: 2048 is the reader's block length, and 262144 is the size
    // asked for the kernel's socket buffer. An option that is not set prints as N/A.
    EXPECT_EQ(printed.str(),
              "SocketBufferReaderWriter[receiveBufferSize=2048, udpSocketOptions=UdpSocketOptions["
              "ReceiveBufferSizeInBytes=262144, SendBufferSizeInBytes=N/A]]");
    // A socket that is bound but not connected has nowhere to send to.
    EXPECT_EQ(reader.WriteByte(7), 0u);
}

// The environment belongs to the whole process and would reach later tests, so both variables are
// unset at the end. They have to be set before a reader is constructed, because the constructor
// applies them.
TEST_F(SocketBufferReaderWriterTest, KernelBufferSizesGoThroughTheEnvironmentOverrides) {
    ::setenv(UdpSocketOptionsOverrides::kReceiveBufferOverrideVariable, "131072", 1);
    ::setenv(UdpSocketOptionsOverrides::kSendBufferOverrideVariable, "65536", 1);
    UdpSocketOptions options;
    options.ReceiveBufferSizeInBytes = 262144;
    {
        // In place before the reader is constructed, since the override messages are logged during
        // construction.
        tavrin::test::CapturingLogSink log;
        SocketBufferReaderWriter reader(logger_, bufferFactory_,
                                        std::make_unique<Poco::Net::SocketAddress>("127.0.0.1", 0), options,
                                        std::nullopt, std::nullopt);
        EXPECT_TRUE(log.Contains("Overriding UDP receive buffer size in bytes default [262144] with [131072]"));
        // The options give no send size, so the default named here is 32768, while the receive
        // line above names the 262144 set in the options.
        EXPECT_TRUE(log.Contains("Overriding UDP send buffer size in bytes default [32768] with [65536]"));
        SendTo(reader, "still reads");
        memory::Buffer2 block;
        EXPECT_EQ(reader.TryReadVariableLengthBlock(0, 1500, &block), 11);
    }
    // An override that is not a number is refused and the given size kept; the reader still opens.
    ::setenv(UdpSocketOptionsOverrides::kReceiveBufferOverrideVariable, "lots", 1);
    {
        tavrin::test::CapturingLogSink log;
        SocketBufferReaderWriter reader(logger_, bufferFactory_,
                                        std::make_unique<Poco::Net::SocketAddress>("127.0.0.1", 0), options,
                                        std::nullopt, std::nullopt);
        EXPECT_TRUE(log.Contains("Unable to convert string [lots]"));
        // A port other than 0 shows that the socket was bound in spite of the refused override.
        EXPECT_NE(reader.GetLocalAddress().port(), 0);
    }
    ::unsetenv(UdpSocketOptionsOverrides::kReceiveBufferOverrideVariable);
    ::unsetenv(UdpSocketOptionsOverrides::kSendBufferOverrideVariable);
}

TEST_F(SocketBufferReaderWriterTest, FactoryRefusesWhatItCannotOpen) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    // Pairs a URL with the message it has to cause, so that a URL refused for some other reason
    // still fails the test.
    struct Case {
        const char* url;
        const char* logged;
    };
    // UDP URLs take a numeric address only, so localhost is refused. The port may be left out, as
    // other tests do, but a port that is given has to be valid: abc, 99999 (above 65535) and 0 all
    // fail in the parsing of the URL.
    const Case cases[] = {
        {"tcp://127.0.0.1", "URL [tcp://127.0.0.1] should name the server's host and port"},
        {"rtp://127.0.0.1:5000", "Failed to parse the scheme from URL [rtp://127.0.0.1:5000]"},
        {"127.0.0.1:5000", "URL [127.0.0.1:5000] should contain the scheme"},
        {"", "URL [] should contain the scheme"},
        {"udp://localhost:5000", "Failed to parse the IP address [localhost] from URL [udp://localhost:5000]"},
        {"udp://127.0.0.1:abc", "Failed to parse URL with an error message ["},
        {"udp://127.0.0.1:99999", "Failed to parse URL with an error message ["},
        {"udp://127.0.0.1:0", "Failed to parse URL with an error message ["},
        {"udp://", "Failed to parse the IP address [] from URL [udp://]"},
    };
    for (const auto& c : cases) {
        for (const bool flag : {false, true}) {
            // A new sink for each attempt, so that a message from an earlier one cannot satisfy
            // the check.
            tavrin::test::CapturingLogSink log;
            EXPECT_FALSE(factory_.TryCreateReaderWriter(c.url, flag).has_value()) << c.url;
            EXPECT_TRUE(log.Contains(c.logged)) << c.url;
        }
    }
}

// Opening an IPv6 socket can succeed on a host that has no ::1, so binding to it is tried as well.
// The error_code overloads report a failure without throwing, and the probe is closed on return.
bool HasIpV6Loopback() {
    boost::asio::io_context io;
    udp::socket probe(io);
    boost::system::error_code error;
    probe.open(udp::v6(), error);
    if (!error) {
        probe.bind(udp::endpoint(boost::asio::ip::address_v6::loopback(), 0), error);
    }
    return !error;
}

TEST_F(SocketBufferReaderWriterTest, FactoryOpensUnicastUrlsInAnyLetterCase) {
    // Covers the scheme in capitals and the wildcard address, which listens on all IPv4
    // interfaces.
    std::vector<std::string> urls = {"udp://127.0.0.1", "UDP://127.0.0.1", "udp://0.0.0.0"};
    if (HasIpV6Loopback()) {  // a host or container with IPv6 turned off has no ::1
        urls.push_back("udp://[::1]");
    }
    for (const std::string& url : urls) {
        for (const bool flag : {false, true}) {
            const auto created = factory_.TryCreateReaderWriter(url, flag);
            ASSERT_TRUE(created.has_value()) << url;
            const auto reader = std::dynamic_pointer_cast<SocketBufferReaderWriter>(*created);
            ASSERT_NE(reader, nullptr);
            EXPECT_NE(reader->GetLocalAddress().port(), 0) << url;
            EXPECT_EQ(reader->GetReceiveBufferSize(), 1500u);
        }
    }
}

TEST_F(SocketBufferReaderWriterTest, AddressOfNoLocalInterfaceThrows) {
    try {
        // The address is from a block reserved for documentation, so no interface here should have
        // it and the bind fails. A URL that is well formed but cannot be bound throws, whereas a
        // malformed one gives an empty result.
        factory_.TryCreateReaderWriter("udp://203.0.113.7", false);
        FAIL() << "expected TavrinException";
    } catch (const system::TavrinException& exception) {
        EXPECT_NE(std::string(exception.what()).find("Failed to initialize socket. Error message: ["),
                  std::string::npos)
            << exception.what();
    }
}

// Multicast on loopback needs an up, non-loopback interface with an IPv4 address to join on.
TEST_F(SocketBufferReaderWriterTest, MulticastGroupReceivesDatagramsSentToIt) {
    const Poco::Net::IPAddress group("239.255.77.31");
    // Asked with the same group that the reader is opened for; the MTU check and the sender below
    // rely on the reader having joined on this interface.
    const auto joinOn = MulticastInterfaceSelector::TryFindFirstEligibleInterface(group);
    if (!joinOn) {
        TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("no multicast-eligible interface here");
    }
    const auto reader = Open("udp://239.255.77.31");
    ASSERT_NE(reader, nullptr);
    // For a group the block size follows the MTU of the interface and is not the fixed 1500 of the
    // unicast readers.
    EXPECT_EQ(reader->GetReceiveBufferSize(), static_cast<uint64_t>(joinOn->mtu()));

    const auto interfaceAddress =
        boost::asio::ip::make_address_v4(joinOn->firstAddress(Poco::Net::IPAddress::IPv4).toString());
    // Without this the system would choose the outgoing interface by its routes, and the datagram
    // could miss the one the reader joined on.
    sender_.set_option(boost::asio::ip::multicast::outbound_interface(interfaceAddress));
    // Needed because the receiver is on the sending host: loopback delivers a copy to local
    // members of the group.
    sender_.set_option(boost::asio::ip::multicast::enable_loopback(true));
    const udp::endpoint destination(boost::asio::ip::make_address("239.255.77.31"), reader->GetLocalAddress().port());
    sender_.send_to(boost::asio::buffer(std::string("to the group")), destination);

    memory::Buffer2 block;
    EXPECT_EQ(reader->TryReadVariableLengthBlock(0, 1500, &block), 12);
    EXPECT_EQ(TextOf(block), "to the group");
}

}  // namespace
}  // namespace network
}  // namespace tavrin
