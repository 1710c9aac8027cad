/*
 * Checks the TCP reader against a loopback server that lives in the fixture. A test builds a URL
 * from the acceptor's port, has the factory connect to it and accepts that connection; after that
 * the server's socket writes and the reader reads. Connecting and accepting run one after the
 * other on the same thread, which works because the system completes the handshake for a listening
 * socket before accept is called. The tests cover the order of the stream, writing back, the
 * server's close, interrupts, and servers or URLs that give no reader.
 */
#include "Common/Network/SocketBufferReaderWriterFactory.h"
#include "Network/TcpSocketBufferReaderWriter.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Common/System/TavrinDebugAssert.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"

#include <gtest/gtest.h>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <chrono>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace tavrin {
namespace network {
namespace {

using boost::asio::ip::tcp;

std::string TcpReaderTextOf(const memory::Buffer2& buffer) {
    std::string text;
    for (size_t index = 0; index < buffer.GetNumberOfFragments(); ++index) {
        const auto& fragment = buffer.GetFragment(index);
        text.append(reinterpret_cast<const char*>(fragment.GetBytes()), fragment.size);
    }
    return text;
}

// A loopback server that the factory's readers connect to.
class TcpSocketBufferReaderWriterTest : public ::testing::Test {
protected:
    // Keeps the earlier value of this static flag for TearDown, so that the change does not reach
    // other tests.
    void SetUp() override { throttled_ = system::TavrinDebugAssert::throttleLogging.exchange(false); }
    void TearDown() override { system::TavrinDebugAssert::throttleLogging = throttled_; }

    // Needs the acceptor to be open: local_endpoint throws on a closed one.
    std::string Url(const std::string& host = "127.0.0.1") const {
        return "tcp://" + host + ":" + std::to_string(acceptor_.local_endpoint().port());
    }

