#include "Common/Network/Endpoint.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"

#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <boost/asio/ip/udp.hpp>

namespace {

namespace ip = boost::asio::ip;
using tavrin::network::Endpoint;
using tavrin::network::IEndpoint;
using tavrin::network::SenderReceiverSocketAddressPair;

// What a UDP socket does for every datagram it reads: an endpoint of the sender's address and the
// pair of that endpoint with the socket's own (long-lived) local endpoint.
void BuildPerDatagram(benchmark::State& state, const ip::udp::endpoint& sender, const ip::udp::endpoint& local) {
    const std::shared_ptr<IEndpoint> localEndpoint = std::make_shared<Endpoint>(local);
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        auto pair =
            std::make_shared<SenderReceiverSocketAddressPair>(std::make_shared<Endpoint>(sender), localEndpoint);
        benchmark::DoNotOptimize(pair);
    }
}

void BM_DatagramAddressPairIpv4(benchmark::State& state) {
    BuildPerDatagram(state, ip::udp::endpoint(ip::make_address("198.51.100.7"), 3478),
                     ip::udp::endpoint(ip::make_address("192.0.2.10"), 5000));
}
BENCHMARK(BM_DatagramAddressPairIpv4);

void BM_DatagramAddressPairIpv6(benchmark::State& state) {
    BuildPerDatagram(state, ip::udp::endpoint(ip::make_address("2001:db8:85a3::8a2e:370:7334"), 3478),
                     ip::udp::endpoint(ip::make_address("2001:db8::1"), 5000));
}
BENCHMARK(BM_DatagramAddressPairIpv6);

// The part of the above that is the address text alone.
void BM_AddressTextIpv4(benchmark::State& state) {
    const auto address = ip::make_address("198.51.100.7");
    for (auto _ : state) {
        benchmark::DoNotOptimize(address.to_string());
    }
}
BENCHMARK(BM_AddressTextIpv4);

void BM_AddressTextIpv6(benchmark::State& state) {
    const auto address = ip::make_address("2001:db8:85a3::8a2e:370:7334");
    for (auto _ : state) {
        benchmark::DoNotOptimize(address.to_string());
    }
}
BENCHMARK(BM_AddressTextIpv6);

}  // namespace
