/*
 * Tests the socket decorator and its factory on top of fake sockets, with packets passing through
 * either real dispatching controllers on manual timers or controllers that just record. A read
 * enters through the fake's DeliverRead, passes the incoming controller and is raised from the
 * inner socket's queue; a write passes the outgoing controller and starts from that same queue.
 * Results that depend on the inner socket's thread therefore appear only after RunQueued, and
 * delayed ones need the timers advanced first. What the controllers record is visible at once.
 */
#include "EmulationTestSupport.h"
#include "FakeSocket.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/SingleRegistrationEventHandlerFactory.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Network/BurstLatencyDispatchStrategy.h"
#include "Common/Network/CompositeDispatchStrategyBuilder.h"
#include "Common/Network/DelayDispatchStrategy.h"
#include "Common/Network/Endpoint.h"
#include "Common/Network/SuccessiveDispatchStrategy.h"
#include "Common/Network/TcpSocketOptions.h"
#include "Common/Network/UdpSocketOptions.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Network/InstrumentedSocketDecorator.h"
#include "Network/InstrumentedSocketDecoratorFactory.h"

#include <gtest/gtest.h>

#include <boost/asio/error.hpp>
#include <boost/asio/ip/address.hpp>

namespace tavrin {
namespace test {
namespace {

using network::InstrumentedSocketDecorator;
using network::InstrumentedSocketDecoratorFactory;
using network::IpAddress;
using network::Port;

// Keeps the packets it is given, and passes them on at once unless told to hold them.
class RecordingController : public network::IDispatchingController {
public:
    void Process(const std::shared_ptr<network::IDispatchablePacket>& packet) override {
        sequenceNumbers.push_back(packet->GetSequenceNumber());
        sizes.push_back(packet->GetTotalSize());
        if (hold) {
            held.push_back(packet);
        } else {
            packet->Dispatch();
        }
    }

    bool hold = false;
    std::vector<uint64_t> sequenceNumbers;
    std::vector<uint64_t> sizes;
    // Filled only while hold is set. A held packet goes no further until the test dispatches it.
    std::vector<std::shared_ptr<network::IDispatchablePacket>> held;
};

// A composite built from no strategies at all, used where packets should pass without delay or
// loss.
std::shared_ptr<network::IDispatchingStrategy> CompositeNothing() {
    return network::CompositeDispatchStrategyBuilder().Build();
}

// What one read callback received. The bytes pointer serves to compare addresses and must not be
// read later, since the buffer behind it is not kept. The socket is a strong reference, so a
// stored entry keeps the decorator alive.
struct ReadSeen {
    std::shared_ptr<network::ISocketReaderWriter> socket;
    size_t size;
    const uint8_t* bytes;
    std::shared_ptr<network::SenderReceiverSocketAddressPair> pair;
};

class InstrumentedSocketDecoratorTest : public ::testing::Test {
protected:
    // Work queued on a fake socket holds the socket: run it so nothing is left behind.
    void TearDown() override {
        // Some tests release inner_ themselves, so it may be null. Sockets that a test creates on
        // its own are not drained here; that test has to do it.
        if (inner_) {
            inner_->RunQueued();
        }
    }

    // Wraps whatever inner_ is at the time of the call. The decorator listens to the inner socket
    // from its creation, not from Listen: tests deliver reads without any listener and still
    // expect the incoming controller to see them.
    std::shared_ptr<InstrumentedSocketDecorator> Decorate(
        const std::shared_ptr<network::IDispatchingController>& incoming,
        const std::shared_ptr<network::IDispatchingController>& outgoing) {
        return InstrumentedSocketDecorator::CreateInstrumentedSocketDecorator(incoming, outgoing, inner_, clock_,
                                                                              disposableFactory_, eventHandlerFactory_);
    }

    std::shared_ptr<network::DispatchingController> Controller(
        const std::shared_ptr<network::IDispatchingStrategy>& strategy) {
        // The dispatcher is told that it is on its thread, so dispatched work runs inline and no
        // test has to drain it. All controllers made here share timers_, so a single AdvanceBy
        // drives both directions.
        return std::make_shared<network::DispatchingController>(timers_, std::make_shared<QueueingDispatcher>(true),
                                                                strategy);
    }

