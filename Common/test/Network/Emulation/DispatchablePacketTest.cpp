/*
 * Checks that the three packet types keep their metadata until Dispatch and then hand data,
 * addresses and handler to the function given at construction. Each test passes a function that
 * records what it receives, calls Dispatch once and compares the record with what went in.
 * Dispatch gives the data away, so sizes and first buffers are read before it. The last tests
 * cover the failures: a repeated dispatch, an empty buffer list and a missing function.
 */
#include "EmulationTestSupport.h"

#include "Common/Memory/BufferFactory.h"
#include "Common/Network/Endpoint.h"
#include "Network/IncomingPacket.h"
#include "Network/OutgoingMultipleBufferPacket.h"
#include "Network/OutgoingSingleBufferPacket.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/udp.hpp>

namespace tavrin {
namespace test {
namespace {

using network::IncomingPacket;
using network::IpAddress;
using network::OutgoingMultipleBufferPacket;
using network::OutgoingSingleBufferPacket;
using network::Port;
using TimePoint = environment::ITimeProvider::SteadyClockTimePoint;

// Supplies buffers, addresses and a fixed time stamp. The helpers return new objects on each call,
// so a test that compares shared pointers has to keep the one it passed in.
class DispatchablePacketTest : public ::testing::Test {
protected:
    memory::Buffer2 Buffer(size_t size) const { return factory_->CreateBuffer2(size, size); }

    // The text must be a valid IPv4 or IPv6 literal, because make_address throws on anything else.
    std::shared_ptr<IpAddress> Address(const char* text) const {
        return std::make_shared<IpAddress>(boost::asio::ip::make_address(text));
    }

    std::shared_ptr<network::SenderReceiverSocketAddressPair> AddressPair() const {
        using boost::asio::ip::udp;
        return std::make_shared<network::SenderReceiverSocketAddressPair>(
            std::make_shared<network::Endpoint>(udp::endpoint(boost::asio::ip::make_address("192.0.2.1"), 5004)),
            std::make_shared<network::Endpoint>(udp::endpoint(boost::asio::ip::make_address("192.0.2.2"), 6000)));
    }

    // Makes one buffer per size, in the order given, so a test can recognise the buffers by their
    // sizes later.
    std::vector<memory::Buffer2> Buffers(const std::vector<size_t>& sizes) const {
        std::vector<memory::Buffer2> buffers;
        for (const auto size : sizes) {
            buffers.push_back(Buffer(size));
        }
        return buffers;
    }

