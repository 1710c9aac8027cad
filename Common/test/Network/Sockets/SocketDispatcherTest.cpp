/*
 * Drives SocketDispatcher, which puts a bounded queue and a thread between an inner socket and its
 * users in both directions: reads reach listeners on a "-read-consumer" thread, and queued writes
 * reach the inner socket on a "-send-consumer" thread. Apart from the first and last tests, the
 * inner socket is a FakeSocket, whose reads are injected and whose writes can be held back. The
 * overflow tests block the consuming thread first and then add more than the queue's 100 entries,
 * which makes the number of drops exact. Because work crosses threads, results are examined only
 * after a wait.
 */
#include "Network/SocketDispatcher.h"

#include "Common/System/TavrinException.h"
#include "Common/Threading/HandOverBurst.h"
#include "Network/ShortTimeSlice.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/HostCapability.h"
#include "CommonTest/WaitUntil.h"
#include "FakeSocket.h"
#include "SocketTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <future>
#include <sstream>
#include <thread>

namespace tavrin {
namespace network {
namespace {

using namespace std::chrono_literals;
using test::FakeSocket;
using test::MakeBuffer;
using test::PlainUdpPeer;
using test::ReadCollector;

std::string Printed(const system::IPrintable& printable) {
    std::ostringstream stream;
    printable.Print(&stream);
    return stream.str();
}

class SocketDispatcherTest : public ::testing::Test {
protected:
    std::shared_ptr<SocketDispatcher> Wrap(const std::shared_ptr<ISocket>& socket) {
        return SocketDispatcher::CreateSocketDispatcher(
            socket, env_.timeProvider, env_.services.producerConsumerThreadFactory, env_.services.eventHandlerFactory,
            env_.singleRegistrationEventHandlerFactory, logger_);
    }

