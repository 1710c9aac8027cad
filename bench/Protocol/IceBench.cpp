// The active-connection selection, which runs for every RTP and RTCP packet sent, at 1, 4 and 16
// connections, against the bare floor of the same decision in the same run: one pass over the
// connections reading their weighted round-trip times and keeping the smallest. Allocations counted.
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Network/Endpoint.h"
#include "Protocol/Stun/ActiveStunConnectionProvider.h"
#include "Protocol/Stun/ActiveStunConnectionSelectionStrategy.h"
#include "Protocol/Stun/Parsing/StunAttributeFactory.h"
#include "Protocol/Stun/Parsing/StunAttributeReaderFactory.h"
#include "Protocol/Stun/Parsing/StunAttributeWriterFactory.h"
#include "Protocol/Stun/Parsing/StunHeaderReader.h"
#include "Protocol/Stun/Parsing/StunMessageFactory.h"
#include "Protocol/Stun/Parsing/StunMessageReader.h"
#include "Protocol/Stun/Parsing/StunMessageWriterFactory.h"
#include "Protocol/Stun/StunConnectionFactory.h"

#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <boost/asio/ip/udp.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace tavrin;
using namespace tavrin::protocol::stun;
using namespace std::chrono_literals;

// Selections per benchmark iteration, timed between two clock reads so that the cost of reading
// the clock is spread over 64 calls. Both loops use it, which keeps their totals directly
// comparable.
constexpr size_t kBatch = 64;

// A clock that stands still: selection reads it once per packet.
class FixedClock final : public environment::ITimeProvider {
public:
    std::time_t GetTime() const override { return 0; }
    boost::posix_time::ptime GetPosixLocalTime() const override { return {}; }
    boost::posix_time::ptime GetPosixUniversalTime() const override { return {}; }
    // A fixed point at 100 s leaves room for the pings placed before it, the earliest at 95 s, and
    // keeps their ages the same however long the benchmark runs.
    SteadyClockTimePoint GetSteadyClockTimePoint() const override { return SteadyClockTimePoint(100s); }
    SystemClockTimePoint GetSystemClockTimePoint() const override { return {}; }
};