    const std::shared_ptr<const memory::BufferFactory> factory_ = std::make_shared<const memory::BufferFactory>();
    // Not the epoch, so a packet that dropped its time stamp and returned a default one would fail
    // the comparison.
    const TimePoint stamp_{microseconds(123456)};
};

TEST_F(DispatchablePacketTest, IncomingPacketHandsItsDataAndAddressPairToTheDispatchFunction) {
    const auto pair = AddressPair();
    memory::Buffer2 data = Buffer(48);
    // Taken before the buffer is moved into the packet. Finding the same address inside the
    // dispatch function proves that the bytes were not copied on the way.
    const uint8_t* bytes = data.GetFragment(0).GetBytes();
    // Stays empty if the dispatch function is not called, so the size check also proves that the
    // call took place.
    std::optional<size_t> receivedSize;
    std::shared_ptr<network::SenderReceiverSocketAddressPair> receivedPair;
    const uint8_t* receivedBytes = nullptr;
    IncomingPacket packet(
        [&](memory::Buffer2&& received, const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) {
            receivedSize = received.GetTotalSize();
            receivedBytes = received.GetFragment(0).GetBytes();
            receivedPair = addressPair;
        },
        7, stamp_, pair, std::move(data));

    EXPECT_EQ(packet.GetTotalSize(), 48u);
    EXPECT_EQ(packet.GetFirstBuffer().GetTotalSize(), 48u);
    EXPECT_EQ(packet.GetSequenceNumber(), 7u);
    EXPECT_EQ(packet.GetLocalTimeStamp(), stamp_);
    packet.Dispatch();
    EXPECT_EQ(receivedSize, 48u);
    // Compares pointers: the packet has to pass on the same pair object, not an equal one.
    EXPECT_EQ(receivedPair, pair);
    EXPECT_EQ(receivedBytes, bytes) << "handed over, not copied";
}

TEST_F(DispatchablePacketTest, SingleBufferPacketHandsTheWholeRequestOn) {
    const auto source = Address("198.51.100.1");
    const auto destination = Address("198.51.100.2");
    int handlerCalls = 0;
    // The inner pointer is the address and the outer optional says whether a source was given. The
    // test asserts the optional before dereferencing it.
    std::optional<std::shared_ptr<IpAddress>> receivedSource;
    std::shared_ptr<IpAddress> receivedDestination;
    std::optional<Port> receivedPort;
    size_t receivedSize = 0;
    OutgoingSingleBufferPacket packet(
        stamp_, source, destination, Port(5004), Buffer(1200),
        [&handlerCalls](int, const std::string&, uint64_t, const std::shared_ptr<const network::ISocketReaderWriter>&,
                        const std::shared_ptr<IpAddress>&, Port, memory::Buffer2&&) { ++handlerCalls; },
        3,
        [&](const std::optional<std::shared_ptr<IpAddress>>& sourceAddress, const std::shared_ptr<IpAddress>& address,
            Port port, memory::Buffer2&& data, network::ISocketReaderWriter::WriteHandlerType&& handler) {
            receivedSource = sourceAddress;
            receivedDestination = address;
            receivedPort = port;
            receivedSize = data.GetTotalSize();
            // Calling the received handler is what raises handlerCalls. If the packet failed to
            // pass its own handler on, the count would not reach 1.
            handler(0, "", data.GetTotalSize(), nullptr, address, port, std::move(data));
        });

    EXPECT_EQ(packet.GetTotalSize(), 1200u);
    EXPECT_EQ(packet.GetSequenceNumber(), 3u);
    EXPECT_EQ(packet.GetLocalTimeStamp(), stamp_);
    packet.Dispatch();
    ASSERT_TRUE(receivedSource.has_value());
    EXPECT_EQ(*receivedSource, source);
    EXPECT_EQ(receivedDestination, destination);
    EXPECT_EQ(receivedPort, Port(5004));
    EXPECT_EQ(receivedSize, 1200u);
    EXPECT_EQ(handlerCalls, 1) << "the handler travels with the data";
}

TEST_F(DispatchablePacketTest, MultipleBufferPacketSumsItsBuffersAndDispatchesThemOnce) {
    const auto destination = Address("2001:db8::1");
    int dispatches = 0;
    std::vector<size_t> receivedSizes;
    // The total is 100 + 200 + 300 = 600 bytes, while GetFirstBuffer refers to the 100-byte buffer
    // alone.
    OutgoingMultipleBufferPacket packet(
        stamp_, destination, Port(443), Buffers({100, 200, 300}), nullptr, 9,
        [&](const std::shared_ptr<IpAddress>& address, Port port, std::vector<memory::Buffer2>&& buffers,
            network::ISocket::WriteMultipleHandlerType&&) {
            ++dispatches;
            EXPECT_EQ(address, destination);
            EXPECT_EQ(port, Port(443));
            for (const auto& buffer : buffers) {
                receivedSizes.push_back(buffer.GetTotalSize());
            }
            // Left in the vector on purpose: the packet must not count on the function moving them.
        });

    EXPECT_EQ(packet.GetTotalSize(), 600u);
    EXPECT_EQ(packet.GetFirstBuffer().GetTotalSize(), 100u);
    EXPECT_EQ(packet.GetSequenceNumber(), 9u);
    EXPECT_EQ(packet.GetLocalTimeStamp(), stamp_);
    packet.Dispatch();
    EXPECT_EQ(receivedSizes, (std::vector<size_t>{100, 200, 300}));

    // The second call throws before it reaches the dispatch function, which is why the count below
    // stays at 1.
    EXPECT_NE(TavrinExceptionText([&] { packet.Dispatch(); }).find("Dispatching buffer vector more than once!"),
              std::string::npos);
    EXPECT_EQ(dispatches, 1);
    // The packet is empty after its dispatch even though the function left the buffers in the
    // vector. The sum over no buffers is 0, and asking for the first one throws instead of reading
    // past the end.
    EXPECT_EQ(packet.GetTotalSize(), 0u);
    EXPECT_THROW(packet.GetFirstBuffer(), std::out_of_range);
}

TEST_F(DispatchablePacketTest, MultipleBufferPacketRefusesAnEmptyList) {
    // The dispatch function is missing here as well, but the constructor complains about the empty
    // list; a missing function only matters once Dispatch is called.
    EXPECT_NE(TavrinExceptionText([&] {
                  OutgoingMultipleBufferPacket(stamp_, Address("192.0.2.9"), Port(1), {}, nullptr, 0, nullptr);
              }).find("Buffers vector size must be greater than 0!"),
              std::string::npos);
}

TEST_F(DispatchablePacketTest, MissingDispatchFunctionFailsAndKeepsTheData) {
    IncomingPacket incoming(nullptr, 0, stamp_, AddressPair(), Buffer(10));
    // Calling an empty std::function throws bad_function_call. The data has to survive that, so a
    // packet must not give up its buffer before the call is known to be possible.
    EXPECT_THROW(incoming.Dispatch(), std::bad_function_call);
    EXPECT_EQ(incoming.GetTotalSize(), 10u);

    // A source address is optional: the packet can be built with std::nullopt in its place.
    OutgoingSingleBufferPacket single(stamp_, std::nullopt, Address("192.0.2.9"), Port(1), Buffer(20), nullptr, 0,
                                      nullptr);
    EXPECT_THROW(single.Dispatch(), std::bad_function_call);
    EXPECT_EQ(single.GetTotalSize(), 20u);

    // This is the type that empties itself on dispatch, so the 30 bytes still present show that
    // the failed call did not count as the one dispatch allowed.
    OutgoingMultipleBufferPacket multiple(stamp_, Address("192.0.2.9"), Port(1), Buffers({30}), nullptr, 0, nullptr);
    EXPECT_THROW(multiple.Dispatch(), std::bad_function_call);
    EXPECT_EQ(multiple.GetTotalSize(), 30u);
}

}  // namespace
}  // namespace test
}  // namespace tavrin