    // Declared before the logger and used by Wrap; the test bodies' dispatchers are local
    // variables, so they are released before the environment goes.
    test::SocketTestEnvironment env_;
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("", boost::none, false);
};

TEST_F(SocketDispatcherTest, ReadsArriveOnTheReadThreadAndGatheredWritesLeaveAsOneDatagram) {
    auto udp = env_.CreateUdpSocket();
    // Taken before wrapping, because both the dispatcher's printed text and the names of its
    // threads are built from the inner socket's text.
    const std::string innerName = Printed(*udp);
    auto dispatcher = Wrap(udp);
    EXPECT_EQ("SocketDispatcher[" + innerName + "]", Printed(*dispatcher));
    EXPECT_EQ(udp->GetSocketId(), dispatcher->GetSocketId());

    ReadCollector reads;
    auto registration = dispatcher->RegisterReadEventHandler(reads.Listener());
    // The listener is registered first, so that no datagram arrives while nobody listens. This
    // real socket has to be told to read, while the fakes below have their reads injected by
    // TriggerRead.
    dispatcher->StartReading();
    PlainUdpPeer peer;
    ASSERT_TRUE(peer.SendTo(udp->GetLocalEndpoint()->GetPort().GetValue(), "ping"));
    ASSERT_TRUE(reads.WaitFor(1));
    const auto datagram = reads.Datagrams().front();
    EXPECT_EQ("ping", datagram.data);
    // The listener is given the dispatcher, not the inner socket, so that an answer written to it
    // takes the dispatcher's path as well.
    EXPECT_EQ(dispatcher, datagram.socket);
    EXPECT_EQ(innerName + "-read-consumer", datagram.threadName);
    EXPECT_EQ(peer.GetPort(), datagram.addressPair->GetRemoteEndpoint()->GetPort().GetValue());

    std::vector<memory::Buffer2> buffers;
    buffers.push_back(MakeBuffer(env_.bufferFactory, "a"));
    buffers.push_back(MakeBuffer(env_.bufferFactory, "bc"));
    buffers.push_back(MakeBuffer(env_.bufferFactory, "def"));
    std::promise<std::shared_ptr<ISocket>> completed;
    dispatcher->WriteMultipleData(test::Loopback(), Port(peer.GetPort()), std::move(buffers),
                                  [&completed](int, const std::string&, uint64_t, const std::shared_ptr<ISocket>& s,
                                               const std::shared_ptr<IpAddress>&, Port,
                                               std::vector<memory::Buffer2>&&) { completed.set_value(s); });
    EXPECT_EQ("abcdef", peer.Receive().value_or("<nothing>"));
    // The three buffers came as one datagram of 6 bytes. Had they been sent one by one, the first
    // receive would have given "a" and this one "bc".
    EXPECT_FALSE(peer.Receive(100ms).has_value());
    auto future = completed.get_future();
    ASSERT_EQ(std::future_status::ready, future.wait_for(10s));
    // The socket that performed the write reports itself.
    EXPECT_EQ(udp, future.get());
}

TEST_F(SocketDispatcherTest, WritesReachTheInnerSocketOnTheSendThreadInOrder) {
    auto fake = std::make_shared<FakeSocket>(env_);
    auto dispatcher = Wrap(fake);
    const auto source = std::make_optional(test::Loopback());
    // These writes have no handler, and the fake isn't set to take writes at once as in the next
    // test, so they still go through the send thread.
    for (int i = 0; i < 5; ++i) {
        dispatcher->WriteData(source, test::Loopback(), Port(7000), MakeBuffer(env_.bufferFactory, std::to_string(i)),
                              {});
    }
    // The writes are recorded on another thread, so the copy below is complete only after this
    // wait.
    ASSERT_TRUE(fake->WaitForWrites(5));
    const auto writes = fake->Writes();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(std::to_string(i), writes[i].data);
        EXPECT_EQ(Printed(*fake) + "-send-consumer", writes[i].threadName);
        EXPECT_EQ(7000, writes[i].port);
    }
    // The optional source address must survive the queue along with the data.
    EXPECT_EQ(source, fake->LastSource());
}

// A write that nobody waits for skips the send thread while nothing is queued ahead of it; one queued
// behind a held write keeps its place.
TEST_F(SocketDispatcherTest, AWriteNobodyWaitsForGoesOutOnTheWritersThreadUnlessWritesAreQueuedAhead) {
    auto fake = std::make_shared<FakeSocket>(env_);
    // This lets the fake accept a write directly on the calling thread, the condition for skipping
    // the send thread.
    fake->takesWritesAtOnce = true;
    auto dispatcher = Wrap(fake);
    const auto write = [&](const std::string& text, ISocketReaderWriter::WriteHandlerType handler) {
        dispatcher->WriteData(std::nullopt, test::Loopback(), Port(7000), MakeBuffer(env_.bufferFactory, text),
                              std::move(handler));
    };
    const auto awaited = [](int, const std::string&, uint64_t, const std::shared_ptr<const ISocketReaderWriter>&,
                            const std::shared_ptr<IpAddress>&, Port, memory::Buffer2&&) {};
    write("a", {});
    // The first write has to be through before writes are held, or it would be the one that gets
    // stuck.
    ASSERT_TRUE(fake->WaitForWrites(1));
    fake->HoldWrites();
    // The handler forces this write through the queue, so it is the send thread that gets held,
    // not the test's thread.
    write("b", awaited);
    // Only when the send thread is stuck inside "b" is it certain that "c" and "d" find a write
    // ahead of them. Going out directly, they would overtake it.
    ASSERT_TRUE(fake->WaitForHeldWriter());
    write("c", {});
    write("d", {});
    fake->ReleaseWrites();
    ASSERT_TRUE(fake->WaitForWrites(4));
    // The thread of this write isn't checked below, only its place: the send thread may still be
    // finishing "d" when it is issued, so either way out is possible.
    write("e", {});
    ASSERT_TRUE(fake->WaitForWrites(5));
    const auto writes = fake->Writes();
    const std::string sendThread = Printed(*fake) + "-send-consumer";
    EXPECT_EQ(test::CurrentThreadName(), writes[0].threadName);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(std::string(1, static_cast<char>('a' + i)), writes[i].data);
    }
    // Indexes 1 to 3 are "b", "c" and "d": the one with a handler and the two queued behind it.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(sendThread, writes[i].threadName) << writes[i].data;
    }
}