    // Records each read in reads_ and stays registered by returning true. It looks at the first
    // fragment, so a delivered buffer must have one. The caller keeps the returned registration
    // while it expects reads.
    std::unique_ptr<disposable::IDisposable> Listen(const std::shared_ptr<InstrumentedSocketDecorator>& decorator) {
        return decorator->RegisterReadEventHandler(
            [this](const std::shared_ptr<network::ISocketReaderWriter>& socket, memory::Buffer2&& data,
                   const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) {
                reads_.push_back(ReadSeen{socket, data.GetTotalSize(), data.GetFragment(0).GetBytes(), pair});
                return true;
            });
    }

    // The contents are not set; tests tell packets apart by their size.
    memory::Buffer2 Buffer(size_t size) const { return bufferFactory_->CreateBuffer2(size, size); }

    std::vector<memory::Buffer2> Buffers(const std::vector<size_t>& sizes) const {
        std::vector<memory::Buffer2> buffers;
        for (const auto size : sizes) {
            buffers.push_back(Buffer(size));
        }
        return buffers;
    }

    // Captures the fixture and keeps the socket it was given in lastHandlerSocket_. That strong
    // reference matters to a test that wants to see the inner socket destroyed.
    network::ISocketReaderWriter::WriteHandlerType CountingHandler() {
        return [this](int error, const std::string&, uint64_t bytes,
                      const std::shared_ptr<const network::ISocketReaderWriter>& socket,
                      const std::shared_ptr<IpAddress>&, Port, memory::Buffer2&&) {
            ++handlerCalls_;
            lastHandlerError_ = error;
            lastHandlerBytes_ = bytes;
            lastHandlerSocket_ = socket;
        };
    }

    // Makes a new pair on every call, so a test that compares pointers must keep the one it
    // delivered. The addresses come from the ranges reserved for documentation, and nothing is
    // sent to them.
    std::shared_ptr<network::SenderReceiverSocketAddressPair> Pair() const {
        using boost::asio::ip::udp;
        return std::make_shared<network::SenderReceiverSocketAddressPair>(
            std::make_shared<network::Endpoint>(udp::endpoint(boost::asio::ip::make_address("192.0.2.1"), 5004)),
            std::make_shared<network::Endpoint>(udp::endpoint(boost::asio::ip::make_address("192.0.2.2"), 40000)));
    }

