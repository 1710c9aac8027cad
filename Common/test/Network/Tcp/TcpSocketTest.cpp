/*
 * Exercises one connected TcpSocket against a plain Boost.Asio peer held by the test: reading,
 * writing, closing, the idle time-out, error events and the rules for listeners. Connect() gives
 * both ends, and a recorder registered before reading starts collects data, errors and closed
 * events. The socket works asynchronously, so tests wait for a count or a promise before they
 * check. To show that nothing further happens, they post a task behind the earlier work and wait
 * for it. Idle time passes only when a test advances timers_.
 */
#include "TcpTestSupport.h"

#include "Common/System/TavrinDebugAssert.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Network/TcpSocket.h"

#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <atomic>
#include <future>
#include <sstream>

namespace tavrin {
namespace network {
namespace test {
namespace {

using std::chrono::seconds;

std::string TcpSocketPrinted(const system::IPrintable& printable) {
    std::ostringstream stream;
    printable.Print(&stream);
    return stream.str();
}

// Blocks until exactly size bytes have come, however the stream was cut up, and throws if the
// connection ends before that.
std::string ReadExactly(tcp::socket& peer, size_t size) {
    std::string data(size, '\0');
    boost::asio::read(peer, boost::asio::buffer(data));
    return data;
}

class TcpSocketTest : public TcpFixture {};

TEST_F(TcpSocketTest, StreamDataArrivesInOrderInReadsOfAtMost8KiB) {
    auto [socket, peer] = Connect();
    SocketRecorder recorder;
    recorder.Register(socket);
    socket->StartReading();

    // With 8 KiB reads this is 24699 bytes: at least four reads, and no whole number of full ones.
    std::string sent(3 * TcpSocket::kReadSizeInBytes + 123, '\0');
    for (size_t i = 0; i < sent.size(); ++i) {
        // The i / 251 term keeps the pattern from repeating every 256 bytes, so lost or swapped
        // blocks show. Byte 0 is 0, while byte 8192, the first of a second full read, is 32.
        sent[i] = static_cast<char>(i * 7 + i / 251);
    }
    boost::asio::write(*peer, boost::asio::buffer(sent));

    ASSERT_TRUE(recorder.WaitForReceived(sent.size()));
    EXPECT_EQ(recorder.Received(), sent);
    for (const size_t size : recorder.ReadSizes()) {
        EXPECT_GT(size, 0u);
        EXPECT_LE(size, TcpSocket::kReadSizeInBytes);
    }
    EXPECT_EQ(recorder.LastReader(), socket);
    const auto pair = recorder.LastPair();
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->GetRemoteEndpoint()->GetPort().GetValue(), acceptor_.local_endpoint().port());
    // What the peer calls its remote end is this socket's local end. The socket id below is built
    // from that same local port.
    EXPECT_EQ(pair->GetLocalEndpoint()->GetPort().GetValue(), peer->remote_endpoint().port());
    EXPECT_EQ(socket->GetSocketId(), SocketId(ProtocolType::kTcp, Port(peer->remote_endpoint().port())));
    EXPECT_TRUE(recorder.Errors().empty());
}

TEST_F(TcpSocketTest, WriteHandsTheDataBackAndThePeerReadsIt) {
    auto [socket, peer] = Connect();
    std::promise<std::tuple<int, uint64_t, std::string, uint16_t>> written;
    // On a connected stream the address and port do not steer the data, which goes to the peer
    // regardless. They are only handed back to the handler, as the unusual port 4242 shows.
    auto destination = std::make_shared<IpAddress>(boost::asio::ip::make_address("127.0.0.1"));
    socket->WriteData(
        std::nullopt, destination, Port(4242), BufferOf(*bufferFactory_, "hello, peer"),
        [&](int code, const std::string&, uint64_t bytes, const std::shared_ptr<const ISocketReaderWriter>&,
            const std::shared_ptr<IpAddress>& address, Port port, memory::Buffer2&& data) {
            EXPECT_EQ(address, destination);
            // The buffer comes back to the caller through the handler. Its total size is read from
            // the first fragment, which relies on the data lying in one piece.
            written.set_value(
                {code, bytes,
                 std::string(reinterpret_cast<const char*>(data.GetFragment(0).GetBytes()), data.GetTotalSize()),
                 port.GetValue()});
        });
    EXPECT_EQ(ReadExactly(*peer, 11), "hello, peer");
    auto future = written.get_future();
    ASSERT_EQ(future.wait_for(seconds(10)), std::future_status::ready);
    EXPECT_EQ(future.get(), std::make_tuple(0, uint64_t{11}, std::string("hello, peer"), uint16_t{4242}));

    std::vector<memory::Buffer2> buffers;
    buffers.push_back(BufferOf(*bufferFactory_, "one "));
    // The empty buffer adds nothing to the stream, so the peer reads 4 + 0 + 3 = 7 bytes, but it
    // still counts among the three handed back.
    buffers.push_back(BufferOf(*bufferFactory_, ""));
    buffers.push_back(BufferOf(*bufferFactory_, "two"));
    std::promise<size_t> handedBack;
    socket->WriteMultipleData(
        destination, Port(1), std::move(buffers),
        [&](int, const std::string&, uint64_t, const std::shared_ptr<ISocket>&, const std::shared_ptr<IpAddress>&, Port,
            std::vector<memory::Buffer2>&& back) { handedBack.set_value(back.size()); });
    EXPECT_EQ(ReadExactly(*peer, 7), "one two");
    auto handedBackFuture = handedBack.get_future();
    ASSERT_EQ(handedBackFuture.wait_for(seconds(10)), std::future_status::ready);
    EXPECT_EQ(handedBackFuture.get(), 3u);
}

// Large writes from several threads at once: each leaves whole, never interleaved with another.
TEST_F(TcpSocketTest, ConcurrentWritesNeverInterleave) {
    auto [socket, peer] = Connect();
    constexpr int kWriters = 4;
    constexpr int kWritesEach = 8;
    constexpr size_t kBlockSize = 256 * 1024;
    std::atomic<int> completed{0};
    std::vector<std::thread> writers;
    for (int writer = 0; writer < kWriters; ++writer) {
        writers.emplace_back([&, writer] {
            for (int i = 0; i < kWritesEach; ++i) {
                // Gives each of the 32 blocks its own value, from 97 ('a') up to 128. Where char
                // is signed the last one becomes -128, which still differs from the rest.
                const char mark = static_cast<char>('a' + writer * kWritesEach + i);
                socket->WriteData(std::nullopt, nullptr, Port(0),
                                  BufferOf(*bufferFactory_, std::string(kBlockSize, mark)), [&](int code, auto&&...) {
                                      EXPECT_EQ(code, 0);
                                      ++completed;
                                  });
            }
        });
    }
    // The order of blocks between threads is open, so only their unity is checked. As the writes
    // are equally long, each read starts on a block boundary as long as none was split.
    for (int block = 0; block < kWriters * kWritesEach; ++block) {
        const std::string data = ReadExactly(*peer, kBlockSize);
        EXPECT_EQ(data.find_first_not_of(data[0]), std::string::npos) << "block " << block << " is mixed";
    }
    for (auto& writer : writers) {
        writer.join();
    }
    // The peer can have the last block before its handler has run. This wait also keeps the
    // captured counter alive until the handlers are done.
    EXPECT_TRUE(WaitUntil([&] { return completed.load() == kWriters * kWritesEach; }));
}

TEST_F(TcpSocketTest, PeerClosingClosesTheSocketOnceWithoutError) {
    auto [socket, peer] = Connect();
    SocketRecorder recorder;
    recorder.Register(socket);
    socket->StartReading();
    peer->close();

    ASSERT_TRUE(WaitUntil([&] { return recorder.ClosedCount() == 1; }));
    EXPECT_FALSE(socket->IsOpen());
    // The end of the stream has already closed the socket, so these calls find nothing to do and
    // must not raise a second closed event.
    socket->Close();
    socket->Close();
    // A close on the strand after the others shows they have run.
    std::promise<void> drained;
    socket->Post([&] { drained.set_value(); }, "test");
    drained.get_future().wait();
    EXPECT_EQ(recorder.ClosedCount(), 1);
    EXPECT_TRUE(recorder.Errors().empty());
    // Searching backwards from position 0 tests for a prefix. The endpoint is still printed
    // although the connection is gone.
    EXPECT_EQ(TcpSocketPrinted(*socket).rfind("TcpSocket[Closed: RemoteEndpoint=", 0), 0u) << TcpSocketPrinted(*socket);
}

TEST_F(TcpSocketTest, PrintNamesBothEndsAndOpenAfterCloseStaysClosed) {
    auto [socket, peer] = Connect();
    const std::string expected = "TcpSocket[RemoteEndpoint=" + Endpoint(acceptor_.local_endpoint()).GetName() +
                                 ", LocalEndpoint=" + Endpoint(peer->remote_endpoint()).GetName() + "]";
    EXPECT_EQ(TcpSocketPrinted(*socket), expected);
    EXPECT_TRUE(socket->IsOpen());

    SocketRecorder recorder;
    recorder.Register(socket);
    // Opening a socket that is already open changes nothing; the close after it still works and is
    // reported once.
    socket->Open();
    socket->Close();
    ASSERT_TRUE(WaitUntil([&] { return recorder.ClosedCount() == 1; }));
    // A closed socket cannot be opened again, so the close that follows has nothing to report.
    socket->Open();
    socket->Close();
    std::promise<void> drained;
    // Runs behind the work queued before it, so the count checked afterwards includes whatever the
    // second open and close may have caused.
    socket->Post([&] { drained.set_value(); }, "test");
    drained.get_future().wait();
    EXPECT_FALSE(socket->IsOpen());
    EXPECT_EQ(recorder.ClosedCount(), 1);
    // The peer sees the connection end.
    boost::system::error_code error;
    char byte;
    peer->read_some(boost::asio::buffer(&byte, 1), error);
    EXPECT_EQ(error, boost::asio::error::eof);
}

TEST_F(TcpSocketTest, IdleConnectionClosesAfter150SecondsWithoutARead) {
    auto [socket, peer] = Connect();
    SocketRecorder recorder;
    recorder.Register(socket);
    socket->StartReading();
    // Starting twice must not set up a second loop: the list of created timers below holds a
    // single entry.
    socket->StartReading();
    ASSERT_EQ(timers_->GetCreatedTimers(), (std::vector<std::pair<std::chrono::microseconds, std::string>>{
                                               {std::chrono::seconds(150), "TcpSocket::StartReadTimeoutTimer"}}));

    timers_->AdvanceBy(seconds(149));
    boost::asio::write(*peer, boost::asio::buffer(std::string("ping")));
    // The read has to be handled before more time passes. Without re-arming, the connection would
    // end 1 s into the next step, at 150 s in total.
    ASSERT_TRUE(recorder.WaitForReceived(4));
    // The read re-armed the time-out: 149 more seconds keep the connection.
    timers_->AdvanceBy(seconds(149));
    EXPECT_TRUE(socket->IsOpen());
    EXPECT_EQ(recorder.ClosedCount(), 0);

    // 149 + 1 s since the last read reaches the limit exactly.
    timers_->AdvanceBy(seconds(1));
    ASSERT_TRUE(WaitUntil([&] { return recorder.ClosedCount() == 1; }));
    EXPECT_FALSE(socket->IsOpen());
    EXPECT_TRUE(recorder.Errors().empty());
}

TEST_F(TcpSocketTest, StopReadingReportsWhetherItStoppedALoop) {
    auto [socket, peer] = Connect();
    SocketRecorder recorder;
    recorder.Register(socket);

    std::optional<bool> neverRead;
    // With no loop running the handler gets false before StopReading returns, which is why the
    // value can be checked on the next line.
    socket->StopReading([&](bool stopped, const std::shared_ptr<ISocket>&) { neverRead = stopped; });
    EXPECT_EQ(neverRead, false);

    socket->StartReading();
    std::promise<bool> stopped;
    // With a loop running the answer may come later from another thread, so it is passed through a
    // promise.
    socket->StopReading([&](bool result, const std::shared_ptr<ISocket>& from) {
        EXPECT_EQ(from, socket);
        stopped.set_value(result);
    });
    auto future = stopped.get_future();
    ASSERT_EQ(future.wait_for(seconds(10)), std::future_status::ready);
    EXPECT_TRUE(future.get());

    // Stopped: data waits in the kernel and the stopped time-out closes nothing.
    boost::asio::write(*peer, boost::asio::buffer(std::string("later")));
    timers_->AdvanceBy(seconds(300));
    EXPECT_TRUE(socket->IsOpen());
    EXPECT_TRUE(recorder.Received().empty());
    EXPECT_TRUE(recorder.Errors().empty());

    // Reading can be resumed after a stop, and it begins with the five bytes that were sent in
    // between.
    socket->StartReading();
    ASSERT_TRUE(recorder.WaitForReceived(5));
    EXPECT_EQ(recorder.Received(), "later");
}

TEST_F(TcpSocketTest, ResetByPeerIsAnErrorEventAndTheSocketStaysOpen) {
    tavrin::test::CapturingLogSink log;
    auto [socket, peer] = Connect();
    SocketRecorder recorder;
    recorder.Register(socket);
    socket->StartReading();
    // Lingering for zero seconds makes the close send a reset instead of the normal end of stream,
    // so the socket's read fails with ECONNRESET.
    peer->set_option(boost::asio::socket_base::linger(true, 0));
    peer->close();

    ASSERT_TRUE(WaitUntil([&] { return !recorder.Errors().empty(); }));
    EXPECT_EQ(recorder.Errors().front().first, ECONNRESET);
    EXPECT_TRUE(log.Contains("A warning occurred on socket [Socket [TcpSocket[RemoteEndpoint="));
    EXPECT_TRUE(log.Contains("while attempting to [Read]"));
    // An end of stream closes the socket, but a read error is only reported and leaves it open.
    EXPECT_TRUE(socket->IsOpen());
    EXPECT_EQ(recorder.ClosedCount(), 0);
}

TEST_F(TcpSocketTest, WriteWithASourceAddressIsRefused) {
    auto [socket, peer] = Connect();
    bool called = false;
    auto source = std::make_shared<IpAddress>(boost::asio::ip::make_address("127.0.0.1"));
    EXPECT_THROW(
        socket->WriteData(source, nullptr, Port(0), BufferOf(*bufferFactory_, "x"), [&](auto&&...) { called = true; }),
        system::TavrinException);
    // An optional that holds a null pointer counts as a given source address and is refused as
    // well; only nullopt is accepted. The refusal is the exception alone, so the handler is not
    // called.
    EXPECT_THROW(socket->WriteData(std::shared_ptr<IpAddress>(), nullptr, Port(0), BufferOf(*bufferFactory_, "x"),
                                   [&](auto&&...) { called = true; }),
                 system::TavrinException);
    EXPECT_FALSE(called);
}

// A new error value goes through the log-only check; the same value again is a throttled warning.
TEST_F(TcpSocketTest, WriteAfterCloseIsAnErrorEventAndAnswersItsHandlerWithTheError) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    // This switch is shared by the whole process. It is turned off so that the repeated error is
    // logged too, and its old value is put back at the end.
    const bool throttled = system::TavrinDebugAssert::throttleLogging.exchange(false);
    tavrin::test::CapturingLogSink log;
    auto [socket, peer] = Connect();
    SocketRecorder recorder;
    recorder.Register(socket);
    socket->Close();
    std::atomic<int> answered{0};
    // Counted apart from the answers, so that a handler called with a different code is told from
    // one not called at all.
    std::atomic<int> answeredWithBadDescriptor{0};
    // Both writes fail with EBADF. The first, of 4 bytes, is the new value and the second the
    // repeated one.
    for (const char* text : {"late", "later"}) {
        socket->WriteData(std::nullopt, nullptr, Port(0), BufferOf(*bufferFactory_, text), [&](int code, auto&&...) {
            ++answered;
            if (code == EBADF) {
                ++answeredWithBadDescriptor;
            }
        });
    }
    ASSERT_TRUE(WaitUntil([&] { return recorder.Errors().size() == 2; }));
    EXPECT_EQ(recorder.Errors().front().first, EBADF);
    EXPECT_EQ(recorder.Errors().back().first, EBADF);
    // The errors may be recorded before the handlers have answered. Waiting behind them makes the
    // exact count of two meaningful.
    std::promise<void> drained;
    socket->Post([&] { drained.set_value(); }, "test");
    drained.get_future().wait();
    // Each write is answered once, with the error.
    EXPECT_EQ(2, answered.load());
    EXPECT_EQ(2, answeredWithBadDescriptor.load());
    EXPECT_TRUE(log.Contains("An error occurred on Socket [TcpSocket[Closed: RemoteEndpoint="));
    EXPECT_TRUE(log.Contains("] while attempting to [Send [4] bytes]. The error message was ["));
    // The repeated value is logged with a different opening from the first, so the two checks tell
    // the two log paths apart.
    EXPECT_TRUE(log.Contains("A error occurred on Socket [TcpSocket[Closed: "));
    system::TavrinDebugAssert::throttleLogging = throttled;
}

TEST_F(TcpSocketTest, ThrowingListenersDoNotStopTheReadLoop) {
    auto [socket, peer] = Connect();
    std::atomic<int> reads{0};
    // The return type is spelled out because the body only throws and would otherwise be deduced
    // as void. The returned registration is kept in a variable so that the listener stays
    // registered.
    auto registration = socket->RegisterReadEventHandler([&](auto&&...) -> bool {
        ++reads;
        throw std::runtime_error("listener failure");
    });
    socket->StartReading();
    boost::asio::write(*peer, boost::asio::buffer(std::string("one")));
    ASSERT_TRUE(WaitUntil([&] { return reads.load() == 1; }));
    // Sent only after the first read has been counted; otherwise both texts could arrive in one
    // read and the count would stay at 1.
    boost::asio::write(*peer, boost::asio::buffer(std::string("two")));
    ASSERT_TRUE(WaitUntil([&] { return reads.load() == 2; }));
}

TEST_F(TcpSocketTest, ASecondReadListenerIsRefusedAndTheFirstKeepsReceiving) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    auto [socket, peer] = Connect();
    SocketRecorder first;
    first.Register(socket);
    std::atomic<int> secondReads{0};
    // The refusal comes as a debug assertion and not as an exception, so the test goes on and
    // shows that this listener gets nothing.
    auto second = socket->RegisterReadEventHandler([&](auto&&...) {
        ++secondReads;
        return true;
    });
    socket->StartReading();
    boost::asio::write(*peer, boost::asio::buffer(std::string("data")));
    ASSERT_TRUE(first.WaitForReceived(4));
    EXPECT_EQ(secondReads.load(), 0);