TEST_F(SocketDispatcherTest, AFullReadQueueDropsTheOldestReadsAndLogsTheDrop) {
    tavrin::test::CapturingLogSink logs;
    auto fake = std::make_shared<FakeSocket>(env_);
    auto dispatcher = Wrap(fake);
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::atomic<bool> blocked{false};
    ReadCollector reads;
    auto listener = reads.Listener();
    auto registration =
        dispatcher->RegisterReadEventHandler([&](const std::shared_ptr<ISocketReaderWriter>& s, memory::Buffer2&& data,
                                                 const std::shared_ptr<SenderReceiverSocketAddressPair>& pair) {
            // The exchange lets only the first read block; the later ones find the flag set and go
            // straight to the collector.
            if (!blocked.exchange(true)) {
                opened.wait();
            }
            return listener(s, std::move(data), pair);
        });
    fake->TriggerRead("r0");
    // The read thread must have taken "r0" out of the queue before more reads follow. Otherwise
    // "r0" would still occupy an entry and could be dropped itself.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return blocked.load(); }));
    // The first 100 of these fill the queue. Each of the next 50 pushes out the oldest entry, so
    // "r1" to "r50" are lost and "r51" to "r150" remain.
    for (int i = 1; i <= 150; ++i) {
        fake->TriggerRead("r" + std::to_string(i));
    }
    gate.set_value();
    // 101 is "r0", which was already with the listener, plus the 100 reads left in the queue.
    ASSERT_TRUE(reads.WaitFor(101));
    const auto datagrams = reads.Datagrams();
    ASSERT_EQ(101u, datagrams.size());
    EXPECT_EQ("r0", datagrams[0].data);
    for (int i = 1; i <= 100; ++i) {
        EXPECT_EQ("r" + std::to_string(50 + i), datagrams[i].data);
    }
    // The logged bytes 0x72 0x31 are the text "r1", the oldest entry when "r101" arrived. The log
    // line thus shows that the dropped packet is the old one and not the new one.
    EXPECT_TRUE(
        logs.Contains("we dropped a packet with error [Queue size [100] >= max size [100]] with [the first "
                      "[2] byte(s)[0x72 0x31]]"));
    EXPECT_TRUE(logs.Contains("On receiving data from AddressPair ["));
}

