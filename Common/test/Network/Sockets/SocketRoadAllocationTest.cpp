// What a datagram costs in heap allocations on the UDP roads in steady state, counted (never timed):
// a regression that makes the roads allocate per datagram fails here.
#include "Network/SocketDispatcher.h"

#include "CommonTest/CountingOperatorNew.h"
#include "CommonTest/WaitUntil.h"
#include "SocketTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <string>
#include <vector>

namespace tavrin {
namespace network {
namespace {

using tavrin::test::CountedAllocations;

constexpr int kDatagrams = 200;

class SocketRoadAllocationTest : public ::testing::Test {
protected:
    void SetUp() override {
        dispatcher_ = SocketDispatcher::CreateSocketDispatcher(
            env_.CreateUdpSocket(), env_.timeProvider, env_.services.producerConsumerThreadFactory,
            env_.services.eventHandlerFactory, env_.singleRegistrationEventHandlerFactory, logger_);
        dispatcher_->Open();
    }
    void TearDown() override {
        registration_.reset();
        dispatcher_->Close();
    }

    test::SocketTestEnvironment env_;
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("", boost::none, false);
    std::shared_ptr<SocketDispatcher> dispatcher_;
    std::unique_ptr<disposable::IDisposable> registration_;
};

// Writes that nobody waits for go from the writer's thread to the kernel: in order, and without an
// allocation of the road's own (the datagrams' buffers are made before).
TEST_F(SocketRoadAllocationTest, AWriteNobodyWaitsForAllocatesNothing) {
    test::PlainUdpPeer peer;
    std::vector<memory::Buffer2> datagrams;
    for (int i = 0; i < kDatagrams; ++i) {
        datagrams.push_back(test::MakeBuffer(env_.bufferFactory, "datagram " + std::to_string(i)));
    }
    const auto address = test::Loopback();
    const Port port(peer.GetPort());
    const uint64_t before = CountedAllocations::OnThisThread();
    for (auto& datagram : datagrams) {
        dispatcher_->WriteData(std::nullopt, address, port, std::move(datagram), {});
    }
    const uint64_t allocations = CountedAllocations::OnThisThread() - before;
    EXPECT_EQ(0u, allocations);
    for (int i = 0; i < kDatagrams; ++i) {
        ASSERT_EQ("datagram " + std::to_string(i), peer.Receive()) << i;
    }
}

// Datagrams from a peer reach the read listener through the read queue; once the pools hold their
// buffers and records, the road allocates nothing on any thread.
TEST_F(SocketRoadAllocationTest, AReceivedDatagramAllocatesNothingInSteadyState) {
    std::atomic<int> received{0};
    registration_ =
        dispatcher_->RegisterReadEventHandler([&](const std::shared_ptr<ISocketReaderWriter>&, memory::Buffer2&&,
                                                  const std::shared_ptr<SenderReceiverSocketAddressPair>&) {
            received.fetch_add(1);
            return true;
        });
    dispatcher_->StartReading();
    test::PlainUdpPeer peer;
    const uint16_t port = dispatcher_->GetLocalEndpoint()->GetPort().GetValue();
    const std::string payload(1200, 'x');
    // Paced so that neither the kernel nor the queue drops: every datagram is waited for.
    const auto sendAndWait = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const int expected = received.load() + 1;
            ASSERT_TRUE(peer.SendTo(port, payload));
            ASSERT_TRUE(tavrin::test::WaitUntil([&] { return received.load() >= expected; }));
        }
    };
    sendAndWait(kDatagrams);
    // A stray allocation elsewhere in the process can fall into one window; one per datagram falls into
    // every window.
    uint64_t fewest = std::numeric_limits<uint64_t>::max();
    for (int window = 0; window < 3 && fewest != 0; ++window) {
        const uint64_t before = CountedAllocations::InProcess();
        sendAndWait(kDatagrams);
        fewest = std::min(fewest, CountedAllocations::InProcess() - before);
    }
    EXPECT_EQ(0u, fewest);
}

}  // namespace
}  // namespace network
}  // namespace tavrin