    const std::shared_ptr<IpAddress> destination_ =
        std::make_shared<IpAddress>(boost::asio::ip::make_address("198.51.100.7"));
    // Independent of timers_: advancing one does not move the other. A test whose strategy reads
    // the time has to advance both.
    const std::shared_ptr<SettableTimeProvider> clock_ = std::make_shared<SettableTimeProvider>(0, 0);
    const std::shared_ptr<ManualTimerFactory> timers_ = std::make_shared<ManualTimerFactory>();
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_ =
        std::make_shared<const disposable::DisposableFactory>();
    // Must be declared after disposableFactory_, which its initializer uses.
    const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory> eventHandlerFactory_ =
        std::make_shared<const event::SingleRegistrationEventHandlerFactory>(disposableFactory_);
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_ = std::make_shared<const memory::BufferFactory>();
    std::shared_ptr<FakeSocket> inner_ = std::make_shared<FakeSocket>("inner");
    std::vector<ReadSeen> reads_;
    int handlerCalls_ = 0;
    // Starts at -1 so that a success code of 0 can be told from a handler that was not called.
    int lastHandlerError_ = -1;
    uint64_t lastHandlerBytes_ = 0;
    std::shared_ptr<const network::ISocketReaderWriter> lastHandlerSocket_;
};

TEST_F(InstrumentedSocketDecoratorTest, PassingStrategyDeliversReadsAsTheDecoratorAndWritesToTheInnerSocket) {
    auto decorator = Decorate(Controller(CompositeNothing()), Controller(CompositeNothing()));
    auto registration = Listen(decorator);
    EXPECT_EQ(inner_->disposables.size(), 1u) << "the read registration is kept by the inner socket";

    auto data = Buffer(64);
    // Taken before the buffer is moved away; finding the same address in the callback later shows
    // that the data was not copied on its way through the controller.
    const uint8_t* bytes = data.GetFragment(0).GetBytes();
    const auto pair = Pair();
    ASSERT_TRUE(inner_->DeliverRead(std::move(data), pair));
    EXPECT_TRUE(reads_.empty()) << "the read is raised on the inner socket's thread";
    inner_->RunQueued();
    ASSERT_EQ(reads_.size(), 1u);
    EXPECT_EQ(reads_[0].socket, std::static_pointer_cast<network::ISocketReaderWriter>(decorator));
    EXPECT_EQ(reads_[0].size, 64u);
    EXPECT_EQ(reads_[0].bytes, bytes) << "handed over, not copied";
    EXPECT_EQ(reads_[0].pair, pair);

    const auto source = std::make_shared<IpAddress>(boost::asio::ip::make_address("192.0.2.2"));
    decorator->WriteData(source, destination_, Port(5004), Buffer(1200), CountingHandler());
    EXPECT_TRUE(inner_->writes.empty()) << "the write is started on the inner socket's thread";
    // One call is enough for the whole write. The queued start calls WriteData on the fake, which
    // queues the completion behind it, and RunQueued goes on until that has run too.
    inner_->RunQueued();
    ASSERT_EQ(inner_->writes.size(), 1u);
    ASSERT_TRUE(inner_->writes[0].source.has_value());
    EXPECT_EQ(*inner_->writes[0].source, source);
    EXPECT_EQ(inner_->writes[0].destination, destination_);
    EXPECT_EQ(inner_->writes[0].port, Port(5004));
    EXPECT_EQ(inner_->writes[0].sizes, (std::vector<size_t>{1200}));
    EXPECT_EQ(handlerCalls_, 1);
    EXPECT_EQ(lastHandlerError_, 0);
    EXPECT_EQ(lastHandlerBytes_, 1200u);
    // Unlike a read, which names the decorator as its socket, a write completion passes the inner
    // socket through unchanged.
    EXPECT_EQ(lastHandlerSocket_, std::static_pointer_cast<const network::ISocketReaderWriter>(inner_));

    int multipleHandlerCalls = 0;
    decorator->WriteMultipleData(
        destination_, Port(5006), Buffers({10, 20}),
        [&multipleHandlerCalls](int, const std::string&, uint64_t, const std::shared_ptr<network::ISocket>&,
                                const std::shared_ptr<IpAddress>&, Port,
                                std::vector<memory::Buffer2>&&) { ++multipleHandlerCalls; });
    inner_->RunQueued();
    ASSERT_EQ(inner_->writes.size(), 2u);
    EXPECT_TRUE(inner_->writes[1].multiple);
    EXPECT_EQ(inner_->writes[1].sizes, (std::vector<size_t>{10, 20}));
    EXPECT_EQ(multipleHandlerCalls, 1);
}

TEST_F(InstrumentedSocketDecoratorTest, DroppingStrategyDeliversNothingAndCallsNoHandler) {
    // The scripted generator repeats its last value, so the single 0.0 answers every draw. Each
    // call builds a new strategy and generator, so the two directions share no state.
    auto dropAll = [] {
        return std::make_shared<network::SuccessiveDispatchStrategy>(
            std::make_shared<ScriptedRandomGenerator>(std::vector<float>{0.0f}), 1.0f, 1);
    };
    auto decorator = Decorate(Controller(dropAll()), Controller(dropAll()));
    auto registration = Listen(decorator);
    inner_->DeliverRead(Buffer(10), Pair());
    decorator->WriteData(std::nullopt, destination_, Port(1), Buffer(10), CountingHandler());
    // An empty handler is allowed, and the drop must not try to call it.
    decorator->WriteMultipleData(destination_, Port(1), Buffers({10}), nullptr);
    inner_->RunQueued();
    timers_->AdvanceBy(std::chrono::seconds(10));
    EXPECT_TRUE(reads_.empty());
    EXPECT_TRUE(inner_->writes.empty());
    // A dropped write is silent: its handler gets neither a success nor an error, so a caller
    // cannot count on one completion per write while packets are being dropped.
    EXPECT_EQ(handlerCalls_, 0);
}

TEST_F(InstrumentedSocketDecoratorTest, NumbersPacketsPerDirectionFromZero) {
    auto incoming = std::make_shared<RecordingController>();
    auto outgoing = std::make_shared<RecordingController>();
    auto decorator = Decorate(incoming, outgoing);
    inner_->DeliverRead(Buffer(10), Pair());
    inner_->DeliverRead(Buffer(11), Pair());
    decorator->WriteData(std::nullopt, destination_, Port(1), Buffer(100), nullptr);
    // Three buffers written together travel as one packet: they take one sequence number, and
    // their sizes are summed, 100 + 200 + 300 = 600.
    decorator->WriteMultipleData(destination_, Port(1), Buffers({100, 200, 300}), nullptr);
    // Refused before it takes a number.
    EXPECT_NE(TavrinExceptionText([&] {
                  decorator->WriteMultipleData(destination_, Port(1), {}, nullptr);
              }).find("Buffers vector size must be greater than 0!"),
              std::string::npos);
    // Gets number 2, right after the 1 of the multiple write, which shows that the refused call
    // left no gap. The two reads took 0 and 1 from a separate count.
    decorator->WriteData(std::nullopt, destination_, Port(1), Buffer(5), nullptr);
    EXPECT_EQ(incoming->sequenceNumbers, (std::vector<uint64_t>{0, 1}));
    EXPECT_EQ(outgoing->sequenceNumbers, (std::vector<uint64_t>{0, 1, 2}));
    EXPECT_EQ(outgoing->sizes, (std::vector<uint64_t>{100, 600, 5}));
}

TEST_F(InstrumentedSocketDecoratorTest, HeldReadIsDiscardedOnceTheDecoratorIsGone) {
    // Only incoming packets are held, for 20 ms, so the read delivered below is still waiting in
    // the controller when the decorator goes away.
    auto decorator = Decorate(Controller(std::make_shared<network::DelayDispatchStrategy>(milliseconds(20))),
                              Controller(CompositeNothing()));
    auto registration = Listen(decorator);
    inner_->DeliverRead(Buffer(10), Pair());
    registration.reset();
    decorator.reset();
    // The packet comes due now. It must neither have kept the decorator alive nor call the
    // listener that was registered with it.
    timers_->AdvanceBy(milliseconds(20));
    inner_->RunQueued();
    EXPECT_TRUE(reads_.empty());
    // The inner socket's listener reports its target gone and is dropped.
    inner_->DeliverRead(Buffer(10), Pair());
    // Releasing the registration cannot clear the fake's listener, so the only way it can be gone
    // here is that it returned false during the delivery just above.
    EXPECT_FALSE(inner_->HasReadListener());
}

TEST_F(InstrumentedSocketDecoratorTest, HeldWriteLeavesWhileTheInnerSocketLivesAndIsDiscardedAfter) {
    // Held by the test, so that the controller and the packet waiting in it outlive the decorator.
    auto outgoing = Controller(std::make_shared<network::DelayDispatchStrategy>(milliseconds(20)));
    auto decorator = Decorate(Controller(CompositeNothing()), outgoing);
    decorator->WriteData(std::nullopt, destination_, Port(1), Buffer(10), CountingHandler());
    decorator.reset();
    timers_->AdvanceBy(milliseconds(20));
    // Runs the write and its completion. It also empties the queue, whose entries would otherwise
    // keep the inner socket alive in the second half of the test.
    inner_->RunQueued();
    EXPECT_EQ(inner_->writes.size(), 1u) << "the decorator is gone, the inner socket is not";
    EXPECT_EQ(handlerCalls_, 1);

    // The second half reuses the same controller with a new decorator, and this time the inner
    // socket is released as well while the write waits.
    decorator = Decorate(Controller(CompositeNothing()), outgoing);
    decorator->WriteData(std::nullopt, destination_, Port(1), Buffer(10), CountingHandler());
    std::weak_ptr<FakeSocket> weakInner = inner_;
    decorator.reset();
    inner_.reset();
    // The first write's handler stored the inner socket here; without this reset it would survive
    // inner_.reset().
    lastHandlerSocket_.reset();
    // If anything still held the socket, the last check would prove nothing, so the test stops
    // here.
    ASSERT_TRUE(weakInner.expired());
    timers_->AdvanceBy(milliseconds(20));
    // Still the 1 from the first write: the second packet came due, found no socket and was
    // discarded without a callback.
    EXPECT_EQ(handlerCalls_, 1) << "no handler for a write whose socket is gone";
}

TEST_F(InstrumentedSocketDecoratorTest, OtherOperationsGoToTheInnerSocket) {
    auto decorator = Decorate(std::make_shared<RecordingController>(), std::make_shared<RecordingController>());
    std::shared_ptr<network::ISocket> errorSocket;
    auto errorRegistration = decorator->RegisterErrorEventHandler(
        [&errorSocket](const int&, const std::string&, const std::shared_ptr<network::ISocket>& socket) {
            errorSocket = socket;
            return true;
        });
    inner_->RaiseError(104, "Connection reset by peer");
    // The listener sees the inner socket and not the decorator, as the registration is handed
    // straight on. StopReading below behaves the same way.
    EXPECT_EQ(errorSocket, std::static_pointer_cast<network::ISocket>(inner_));

    std::shared_ptr<network::ISocket> stoppedSocket;
    decorator->Open();
    decorator->StartReading();
    decorator->StopReading(
        [&stoppedSocket](bool, const std::shared_ptr<network::ISocket>& socket) { stoppedSocket = socket; });
    decorator->RegisterClosedEventHandler([](const std::shared_ptr<network::ISocket>&) { return true; });
    decorator->Close();
    // The list is in call order and must match exactly, so an extra or repeated call to the inner
    // socket would fail too. The error registration is missing because the fake does not log it.
    EXPECT_EQ(inner_->calls,
              (std::vector<std::string>{"Open", "StartReading", "StopReading", "RegisterClosedEventHandler", "Close"}));
    EXPECT_EQ(stoppedSocket, std::static_pointer_cast<network::ISocket>(inner_));
    // Compares addresses: the decorator must return a reference to the inner socket's own id, and
    // an equal copy would not do.
    EXPECT_EQ(&decorator->GetSocketId(), &inner_->GetSocketId());
    EXPECT_EQ(decorator->GetDispatcherId(), inner_->GetDispatcherId());
    EXPECT_EQ(Printed(*decorator), "InstrumentedSocketDecorator[FakeSocket[inner]]");

    bool ran = false;
    // Lands in the fake's queue like any other work, so it runs in the RunQueued that follows and
    // not during this call.
    decorator->Dispatch([&ran] { ran = true; }, "test");
    inner_->RunQueued();
    EXPECT_TRUE(ran);
}

TEST_F(InstrumentedSocketDecoratorTest, ASecondReadListenerIsRefusedAndTheFirstStays) {
    // Declared first, so it is destroyed last and covers everything the test does.
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    auto decorator = Decorate(std::make_shared<RecordingController>(), std::make_shared<RecordingController>());
    auto first = Listen(decorator);
    int secondCalls = 0;
    auto second = decorator->RegisterReadEventHandler(
        [&secondCalls](const std::shared_ptr<network::ISocketReaderWriter>&, memory::Buffer2&&,
                       const std::shared_ptr<network::SenderReceiverSocketAddressPair>&) {
            ++secondCalls;
            return true;
        });
    // Releasing the refused registration must not remove the first listener; the read below has to
    // reach it still.
    second.reset();
    inner_->DeliverRead(Buffer(10), Pair());
    inner_->RunQueued();
    EXPECT_EQ(reads_.size(), 1u);
    EXPECT_EQ(secondCalls, 0);
}

// Adds a factory with one recording controller for each protocol and direction. The inner factory
// starts without a prepared socket, so a synchronous creation fails until a test sets next.
class InstrumentedSocketDecoratorFactoryTest : public InstrumentedSocketDecoratorTest {
protected:
    std::shared_ptr<InstrumentedSocketDecoratorFactory> MakeFactory() {
        // The controllers go in as UDP in, UDP out, TCP in, TCP out. All four have the same type,
        // so the compiler would accept them in a wrong order.
        return std::make_shared<InstrumentedSocketDecoratorFactory>(udpIn_, udpOut_, tcpIn_, tcpOut_, innerFactory_,
                                                                    clock_, disposableFactory_, eventHandlerFactory_);
    }