TEST_F(SocketDispatcherTest, AFullSendQueueDropsTheOldestWritesAndHandsThemBackWithNoBufferSpace) {
    tavrin::test::CapturingLogSink logs;
    auto fake = std::make_shared<FakeSocket>(env_);
    auto dispatcher = Wrap(fake);
    // Set before the first write, so that "w0" gets stuck in the fake and keeps the send thread
    // from emptying the queue.
    fake->HoldWrites();

    std::mutex mutex;
    std::vector<std::pair<int, std::string>> dropped;
    std::atomic<int> droppedCount{0};
    std::atomic<bool> onInnerThread{true};
    auto handlerFor = [&](const std::string&) -> ISocketReaderWriter::WriteHandlerType {
        return [&](int error, const std::string&, uint64_t bytes, const std::shared_ptr<const ISocketReaderWriter>& s,
                   const std::shared_ptr<IpAddress>&, Port, memory::Buffer2&& data) {
            EXPECT_EQ(0u, bytes);
            // A dropped write never reached the inner socket, so the dispatcher reports itself. A
            // write that was performed reports the inner socket, as the first test shows.
            EXPECT_EQ(dispatcher.get(), s.get());
            // Combined with the earlier value, so a single callback on a wrong thread stays
            // visible to the check at the end.
            onInnerThread = onInnerThread && fake->RunningInThisThread();
            std::lock_guard<std::mutex> lock(mutex);
            dropped.emplace_back(error, test::ToText(data));
            // Counted after the entry is stored, so whoever sees 50 also finds 50 entries in the
            // list.
            ++droppedCount;
        };
    };
    dispatcher->WriteData(std::nullopt, test::Loopback(), Port(7000), MakeBuffer(env_.bufferFactory, "w0"),
                          handlerFor("w0"));
    // From here "w0" is out of the queue and all 100 entries are free for the writes below.
    ASSERT_TRUE(fake->WaitForHeldWriter());
    // "w1" to "w100" fill the queue, and "w101" to "w150" push out "w1" to "w50", one for one.
    for (int i = 1; i <= 150; ++i) {
        const std::string text = "w" + std::to_string(i);
        dispatcher->WriteData(std::nullopt, test::Loopback(), Port(7000), MakeBuffer(env_.bufferFactory, text),
                              handlerFor(text));
    }
    // Waiting before the release shows that dropped writes are handed back while the send thread
    // is still stuck; their handlers don't depend on it.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return droppedCount.load() == 50; }));
    fake->ReleaseWrites();
    ASSERT_TRUE(fake->WaitForWrites(101));
    const auto writes = fake->Writes();
    EXPECT_EQ("w0", writes[0].data);
    for (int i = 1; i <= 100; ++i) {
        EXPECT_EQ("w" + std::to_string(50 + i), writes[i].data);
    }
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(50u, dropped.size());
    // Entry i is "w" followed by i + 1: the drops come back oldest first, from "w1" to "w50".
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(ENOBUFS, dropped[i].first);
        EXPECT_EQ("w" + std::to_string(i + 1), dropped[i].second);
    }
    EXPECT_TRUE(onInnerThread.load());
    EXPECT_TRUE(
        logs.Contains("On sending data to IpAddress [IpAddress[127.0.0.1]] and Port [7000], we dropped a "
                      "packet with error [Queue size [100] >= max size [100]]"));
}

TEST_F(SocketDispatcherTest, CloseStopsBothThreadsAndClosesTheInnerSocketFromTheSendThread) {
    auto fake = std::make_shared<FakeSocket>(env_);
    auto dispatcher = Wrap(fake);
    std::vector<std::shared_ptr<ISocket>> closedWith;
    auto closedRegistration = dispatcher->RegisterClosedEventHandler([&](const std::shared_ptr<ISocket>& s) {
        closedWith.push_back(s);
        return true;
    });
    dispatcher->Close();
    ASSERT_TRUE(fake->WaitForClose());
    // A repeated Close must have no effect: the inner socket is closed once, and the closed event
    // is raised once.
    dispatcher->Close();
    EXPECT_EQ(std::vector<std::string>{Printed(*fake) + "-send-consumer"}, fake->CloseThreadNames());
    ASSERT_EQ(1u, closedWith.size());
    EXPECT_EQ(dispatcher, closedWith.front());

    // Stopping is final: later writes and reads go nowhere, also after Open.
    dispatcher->Open();
    dispatcher->WriteData(std::nullopt, test::Loopback(), Port(7000), MakeBuffer(env_.bufferFactory, "late"), {});
    fake->TriggerRead("late");
    // A write that must not happen can't be waited for, so the fake's pending work is drained
    // before the lists are checked.
    ASSERT_TRUE(test::SocketTestEnvironment::Drain(*fake));
    EXPECT_TRUE(fake->Writes().empty());
    // Open is still passed on to the inner socket, although it doesn't bring the dispatcher's
    // threads back.
    EXPECT_EQ(1, fake->opens.load());
}