// Builds `count` connections with a finished ping history, then the selection chain on top of
// them. The strategy and the benchmark's reference loop read the same collection, so they decide
// over identical data.
struct Connections {
    explicit Connections(size_t count) {
        const auto events =
            std::make_shared<const event::EventHandlerFactory>(std::make_shared<const disposable::DisposableFactory>());
        const auto factory = std::make_shared<const StunConnectionFactory>(
            clock, std::make_shared<StunRequestMessageTrackerFactory>(), events);
        collection = std::make_shared<StunConnectionCollection>(events);
        const auto buffers = std::make_shared<memory::BufferFactory>();
        const auto messages = std::make_shared<parsing::StunMessageFactory>();
        const auto headerReader = std::make_shared<parsing::StunHeaderReader>();
        const auto attributeReaders = std::make_shared<parsing::StunAttributeReaderFactory>();
        parsing::StunMessageReader reader(headerReader, messages, attributeReaders->GetAttributeHeaderReader(),
                                          attributeReaders, nullptr);
        const auto writer =
            parsing::StunMessageWriterFactory(buffers, std::make_shared<parsing::StunAttributeFactory>(),
                                              std::make_shared<parsing::StunAttributeWriterFactory>(buffers))
                .CreateStunMessageWriter();
        tavrin::protocol::sdp::IceCredentials local;
        local.isSet = true;
        local.username = "AAAAaaaaAAAAaaaa";
        // Copied after `isSet` is true, so both sides count as set and differ in username alone.
        tavrin::protocol::sdp::IceCredentials remote = local;
        remote.username = "BBBB";
        const auto localEndpoint = std::make_shared<network::Endpoint>(
            boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), 5000));
        const StunMessageTime now = clock->GetSteadyClockTimePoint();
        // The local endpoint is shared, so the remote port is what makes the address pairs
        // distinct: 16 connections take ports 6000 to 6015. The collection is looked up by address
        // pair, and a repeated port would make two connections share one.
        for (size_t i = 0; i < count; ++i) {
            const auto remoteEndpoint = std::make_shared<network::Endpoint>(boost::asio::ip::udp::endpoint(
                boost::asio::ip::address_v4::loopback(), static_cast<uint16_t>(6000 + i)));
            const auto candidate = std::make_shared<StunCandidate>(
                StunCandidateOrigin::kApplication, tavrin::protocol::sdp::SdpCandidateAttributeCandidateType::kHost,
                std::unordered_set<tavrin::protocol::sdp::SdpCandidateAttributeComponentIdType>{}, local, remote,
                remoteEndpoint, 1);
            auto connection = factory->CreateStunConnection(
                candidate, network::SocketId(network::ProtocolType::kUdp, network::Port(5000)),
                std::make_shared<network::SenderReceiverSocketAddressPair>(remoteEndpoint, localEndpoint));
            // A few answered checks each, 20 to 50 ms round trips, the last one 1 s ago.
            for (int ping = 0; ping < 4; ++ping) {
                // Connection index and ping number in the first two bytes, zeros elsewhere, give
                // each exchange its own id. Request and response are written with the same id, as
                // STUN pairs a response with its request by transaction id.
                parsing::StunTransactionId id{};
                id[0] = static_cast<uint8_t>(i);
                id[1] = static_cast<uint8_t>(ping);
                auto request = messages->CreateStunMessage(parsing::StunMessageClass::kRequest,
                                                           parsing::StunMessageMethod::kBinding);
                memory::Buffer2 requestBytes;
                writer->AddToBuffer(true, request, id, &requestBytes);
                // With the clock at 100 s, pings 0 to 3 go out at 95, 96, 97 and 98 s, so history
                // is fed to the connection in time order.
                const StunMessageTime sent = now - std::chrono::seconds(4 - ping) - 1s;
                connection->SetLastOutgoingPingTime(sent, request);
                auto response = messages->CreateStunMessage(parsing::StunMessageClass::kSuccessResponse,
                                                            parsing::StunMessageMethod::kBinding);
                memory::Buffer2 responseBytes;
                writer->AddToBuffer(true, response, id, &responseBytes);
                // Moved into the member before the view is made, so the viewed bytes outlive this
                // pass. The view has to come from the stored buffer, because `responseBytes` has
                // been moved from.
                buffersKept.push_back(std::move(responseBytes));
                const memory::Buffer2View<const uint8_t*> view(buffersKept.back());
                std::shared_ptr<parsing::StunHeader> header;
                std::shared_ptr<parsing::StunMessage> received;
                // The header comes first because building the message takes it as input. The
                // connection is then given the message parsed back from bytes, not the one built
                // above.
                headerReader->TryRead(view, &header);
                reader.TryBuildMessageStructure(view, header, &received);
                // Connection 0 sees 20, 30, 40, 50 ms and connection 1 sees 30, 40, 50, 20: the
                // same four values, rotated by index. The pattern repeats after four connections,
                // so connections 0 and 4 have equal histories.
                connection->SetLastIncomingPongTime(sent + std::chrono::milliseconds(20 + 10 * ((i + ping) % 4)),
                                                    received);
            }
            collection->TryAddConnection(connection);
            all.push_back(connection);
        }
        logger = std::make_shared<logging::Logger>("IceBench", boost::none, false);
        strategy = std::make_shared<ActiveStunConnectionSelectionStrategy>(
            clock, std::make_shared<const StunConnectionPriorityCalculator>(logger), collection, logger);
        provider = std::make_shared<ActiveStunConnectionProvider>(
            tavrin::protocol::sdp::SdpCandidateAttributeComponentIdType::kRtp, strategy, logger);
    }

    // Initialised here, before the constructor body runs, because the body passes it to the
    // factory and reads the time from it.
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>();
    std::shared_ptr<StunConnectionCollection> collection;
    std::vector<std::shared_ptr<StunConnection>> all;
    std::vector<memory::Buffer2> buffersKept;
    std::shared_ptr<logging::Logger> logger;
    std::shared_ptr<ActiveStunConnectionSelectionStrategy> strategy;
    std::shared_ptr<ActiveStunConnectionProvider> provider;
};