    const std::shared_ptr<RecordingController> udpIn_ = std::make_shared<RecordingController>();
    const std::shared_ptr<RecordingController> udpOut_ = std::make_shared<RecordingController>();
    const std::shared_ptr<RecordingController> tcpIn_ = std::make_shared<RecordingController>();
    const std::shared_ptr<RecordingController> tcpOut_ = std::make_shared<RecordingController>();
    const std::shared_ptr<FakeSocketFactory> innerFactory_ = std::make_shared<FakeSocketFactory>();
};

TEST_F(InstrumentedSocketDecoratorFactoryTest, WrapsUdpAndTcpSocketsWithTheirOwnControllers) {
    auto factory = MakeFactory();
    innerFactory_->next = inner_;
    std::shared_ptr<network::ISocket> udp;
    ASSERT_TRUE(factory->TryCreateUdpSocket(nullptr, {}, network::UdpSocketOptions(), &udp));
    EXPECT_EQ(Printed(*udp), "InstrumentedSocketDecorator[FakeSocket[inner]]");
    udp->WriteData(std::nullopt, destination_, Port(1), Buffer(10), nullptr);
    inner_->DeliverRead(Buffer(10), Pair());
    // Needs no RunQueued, since the controllers record a packet as soon as it is submitted, before
    // anything reaches the inner socket's queue.
    EXPECT_EQ(udpOut_->sizes.size(), 1u);
    EXPECT_EQ(udpIn_->sizes.size(), 1u);

    auto tcpInner = std::make_shared<FakeSocket>("tcp");
    innerFactory_->next = tcpInner;
    std::shared_ptr<network::ISocket> tcp;
    ASSERT_TRUE(factory->TryCreateTcpSocket(nullptr, {}, network::TcpSocketOptions(), &tcp));
    tcp->WriteData(std::nullopt, destination_, Port(1), Buffer(10), nullptr);
    tcpInner->DeliverRead(Buffer(10), Pair());
    EXPECT_EQ(tcpOut_->sizes.size(), 1u);
    EXPECT_EQ(tcpIn_->sizes.size(), 1u);
    // Still 1 after the TCP write, so that write did not go through the UDP controller.
    EXPECT_EQ(udpOut_->sizes.size(), 1u);
    // The TCP write and read left work queued on this socket, and TearDown drains only inner_.
    tcpInner->RunQueued();
}

// The overall and the per-protocol burst latency, both set alike: two schedules of their own
// (10 ms delay, 200 ms interval, 30 ms duration), whose delays add up.
std::shared_ptr<network::IDispatchingStrategy> TwoBurstLatencies(
    const std::shared_ptr<environment::ITimeProvider>& clock) {
    auto burst = [&clock] {
        return std::make_shared<network::BurstLatencyDispatchStrategy>(milliseconds(10), milliseconds(200),
                                                                       milliseconds(30), clock);
    };
    return network::CompositeDispatchStrategyBuilder().WithStrategy(burst()).WithStrategy(burst()).Build();
}

TEST_F(InstrumentedSocketDecoratorFactoryTest, BurstDelayedTcpPacketIsNotOvertakenWhileUdpReorders) {
    // Each call builds a controller with strategies of its own, because the burst schedules start
    // with the first packet they see and must not be shared between directions or protocols.
    auto controller = [this] {
        return std::make_shared<network::DispatchingController>(timers_, std::make_shared<QueueingDispatcher>(true),
                                                                TwoBurstLatencies(clock_));
    };
    auto udpIn = controller();
    auto udpOut = controller();
    auto tcpIn = controller();
    auto tcpOut = controller();
    auto factory = std::make_shared<InstrumentedSocketDecoratorFactory>(
        udpIn, udpOut, tcpIn, tcpOut, innerFactory_, clock_, disposableFactory_, eventHandlerFactory_);
    // All four controllers were made alike, so the difference checked here comes from building the
    // factory: it makes the TCP controllers keep the submission order and leaves the UDP ones as
    // they were.
    EXPECT_TRUE(tcpIn->KeepsSubmissionOrder());
    EXPECT_TRUE(tcpOut->KeepsSubmissionOrder());
    EXPECT_FALSE(udpIn->KeepsSubmissionOrder());
    EXPECT_FALSE(udpOut->KeepsSubmissionOrder());

    auto udpInner = std::make_shared<FakeSocket>("udp");
    auto tcpInner = std::make_shared<FakeSocket>("tcp");
    std::shared_ptr<network::ISocket> udp;
    std::shared_ptr<network::ISocket> tcp;
    innerFactory_->next = udpInner;
    ASSERT_TRUE(factory->TryCreateUdpSocket(nullptr, {}, network::UdpSocketOptions(), &udp));
    innerFactory_->next = tcpInner;
    ASSERT_TRUE(factory->TryCreateTcpSocket(nullptr, {}, network::TcpSocketOptions(), &tcp));
    std::vector<size_t> udpReads;
    std::vector<size_t> tcpReads;
    // The listener writes through a plain pointer, so the vectors are declared before the
    // registrations and outlive them.
    auto listen = [](std::vector<size_t>* sizes) {
        return [sizes](const std::shared_ptr<network::ISocketReaderWriter>&, memory::Buffer2&& data,
                       const std::shared_ptr<network::SenderReceiverSocketAddressPair>&) {
            sizes->push_back(data.GetTotalSize());
            return true;
        };
    };
    auto udpRegistration = udp->RegisterReadEventHandler(listen(&udpReads));
    auto tcpRegistration = tcp->RegisterReadEventHandler(listen(&tcpReads));

    microseconds now{0};
    // Moves to an absolute time, in steps of at most 100 microseconds; from 235 to 241 ms that
    // makes 60 steps. The clock moves before the timers, so whatever a timer starts already reads
    // the new time. The socket queues are drained once at the end, so the tests see the order of
    // packets and not their exact times.
    auto advanceTo = [&](milliseconds target) {
        while (now < target) {
            const microseconds step = std::min(microseconds(100), microseconds(target) - now);
            now += step;
            clock_->Advance(step);
            timers_->AdvanceBy(step);
        }
        udpInner->RunQueued();
        tcpInner->RunQueued();
    };
    auto writtenSizes = [](const FakeSocket& socket) {
        std::vector<size_t> sizes;
        for (const auto& write : socket.writes) {
            // The first size is the whole write here, because this test sends single buffers only.
            sizes.push_back(write.sizes.at(0));
        }
        return sizes;
    };
    // Each packet's size names it: the first starts the schedules (bursts from 200 to 240 ms);
    // the second, 5 ms before the bursts end, is held 5 + 5 ms; the third, after them, is not.
    auto send = [&](size_t size) {
        // Sends one packet of the same size through all four controllers at the same moment, so
        // any difference in the results comes from the protocol.
        for (const auto& socket : {udp, tcp}) {
            socket->WriteData(std::nullopt, destination_, Port(1), Buffer(size), nullptr);
        }
        udpInner->DeliverRead(Buffer(size), Pair());
        tcpInner->DeliverRead(Buffer(size), Pair());
    };
    send(10);
    advanceTo(milliseconds(235));
    // Both bursts end at 240 ms, so the first strategy adds 5 ms and the second another 5: this
    // packet is due at 235 + 10 = 245 ms.
    send(20);
    advanceTo(milliseconds(241));
    send(30);
    // Lies between the sending of 30 at 241 ms and the release of 20 at 245 ms, the span in which
    // UDP has let 30 pass and TCP must still hold it.
    advanceTo(milliseconds(242));
    EXPECT_EQ(writtenSizes(*udpInner), (std::vector<size_t>{10, 30}));
    EXPECT_EQ(udpReads, (std::vector<size_t>{10, 30}));
    EXPECT_EQ(writtenSizes(*tcpInner), (std::vector<size_t>{10})) << "30 waits for 20";
    EXPECT_EQ(tcpReads, (std::vector<size_t>{10}));

    // Packet 20 comes due now. On TCP it also frees 30, which was only waiting for its turn, so
    // both arrive within this one advance.
    advanceTo(milliseconds(245));
    EXPECT_EQ(writtenSizes(*udpInner), (std::vector<size_t>{10, 30, 20})) << "the UDP emulation still reorders";
    EXPECT_EQ(udpReads, (std::vector<size_t>{10, 30, 20}));
    EXPECT_EQ(writtenSizes(*tcpInner), (std::vector<size_t>{10, 20, 30}));
    EXPECT_EQ(tcpReads, (std::vector<size_t>{10, 20, 30}));
    EXPECT_EQ(tcpOut->GetPendingPacketCount(), 0u);
    EXPECT_EQ(tcpIn->GetPendingPacketCount(), 0u);
}

TEST_F(InstrumentedSocketDecoratorFactoryTest, InnerFailureIsReturnedAndTheOutParameterLeftAlone) {
    auto factory = MakeFactory();
    // Starting from a real socket instead of null lets the test tell a parameter left alone from
    // one that was cleared.
    auto untouched = std::make_shared<FakeSocket>("untouched");
    std::shared_ptr<network::ISocket> socket = untouched;
    EXPECT_FALSE(factory->TryCreateUdpSocket(nullptr, {}, network::UdpSocketOptions(), &socket));
    EXPECT_EQ(socket, untouched);
    EXPECT_FALSE(factory->TryCreateTcpSocket(nullptr, {}, network::TcpSocketOptions(), &socket));
    EXPECT_EQ(socket, untouched);
}

TEST_F(InstrumentedSocketDecoratorFactoryTest, AsynchronousCreationWrapsWhatArrivesAndPassesErrorsOn) {
    auto factory = MakeFactory();
    struct Result {
        boost::system::error_code error;
        std::shared_ptr<network::ISocket> socket;
    };
    std::vector<Result> results;
    auto record = [&results](const boost::system::error_code& error, const std::shared_ptr<network::ISocket>& socket) {
        results.push_back(Result{error, socket});
    };
    factory->AsyncCreateTcpSocket(nullptr, {}, network::TcpSocketOptions(), record);
    factory->AsyncCreateTcpSocket(nullptr, {}, network::TcpSocketOptions(), record);
    factory->AsyncCreateTcpSocket(nullptr, {}, network::TcpSocketOptions(), record);
    // Nothing has been answered yet: the three handlers wait in call order, and the test completes
    // them one by one below.
    ASSERT_EQ(innerFactory_->pending.size(), 3u);

    innerFactory_->pending[0](boost::system::error_code(), inner_);
    innerFactory_->pending[1](boost::asio::error::connection_refused, nullptr);
    auto withError = std::make_shared<FakeSocket>("with error");
    // An error may come together with a socket. Both must reach the caller, the socket wrapped as
    // in a successful creation.
    innerFactory_->pending[2](boost::asio::error::timed_out, withError);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_FALSE(results[0].error);
    ASSERT_NE(results[0].socket, nullptr);
    EXPECT_EQ(Printed(*results[0].socket), "InstrumentedSocketDecorator[FakeSocket[inner]]");
    results[0].socket->WriteData(std::nullopt, destination_, Port(1), Buffer(10), nullptr);
    // The wrapped socket uses the TCP controllers, just like one created synchronously.
    EXPECT_EQ(tcpOut_->sizes.size(), 1u);
    EXPECT_EQ(results[1].error, boost::asio::error::connection_refused);
    EXPECT_EQ(results[1].socket, nullptr);
    EXPECT_EQ(results[2].error, boost::asio::error::timed_out);
    ASSERT_NE(results[2].socket, nullptr);
    EXPECT_EQ(Printed(*results[2].socket), "InstrumentedSocketDecorator[FakeSocket[with error]]");
}

TEST_F(InstrumentedSocketDecoratorFactoryTest, CompletionAfterTheFactoryIsGoneStillAnswersTheCaller) {
    auto factory = MakeFactory();
    std::vector<boost::system::error_code> errors;
    std::vector<std::shared_ptr<network::ISocket>> sockets;
    factory->AsyncCreateTcpSocket(
        nullptr, {}, network::TcpSocketOptions(),
        [&](const boost::system::error_code& error, const std::shared_ptr<network::ISocket>& socket) {
            errors.push_back(error);
            sockets.push_back(socket);
        });
    // The pending handler stays behind in the inner factory, so it has to cope with being
    // completed after its creator is gone.
    factory.reset();
    std::weak_ptr<FakeSocket> weakInner = inner_;
    innerFactory_->pending.at(0)(boost::system::error_code(), inner_);
    // Drops the test's own reference, so that weakInner below shows whether the handler, still
    // stored in pending, or anything else kept the socket.
    inner_.reset();
    ASSERT_EQ(errors.size(), 1u);
    // The inner creation succeeded, yet the caller gets an error and a null socket, because the
    // factory that would have wrapped the socket no longer exists.
    EXPECT_EQ(errors[0], boost::asio::error::operation_aborted);
    EXPECT_EQ(sockets[0], nullptr);
    EXPECT_TRUE(weakInner.expired()) << "the undelivered socket is released";
}

}  // namespace
}  // namespace test
}  // namespace tavrin