TEST_F(SocketDispatcherTest, AReadListenerMayCloseOrReleaseTheDispatcherOnItsOwnThread) {
    auto fake = std::make_shared<FakeSocket>(env_);
    auto dispatcher = Wrap(fake);
    // Observes the dispatcher's destruction without prolonging its life.
    std::weak_ptr<SocketDispatcher> weak = dispatcher;
    std::promise<void> closed;
    std::thread::id readThread;
    auto registration =
        dispatcher->RegisterReadEventHandler([&](const std::shared_ptr<ISocketReaderWriter>&, memory::Buffer2&&,
                                                 const std::shared_ptr<SenderReceiverSocketAddressPair>&) {
            readThread = std::this_thread::get_id();
            // Waits for the send thread, not for its own.
            dispatcher->Close();
            // This gives up the test's own reference while the dispatcher's read thread is still
            // inside the listener, so the thread has to cope with its dispatcher going away.
            dispatcher.reset();
            // Comes last, because the test's thread reads readThread and goes on as soon as the
            // future is ready.
            closed.set_value();
            return true;
        });
    fake->TriggerRead("close");
    auto future = closed.get_future();
    ASSERT_EQ(std::future_status::ready, future.wait_for(10s));
    ASSERT_TRUE(fake->WaitForClose());
    registration.reset();
    // Polled rather than checked at once, since the read thread may still hold the dispatcher it
    // passed to the listener for a moment after the promise is set.
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return weak.expired(); }));
    EXPECT_TRUE(tavrin::test::WaitUntilThreadEnded(readThread)) << "the read thread ends detached";
}

TEST_F(SocketDispatcherTest, AThrowingReadListenerIsLoggedAndLaterReadsStillArrive) {
    tavrin::test::CapturingLogSink logs;
    auto fake = std::make_shared<FakeSocket>(env_);
    auto dispatcher = Wrap(fake);
    ReadCollector reads;
    auto listener = reads.Listener();
    std::atomic<int> calls{0};
    auto registration =
        dispatcher->RegisterReadEventHandler([&](const std::shared_ptr<ISocketReaderWriter>& s, memory::Buffer2&& data,
                                                 const std::shared_ptr<SenderReceiverSocketAddressPair>& pair) -> bool {
            // Only the first call throws, so "first" never reaches the collector and the single
            // datagram expected below is "second". An exception that left the thread's function
            // would end the whole process.
            if (calls++ == 0) {
                throw std::runtime_error("listener failure");
            }
            return listener(s, std::move(data), pair);
        });
    fake->TriggerRead("first");
    fake->TriggerRead("second");
    ASSERT_TRUE(reads.WaitFor(1));
    EXPECT_EQ("second", reads.Datagrams().front().data);
    EXPECT_TRUE(logs.Contains("listener failure"));
}

// Reads delivered inside a burst leave the "-read" thread asleep until the burst ends, then wake it once:
// every read of every dispatcher arrives, in order, also for more dispatchers than a burst remembers (they
// wake at once), and a dispatcher that goes away during the burst is skipped.
TEST_F(SocketDispatcherTest, EveryReadOfABurstArrivesOnceTheBurstEnds) {
    // Two more than a burst can remember, so both ways of waking are exercised in one run.
    constexpr size_t kDispatchers = threading::HandOverBurst::kMaxReceivers + 2;
    // Well below the queue's 100 entries, so even a read thread that sleeps through the whole
    // burst loses nothing.
    constexpr int kReads = 30;
    std::vector<std::shared_ptr<FakeSocket>> fakes;
    std::vector<std::shared_ptr<SocketDispatcher>> dispatchers;
    // Held by pointer, so that growth of the vector doesn't move a collector whose listener is
    // already registered.
    std::vector<std::unique_ptr<ReadCollector>> reads;
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations;
    for (size_t index = 0; index < kDispatchers; ++index) {
        fakes.push_back(std::make_shared<FakeSocket>(env_));
        dispatchers.push_back(Wrap(fakes.back()));
        reads.push_back(std::make_unique<ReadCollector>());
        registrations.push_back(dispatchers.back()->RegisterReadEventHandler(reads.back()->Listener()));
    }
    {
        // The burst lasts until this object is destroyed at the end of the block, which is when
        // the remembered dispatchers are woken.
        const threading::HandOverBurst::Scope burst;
        // The reads are dealt out in turn, number 0 to every dispatcher, then number 1, so each
        // dispatcher is handed work again and again within the same burst.
        for (int read = 0; read < kReads; ++read) {
            for (size_t index = 0; index < kDispatchers; ++index) {
                fakes[index]->TriggerRead(std::to_string(read));
            }
        }
        // The first dispatcher goes away before the burst ends.
        registrations.front().reset();
        // This was the first dispatcher to get a read, so it is one the burst remembers; ending
        // the burst must not touch it after its destruction.
        dispatchers.front().reset();
    }
    // Starts at 1 because the first dispatcher was released early, and how many of its reads had
    // arrived by then is open.
    for (size_t index = 1; index < kDispatchers; ++index) {
        ASSERT_TRUE(reads[index]->WaitFor(kReads)) << "dispatcher " << index;
        const auto datagrams = reads[index]->Datagrams();
        ASSERT_EQ(static_cast<size_t>(kReads), datagrams.size());
        for (int read = 0; read < kReads; ++read) {
            EXPECT_EQ(std::to_string(read), datagrams[read].data) << "dispatcher " << index;
        }
    }
}