    // Once the first registration ends, a new listener may take its place.
    first.Clear();
    std::atomic<int> thirdReads{0};
    auto third = socket->RegisterReadEventHandler([&](auto&&...) {
        ++thirdReads;
        return true;
    });
    // Reading was not started again: the running loop simply passes the next data to the new
    // listener.
    boost::asio::write(*peer, boost::asio::buffer(std::string("more")));
    EXPECT_TRUE(WaitUntil([&] { return thirdReads.load() == 1; }));
}

TEST_F(TcpSocketTest, CanSendOnlyToTheLocalFamily) {
    auto [socket, peer] = Connect();
    // The connection is IPv4 and only the address family counts, so an IPv4 address other than the
    // peer's is accepted. IPv6 and a null address are answered with false.
    EXPECT_TRUE(socket->CanSendToAddress(std::make_shared<IpAddress>(boost::asio::ip::make_address("192.0.2.1"))));
    EXPECT_FALSE(socket->CanSendToAddress(std::make_shared<IpAddress>(boost::asio::ip::make_address("2001:db8::1"))));
    EXPECT_FALSE(socket->CanSendToAddress(nullptr));
    EXPECT_TRUE(socket->IsThreadSafe());
    EXPECT_EQ(socket->GetIoService(), ioService_);
}

}  // namespace
}  // namespace test
}  // namespace network
}  // namespace tavrin