// Each iteration times a batch of real selections, then a batch of the reference scan, so both run
// under the same machine conditions. Building the connections happens before the loop and enters
// neither time nor allocation count.
void BM_IceActiveConnectionSelection(benchmark::State& state) {
    Connections connections(static_cast<size_t>(state.range(0)));
    std::chrono::nanoseconds ours{0};
    std::chrono::nanoseconds reference{0};
    uint64_t allocations = 0;
    uint64_t items = 0;
    // Storing the reference result in an atomic keeps the scan from being optimised away.
    std::atomic<const StunConnection*> sink{nullptr};
    // Warm-up: the ranking table grows to the collection's size once.
    connections.provider->TrySetActiveStunConnection(nullptr);
    for (auto _ : state) {
        // Read before the clock starts, and again after it stops, so counting stays outside the
        // timed stretch and covers the selection alone.
        const uint64_t before = bench::AllocationCount();
        auto start = std::chrono::steady_clock::now();
        for (size_t i = 0; i < kBatch; ++i) {
            benchmark::DoNotOptimize(connections.provider->TrySetActiveStunConnection(nullptr));
        }
        const auto oursTime = std::chrono::steady_clock::now() - start;
        allocations += bench::AllocationCount() - before;
        start = std::chrono::steady_clock::now();
        for (size_t i = 0; i < kBatch; ++i) {
            const StunConnection* best = nullptr;
            // Starting from the maximum lets the first connection with a smaller round trip win.
            StunMessageDuration bestRtt = StunMessageDuration::max();
            for (const auto& entry : connections.collection->GetAddressPairToStunConnection()) {
                StunMessageDuration rtt;
                // `rtt` is read only after the call succeeds, so a connection without a value is
                // skipped. The strict comparison keeps the earlier of two equal ones; if none has
                // a value, `best` stays null.
                if (entry.second->TryGetWeightedRtt(&rtt) && rtt < bestRtt) {
                    bestRtt = rtt;
                    best = entry.second.get();
                }
            }
            sink.store(best, std::memory_order_relaxed);
        }
        reference += std::chrono::steady_clock::now() - start;
        ours += oursTime;
        items += kBatch;
        // Reports the selection time alone, for the whole batch of 64. The reference scan affects
        // neither the reported time nor the number of iterations chosen from it.
        state.SetIterationTime(std::chrono::duration<double>(oursTime).count());
    }
    // Divides by packets, not iterations: 1000 iterations are 64000 packets, so 6.4 ms in total
    // gives 100 ns.
    state.counters["ns/packet"] = static_cast<double>(ours.count()) / static_cast<double>(items);
    state.counters["reference_ns/packet"] = static_cast<double>(reference.count()) / static_cast<double>(items);
    // Both totals cover the same number of packets, so the count cancels out: 100 ns against 25 ns
    // gives 4.
    state.counters["ratio"] = static_cast<double>(ours.count()) / static_cast<double>(reference.count());
    state.counters["allocs/packet"] = static_cast<double>(allocations) / static_cast<double>(items);
    state.SetItemsProcessed(static_cast<int64_t>(items));
}
// Manual time is what makes the library use the value from `SetIterationTime`; without it the
// reference scan would be counted too.
BENCHMARK(BM_IceActiveConnectionSelection)->Arg(1)->Arg(4)->Arg(16)->UseManualTime();

}  // namespace