// A burst that fills the read queue to the yielding size wakes the "-read" thread before it ends, so that
// the burst's reads arrive while it goes on, in order.
TEST_F(SocketDispatcherTest, ABurstThatFillsTheReadQueueWakesTheReadThreadBeforeItEnds) {
    auto fake = std::make_shared<FakeSocket>(env_);
    auto dispatcher = Wrap(fake);
    ReadCollector reads;
    auto registration = dispatcher->RegisterReadEventHandler(reads.Listener());
    // The "-read" thread has served a read and sleeps again when the burst begins. Handing the read to the
    // listener is not its last step: awake, it would take some of the burst's reads as they come, and the
    // rest would not fill the queue far enough to wake it before the burst ends.
    fake->TriggerRead("before");
    ASSERT_TRUE(reads.WaitFor(1));
    // There is no signal for a thread having fallen asleep, so the test can only allow it ample
    // time.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Exactly the size at which the wake-up is due; one read fewer would leave the thread asleep
    // until the burst ends.
    constexpr size_t kReads = SocketDispatcher::kYieldingReadQueueSize;
    {
        const threading::HandOverBurst::Scope burst;
        for (size_t read = 0; read < kReads; ++read) {
            fake->TriggerRead(std::to_string(read));
        }
        // Has to stay inside the block. After it, the end of the burst would wake the thread
        // anyway and the test would prove nothing.
        ASSERT_TRUE(reads.WaitFor(1 + kReads));
    }
    const auto datagrams = reads.Datagrams();
    ASSERT_EQ(1 + kReads, datagrams.size());
    for (size_t read = 0; read < kReads; ++read) {
        EXPECT_EQ(std::to_string(read), datagrams[1 + read].data);
    }
    // Reaching the yielding size must come before overflow, so no read may have been lost on the
    // way.
    EXPECT_EQ(0u, dispatcher->GetDroppedReadCount());
}

// Under load a read thread that, once woken, waits out a busy thread's slice lets the read queue overflow.
TEST_F(SocketDispatcherTest, ReadsReachTheListenerOnAThreadOfShortTimeSlices) {
    // A slice of 0 means that the kernel doesn't report slices, so there would be nothing to
    // compare.
    if (test::CallingThreadScheduling().slice == 0) {
        TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("the kernel tells no time slices");
    }
    auto fake = std::make_shared<FakeSocket>(env_);
    auto dispatcher = Wrap(fake);
    std::promise<uint64_t> slice;
    auto registration =
        dispatcher->RegisterReadEventHandler([&](const std::shared_ptr<ISocketReaderWriter>&, memory::Buffer2&&,
                                                 const std::shared_ptr<SenderReceiverSocketAddressPair>&) {
            // Read inside the listener, since the slice belongs to the thread that calls it.
            // Exactly one read is triggered, as a promise can be set only once.
            slice.set_value(test::CallingThreadScheduling().slice);
            return true;
        });
    fake->TriggerRead("r");
    auto future = slice.get_future();
    ASSERT_EQ(std::future_status::ready, future.wait_for(10s));
    EXPECT_EQ(static_cast<uint64_t>(std::chrono::nanoseconds(ShortTimeSlice::kSlice).count()), future.get());
}