    // Connects through the factory and accepts the connection.
    std::shared_ptr<TcpSocketBufferReaderWriter> Connect(const std::string& url, tcp::socket* accepted) {
        auto created = factory_.TryCreateReaderWriter(url, false);
        EXPECT_TRUE(created.has_value()) << url;
        if (!created) {
            return nullptr;
        }
        // Blocks until a connection is there, so it is reached only after the factory has reported
        // success.
        acceptor_.accept(*accepted);
        auto reader = std::dynamic_pointer_cast<TcpSocketBufferReaderWriter>(*created);
        EXPECT_NE(reader, nullptr);
        return reader;
    }

    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("SocketBuffer", boost::none, false);
    std::shared_ptr<const memory::BufferFactory> bufferFactory_ = std::make_shared<const memory::BufferFactory>();
    SocketBufferReaderWriterFactory factory_{logger_, bufferFactory_, UdpSocketOptions()};
    boost::asio::io_context io_;
    // Port 0 has the system pick a free port. This constructor also binds and listens, so clients
    // can connect as soon as the fixture exists.
    tcp::acceptor acceptor_{io_, tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0)};
    bool throttled_ = true;
};

// A block is what has arrived, up to the length asked for; what is left over comes with the next block;
// the server's close reads as 0, which ends a file-reading provider's input.
TEST_F(TcpSocketBufferReaderWriterTest, BlocksAreTheStreamInOrderUntilTheServerCloses) {
    for (const std::string host : {"127.0.0.1", "localhost"}) {
        tcp::socket server(io_);
        const auto reader = Connect(Url(host), &server);
        ASSERT_NE(reader, nullptr) << host;
        // 4000 bytes against a first read of at most 1500 means that at least one more read is
        // needed.
        std::string sent(4000, '\0');
        for (size_t i = 0; i < sent.size(); ++i) {
            sent[i] = static_cast<char>('A' + i % 23);
        }
        boost::asio::write(server, boost::asio::buffer(sent));

        std::string received;
        memory::Buffer2 block;
        // The position, 12345, is ignored. TCP keeps no message boundaries, so the first read may
        // return fewer than 1500 bytes, and the checks below accept any count from 1 to 1500.
        const int64_t first = reader->TryReadVariableLengthBlock(12345, 1500, &block);
        ASSERT_GT(first, 0) << host;
        EXPECT_LE(first, 1500) << host;
        EXPECT_EQ(block.GetTotalSize(), static_cast<size_t>(first));
        received += TcpReaderTextOf(block);
        std::shared_ptr<const memory::IBuffer> shared;
        while (received.size() < sent.size()) {
            const int64_t count = reader->TryReadDefaultLengthBlock(0, &shared);
            // Also ends the loop: on a count of 0 or -1 the received text would stop growing and
            // the loop would never finish.
            ASSERT_GT(count, 0) << host;
            ASSERT_EQ(shared->GetSize(), static_cast<size_t>(count));
            for (size_t i = 0; i < shared->GetSize(); ++i) {
                received.push_back(static_cast<char>(shared->GetUInt8(i)));
            }
        }
        EXPECT_EQ(received, sent) << host;

        // The reader writes back to the server.
        const std::string reply = "reply";
        // The single byte and the buffer go out on one stream in call order, so the server sees 1
        // + 5 bytes as ">reply".
        EXPECT_EQ(reader->WriteByte('>'), 1u);
        auto replyBuffer = bufferFactory_->CreateBuffer(reply.size(), reply.size());
        replyBuffer->CopyDataToBuffer(0, reply.data(), reply.size());
        EXPECT_EQ(reader->Write(std::shared_ptr<const memory::IBuffer>(replyBuffer)), reply.size());
        std::string echoed(reply.size() + 1, '\0');
        // Returns only when all 6 bytes are in, so it does not matter whether the two writes
        // arrive together.
        boost::asio::read(server, boost::asio::buffer(&echoed[0], echoed.size()));
        EXPECT_EQ(echoed, ">" + reply);

        // All 4000 bytes have been read by now, so the 0 that follows stands for the close.
        server.close();
        EXPECT_EQ(reader->TryReadVariableLengthBlock(0, 1500, &block), 0) << host;
        // The block still holds the bytes of the very first read, the last one that filled it,
        // while the shared form is replaced by an empty buffer.
        EXPECT_EQ(TcpReaderTextOf(block).size(), static_cast<size_t>(first)) << "an empty read leaves the block";
        EXPECT_EQ(reader->TryReadVariableLengthBlock(0, 1500, &shared), 0) << host;
        EXPECT_EQ(shared->GetSize(), 0u);
        EXPECT_FALSE(reader->TryGetTotalSize().has_value());
        EXPECT_EQ(reader->GetCurrentPosition(), 0u);
    }
}

// A read waits for the server; an interrupt from another thread ends it at once, and every later read
// fails at once even with bytes waiting.
TEST_F(TcpSocketBufferReaderWriterTest, InterruptEndsAWaitingReadAndEveryLaterOne) {
    tcp::socket server(io_);
    const auto reader = Connect(Url(), &server);
    ASSERT_NE(reader, nullptr);
    std::promise<int64_t> result;
    auto done = result.get_future();
    std::thread waiting([&] {
        memory::Buffer2 block;
        result.set_value(reader->TryReadVariableLengthBlock(0, 1500, &block));
    });
    // A time-out is the wanted result here: the server has sent nothing, so the read has to be
    // still waiting.
    EXPECT_EQ(done.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    const auto interrupted = std::chrono::steady_clock::now();
    reader->Interrupt();
    ASSERT_EQ(done.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_LT(std::chrono::steady_clock::now() - interrupted, std::chrono::seconds(1));
    waiting.join();
    EXPECT_EQ(done.get(), -1);

    boost::asio::write(server, boost::asio::buffer(std::string("late")));
    uint8_t byte = 0;
    EXPECT_FALSE(reader->TryReadByte(0, &byte));
    // Closing is allowed after an interrupt and more than once, and reads go on returning -1.
    reader->Close();
    reader->Close();
    memory::Buffer2 block;
    EXPECT_EQ(reader->TryReadVariableLengthBlock(0, 1500, &block), -1);
}

// A server that is not there is the remote side's state: logged at error, no reader, no assertion. A URL
// without a port is a configuration fault.
TEST_F(TcpSocketBufferReaderWriterTest, FactoryReportsWhatItCannotConnectTo) {
    // Taken while the acceptor is still open; closing it then leaves a port on which nothing of
    // this test listens.
    const std::string refused = Url();
    acceptor_.close();
    {
        tavrin::test::CapturingLogSink log;
        EXPECT_FALSE(factory_.TryCreateReaderWriter(refused, false).has_value());
        // Compared only up to the colon, because the port differs from run to run.
        EXPECT_TRUE(log.Contains("Failed to connect to [127.0.0.1:"));
    }
    // Declared only now, so that the refused connection above runs without it.
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    // A missing port and a missing host are both refused with the same message.
    for (const std::string url : {"tcp://127.0.0.1", "tcp://:5000"}) {
        tavrin::test::CapturingLogSink log;
        EXPECT_FALSE(factory_.TryCreateReaderWriter(url, false).has_value()) << url;
        EXPECT_TRUE(log.Contains("URL [" + url + "] should name the server's host and port")) << url;
    }
}

}  // namespace
}  // namespace network
}  // namespace tavrin