// The thread that hands reads to the dispatcher yields at a filling read queue: in short slices, it gets
// its processor back soon after.
TEST_F(SocketDispatcherTest, TheThreadThatReadsTheInnerSocketRunsInShortTimeSlices) {
    if (test::CallingThreadScheduling().slice == 0) {
        TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("the kernel tells no time slices");
    }
    auto fake = std::make_shared<FakeSocket>(env_);
    auto dispatcher = Wrap(fake);
    ReadCollector reads;
    auto registration = dispatcher->RegisterReadEventHandler(reads.Listener());
    uint64_t before = 0;
    uint64_t after = 0;
    // The short slice stays with a thread that got it, so a thread of its own keeps the test's
    // thread unchanged. The join makes the two plain variables readable afterwards.
    std::thread reader([&] {
        // Started by a thread that may have read into a dispatcher in an earlier test.
        test::ResetCallingThreadSlice();
        before = test::CallingThreadScheduling().slice;
        // The fake hands the read to the dispatcher on the calling thread, so it is this thread's
        // slice that has changed when the call returns.
        fake->TriggerRead("r");
        after = test::CallingThreadScheduling().slice;
    });
    reader.join();
    ASSERT_TRUE(reads.WaitFor(1));
    const auto shortSlice = static_cast<uint64_t>(std::chrono::nanoseconds(ShortTimeSlice::kSlice).count());
    // Without this check, a thread that already had the short slice would pass the next one.
    EXPECT_NE(shortSlice, before);
    EXPECT_EQ(shortSlice, after);
}

TEST_F(SocketDispatcherTest, EmptyDatagramsAreDroppedAndEventsNameTheDispatcher) {
    auto fake = std::make_shared<FakeSocket>(env_);
    auto dispatcher = Wrap(fake);
    ReadCollector reads;
    auto readRegistration = dispatcher->RegisterReadEventHandler(reads.Listener());
    std::vector<std::pair<int, std::shared_ptr<ISocket>>> errors;
    auto errorRegistration = dispatcher->RegisterErrorEventHandler(
        [&](const int& code, const std::string&, const std::shared_ptr<ISocket>& s) {
            errors.emplace_back(code, s);
            return true;
        });
    // The record for the read queue refuses an empty buffer by throwing, as the last test shows,
    // so an empty datagram has to be dropped before a record is made.
    EXPECT_NO_THROW(fake->TriggerRead(""));
    fake->TriggerRead("after");
    ASSERT_TRUE(reads.WaitFor(1));
    EXPECT_EQ("after", reads.Datagrams().front().data);
    // Reads keep their order, so once "after" has arrived, an empty datagram that had been let
    // through would have been counted too.
    EXPECT_EQ(1u, reads.Count());

    fake->TriggerError(ECONNREFUSED, "Connection refused");
    // Unlike reads, errors aren't queued: the listener has already run on the calling thread when
    // TriggerError returns, so no wait is needed.
    ASSERT_EQ(1u, errors.size());
    EXPECT_EQ(ECONNREFUSED, errors.front().first);
    EXPECT_EQ(dispatcher, errors.front().second);
    // Dispatcher functions are the inner socket's.
    EXPECT_EQ(fake->GetDispatcherId(), dispatcher->GetDispatcherId());
}

TEST_F(SocketDispatcherTest, ARecordRefusesEmptyContent) {
    // A default Buffer2 is empty, and so is the vector below. Both records refuse at construction,
    // which keeps entries without content out of the queues.
    EXPECT_THROW(SocketReadDataStruct(nullptr, nullptr, memory::Buffer2()), system::TavrinException);
    EXPECT_THROW(SocketSendDataStruct({}, test::Loopback(), Port(1), std::vector<memory::Buffer2>(), {}),
                 system::TavrinException);
}

}  // namespace
}  // namespace network
}  // namespace tavrin
