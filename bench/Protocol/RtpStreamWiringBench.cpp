// The RTP roads end to end, per packet: the socket-ending send pipeline (subscription payload to the
// socket) and the receive road (datagram through the handler and the receive pipeline to the stream
// origin), both with SRTP, for Opus (80-byte frames) and for H.264 (1200 bytes, three header
// extensions, RED and ULPFEC negotiated), at 1000 and 10000 packets per second of clock time. The
// reference in the same run is one allocation and one copy of a packet; and, in alternating blocks
// with each road, the bare SRTP crypto of datagrams of the same size (AES-128-CTR and HMAC-SHA1
// with precomputed pads): the road's "ratio" is its time over that of the crypto alone. The crypto
// takes as many distinct datagrams as the road takes packets, each prepared before the timing, so
// that both find their input equally far from the cache.
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Memory/RecyclingBufferPool.h"
#include "Common/Network/Endpoint.h"
#include "Pipeline/FrameTrackingUtilities.h"
#include "Pipeline/PayloadBuilder.h"
#include "Protocol/Sdp/SdpBuilderFactory.h"
#include "Protocol/Sdp/SdpLineFactory.h"
#include "Protocol/Sdp/SdpMediaBuilderFactory.h"
#include "Protocol/Sdp/SdpObjectFactory.h"
#include "Protocol/Stun/StunCandidate.h"
#include "Protocol/Stun/StunConnection.h"
#include "Protocol/Stun/StunConnectionPriorityCalculator.h"
#include "Protocol/Stun/StunRequestMessageTrackerFactory.h"
#include "Rtp/Fec/FecHeaderReader.h"
#include "Rtp/Fec/FecMaskArray.h"
#include "Rtp/Fec/FecMessageReader.h"
#include "Rtp/Fec/FecPayloadGenerator.h"
#include "Rtp/Fec/FecPayloadWithAssociatePayloadsFactory.h"
#include "Rtp/Parsing/RtpMessageReaderFactory.h"
#include "Rtp/RtpKeyDerivationCalculatorFactory.h"
#include "Rtp/RtpMessageHandler.h"
#include "Rtp/RtpStreamDestinationFactory.h"
#include "Rtp/RtpStreamSourceFactory.h"
#include "Support/AllocationCounter.h"
#include "Support/BareSrtp.h"
#include "Support/Race.h"

#include <benchmark/benchmark.h>
#include <boost/asio/ip/udp.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tavrin;
using namespace tavrin::protocol::rtp;
using pipeline::Payload;
using pipeline::PayloadContainer;

// Goes into the description's `a=ssrc` line, the send pipeline and the payload identifier. The
// three have to agree, since the description is what both roads are set up from.
constexpr uint32_t kRtpStreamWiringBenchSsrc = 0x2a3b4c5d;
// Sets both the packets prepared and, divided by `kBlock`, the iterations. It also stays below
// 65536, so that the 16-bit sequence numbers of the bare datagrams are distinct.
constexpr int64_t kRtpStreamWiringBenchPackets = 20000;

// Steady and system time both read one microsecond counter, which the road lambdas and the warm-up
// move by one packet interval. No real time enters, so a run covers the same span of clock time on
// a fast machine and on a slow one.
class RtpStreamWiringBenchBenchClock : public environment::ITimeProvider {
public:
    std::time_t GetTime() const override { return 0; }
    boost::posix_time::ptime GetPosixLocalTime() const override { return {}; }
    boost::posix_time::ptime GetPosixUniversalTime() const override { return {}; }
    SteadyClockTimePoint GetSteadyClockTimePoint() const override {
        return SteadyClockTimePoint(std::chrono::microseconds(now.load()));
    }
    SystemClockTimePoint GetSystemClockTimePoint() const override {
        return SystemClockTimePoint(std::chrono::microseconds(now.load()));
    }
    std::atomic<int64_t> now{1000000000};
};

// Hands out one key, made once, as the connection's retriever hands out its negotiated one, and reads
// its tag length where it lies as that one does.
class BenchRetriever : public protocol::crypto::IDtlsContextRetriever {
public:
    BenchRetriever() {
        memory::BufferFactory factory;
        memory::Buffer2 key = factory.CreateBuffer2(16, 16);
        memory::Buffer2 salt = factory.CreateBuffer2(14, 14);
        // The bytes are written before the buffers are moved into the key object, which is const
        // from then on and shared by the copies of `candidate_`.
        std::memset(key.GetFragment(0).GetBytes(), 7, 16);
        std::memset(salt.GetFragment(0).GetBytes(), 9, 14);
        candidate_ = {protocol::crypto::kSrtpAes128CmSha1_80,
                      std::make_shared<const protocol::crypto::SrtpCryptoKey>(std::move(key), std::move(salt)),
                      boost::none};
    }
    void Print(std::ostream* stream) const override { *stream << "BenchRetriever"; }
    bool IsEnabled() const override { return true; }
    bool TryGetProtectionProfilesAndCryptoKeys(
        protocol::crypto::CryptoType,
        std::vector<protocol::crypto::ProtectionProfileAndCryptoKey>* out) const override {
        out->push_back(candidate_);
        return true;
    }
    // Succeeds from the first call on, without a candidate having been verified or set before, so
    // the roads have their key from the first packet.
    bool TryGetVerifiedProtectionProfileAndCryptoKey(
        protocol::crypto::CryptoType, protocol::crypto::ProtectionProfileAndCryptoKey* out) const override {
        *out = candidate_;
        return true;
    }
    bool TryGetVerifiedAuthenticationTagLength(protocol::crypto::CryptoType, size_t* length) const override {
        *length = candidate_.protectionProfile->AuthenticationTagLength;
        return true;
    }
    void SetVerifiedProtectionProfileAndCryptoKey(protocol::crypto::CryptoType,
                                                  const protocol::crypto::ProtectionProfileAndCryptoKey&) override {}

private:
    protocol::crypto::ProtectionProfileAndCryptoKey candidate_;
};

// Keeps what it is given when asked to, else lets it go.
class BenchSocketManager final : public network::ISocketManager {
public:
    std::unique_ptr<disposable::IDisposable> AddSocket(const std::shared_ptr<network::ISocketReaderWriter>&) override {
        return nullptr;
    }
    // The returned optional holds a value, a null pointer, which is not the same as an empty
    // optional. The completion callback is dropped without being called. Datagrams are counted
    // whether they are kept or not.
    std::optional<std::shared_ptr<network::ISocketReaderWriter>> WriteData(
        const network::SocketId&, const std::shared_ptr<network::SenderReceiverSocketAddressPair>&,
        memory::Buffer2&& data, WriteCompletionType&&) override {
        if (keep) {
            kept.push_back(std::move(data));
        }
        ++written;
        return std::shared_ptr<network::ISocketReaderWriter>();
    }
    void Dispatch(const network::SocketId&, std::function<void()>&&) override {}
    bool TryGetThreadSafeDispatcher(const network::SocketId&,
                                    std::shared_ptr<threading::ThreadsafeDispatcher>*) const override {
        return false;
    }
    // `Send` turns this on for the last warm-up packet alone, to learn a datagram's size.
    // `Receive` leaves it on for all the packets it sends, and then feeds `kept` to the receive
    // road.
    bool keep = false;
    uint64_t written = 0;
    std::vector<memory::Buffer2> kept;
};

// Answered "now", so that it stays the active connection however far the clock runs.
class AnsweredStunConnection final : public protocol::stun::StunConnection {
public:
    AnsweredStunConnection(const std::shared_ptr<RtpStreamWiringBenchBenchClock>& clock,
                           const std::shared_ptr<protocol::stun::StunCandidate>& candidate,
                           const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair,
                           const std::shared_ptr<const event::EventHandlerFactory>& events)
        : StunConnection(clock->GetSteadyClockTimePoint(), candidate,
                         network::SocketId(network::ProtocolType::kUdp, network::Port(5000)), pair,
                         protocol::stun::StunRequestMessageTrackerFactory().CreateStunRequestMessageTracker(), events),
          clock_(clock) {}
    // A constant answer that is there from the start, although no STUN exchange has run to measure
    // one.
    bool TryGetWeightedRtt(protocol::stun::StunMessageDuration* rtt) const override {
        *rtt = protocol::stun::StunMessageDuration(20000);
        return true;
    }
    protocol::stun::StunMessageTime GetLastIncomingPongTime() const override {
        return clock_->GetSteadyClockTimePoint();
    }

private:
    // The base class is given just the time at construction; the clock itself is kept here so that
    // the pong time can move along with it.
    const std::shared_ptr<RtpStreamWiringBenchBenchClock> clock_;
};

// The far end of the receive road. It counts the messages that arrive and ignores NACKs and new
// frames; the count goes into the report, where it shows how many packets made it through.
class Origin : public IRtpMessageSourceWithFeedback {
public:
    void Print(std::ostream* stream) const override { *stream << "Origin"; }
    void PublishRtpMessage(const std::shared_ptr<Payload>&) override { ++published; }
    void PublishNack(const Nack&) override {}
    void PublishNewFrame(const NewFrame&) override {}
    StreamIdentifier GetIdentifier() const override { return StreamIdentifier(1); }
    uint64_t published = 0;
};

// What sets one stream apart from another. `payloadType` must be one that `media` maps,
// `clockStep` is in ticks of the clock rate given there, and `extensions` makes `Published` put a
// header extension block before the media bytes.
struct Kind {
    std::string media;
    size_t payloadLength;
    uint8_t payloadType;
    uint32_t clockStep;
    bool extensions;
};

const Kind kOpus{"m=audio 9 UDP/TLS/RTP/SAVPF 111\r\nc=IN IP4 0.0.0.0\r\na=rtpmap:111 opus/48000/2\r\n", 80, 111, 960,
                 false};
// 3000 ticks at 90000 Hz are a thirtieth of a second, and each packet gets a timestamp of its own.
// The extension ids in the `extmap` lines have to match those in the block that `Published`
// writes.
const Kind kH264{
    "m=video 9 UDP/TLS/RTP/SAVPF 102 120 121\r\nc=IN IP4 0.0.0.0\r\na=rtpmap:102 H264/90000\r\n"
    "a=rtpmap:120 red/90000\r\na=rtpmap:121 ulpfec/90000\r\n"
    "a=extmap:3 http://www.webrtc.org/experiments/rtp-hdrext/abs-send-time\r\n"
    "a=extmap:5 http://www.webrtc.org/experiments/rtp-hdrext/playout-delay\r\n"
    "a=extmap:8 http://tavrin.net/rtp-hdrext/ext-marker\r\n",
    1200, 102, 3000, true};

// Everything one run needs: both roads over the same description.
struct Roads {
    // Parses the description first, because both roads are built from the resulting media section,
    // then registers the connection that the send pipeline writes to, and last builds the pipeline
    // and the handler. The members with initializers in the class are ready before this body runs.
    explicit Roads(const Kind& kind) : kind(kind) {
        const auto disposables = std::make_shared<disposable::DisposableFactory>();
        protocol::sdp::SdpObjectFactory sdpObjects(std::make_shared<protocol::sdp::SdpBuilderFactory>(disposables),
                                                   std::make_shared<protocol::sdp::SdpMediaBuilderFactory>(disposables),
                                                   std::make_shared<protocol::sdp::SdpLineFactory>(), logger);
        std::shared_ptr<protocol::sdp::Sdp> sdp;
        // The session lines, the stream's own section and the SSRC line are joined into one text.
        // The SSRC is written in decimal, as SDP has it: 0x2a3b4c5d becomes 708529245.
        sdpObjects.GetReader()->TryRead("v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n" + kind.media +
                                            "a=ssrc:" + std::to_string(kRtpStreamWiringBenchSsrc) + " cname:a\r\n",
                                        &sdp);
        // `kind.media` holds one `m=` line, so the first section is the stream's.
        media = sdp->GetSdpMedias().front();

        const auto local = std::make_shared<network::Endpoint>(
            boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), 5000));
        const auto remote = std::make_shared<network::Endpoint>(
            boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), 6000));
        // The remote end comes first, as the sender: this is the pair of an incoming datagram, and
        // `Receive` passes it to the handler as it is.
        pair = std::make_shared<network::SenderReceiverSocketAddressPair>(remote, local);
        const auto candidate = std::make_shared<protocol::stun::StunCandidate>(
            protocol::stun::StunCandidateOrigin::kNetwork, protocol::sdp::SdpCandidateAttributeCandidateType::kUnknown,
            std::unordered_set<protocol::sdp::SdpCandidateAttributeComponentIdType>{}, protocol::sdp::IceCredentials(),
            protocol::sdp::IceCredentials(), nullptr, 1);
        // The selection strategy below draws on this collection, and this is the one connection in
        // it, so there is nothing else for the send road to choose.
        connections->TryAddConnection(std::make_shared<AnsweredStunConnection>(clock, candidate, pair, events));
        const auto strategy = std::make_shared<protocol::stun::ActiveStunConnectionSelectionStrategy>(
            clock, std::make_shared<protocol::stun::StunConnectionPriorityCalculator>(logger), connections, logger);
        const auto points = std::make_shared<statistics::PointFactory>(clock);
        const auto fecReader = std::make_shared<fec::FecMessageReader>(std::make_shared<fec::FecHeaderReader>());
        // The factory is a temporary and is gone after this statement; what stays is the pipeline
        // it stores in `send`. The same SSRC and the same media section are passed for each of the
        // parameters that take one.
        RtpStreamDestinationFactory(
            bufferFactory, payloadFactory, std::make_shared<RtpKeyDerivationCalculatorFactory>(bufferFactory),
            std::make_shared<RtpStreamDestinationFactory::StatisticsManager>(), clock, disposables, points,
            std::make_shared<fec::FecEncodingStrategyFactory>(
                bufferFactory, fecReader, std::make_shared<fec::FecPayloadGenerator>(bufferFactory),
                std::make_shared<fec::FecPayloadWithAssociatePayloadsFactory>(fecReader),
                std::make_shared<fec::FecMaskArrayFactory>(), logger),
            std::make_shared<ByteCountStatisticUpdatingRtpStreamSourceFactory>(points),
            std::make_shared<FrameCountingFilterFactory>(clock,
                                                         std::make_shared<pipeline::FrameTrackingUtilities>(points)),
            logger)
            .CreateSocketEndingRtpStreamDestinationPipeline(
                SubscriptionStreamIdentifier(1), parsing::RtpSsrc(kRtpStreamWiringBenchSsrc),
                parsing::RtpSsrc(kRtpStreamWiringBenchSsrc), media, media, media, nullptr, sockets, strategy, {},
                nullptr, retriever, logger, &send);

        handler = std::make_shared<RtpMessageHandler>(
            std::make_shared<RtpBufferToPipelinePayloadConverter>(
                std::make_shared<parsing::RtpHeaderReader>(), readers.CreateRtpReader(),
                std::make_shared<RtpMessageToPipelinePayloadConverter>(clock), bufferFactory),
            nullptr,
            std::make_shared<RtpStreamSourceFactory>(
                bufferFactory, payloadFactory, clock,
                std::make_shared<RtpKeychainFactory>(
                    std::make_shared<RtpKeyDerivationCalculatorFactory>(bufferFactory)),
                std::make_shared<RtpStreamSourceFactory::StatisticsManager>(), logger),
            bufferFactory, disposables, events,
            std::vector<std::shared_ptr<pipeline::IPayloadFilter2<RtpMessageHandler::Flow>>>{}, logger);
        // The send pipeline was given this same retriever. The shared key is what lets the handler
        // decrypt the datagrams that the send road has made.
        handler->SetDtlsContextRetriever(retriever);
        registration = handler->AddIStream(media, media, media, origin);
    }

    // A payload as a subscription delivers it: media bytes after the header extension, if any.
    std::shared_ptr<Payload> Published(uint64_t sequenceNumber) const {
        // The buffer begins with the extension block, or with the media if there is none. Unlike
        // `MakeRtp` in the filter benchmark, it holds no room for the fixed RTP header.
        const size_t extensionLength = kind.extensions ? 16 : 0;
        memory::Buffer2 data =
            bufferFactory->CreateBuffer2(extensionLength + kind.payloadLength, extensionLength + kind.payloadLength);
        uint8_t* bytes = data.GetFragment(0).GetBytes();
        std::memset(bytes, 0x5a, extensionLength + kind.payloadLength);
        if (kind.extensions) {
            // abs-send-time (3 bytes), playout-delay (3 bytes), ext-marker (1 byte), then padding.
            const uint8_t block[16] = {0xbe, 0xde, 0x00, 0x03, 0x32, 1, 2, 3, 0x52, 0, 0x10, 0x20, 0x80, 0, 0, 0};
            // Overwrites the front of the fill pattern. The block must stay as long as
            // `extensionLength`, 16 bytes, or the media would begin at the wrong place.
            std::memcpy(bytes, block, sizeof(block));
        }
        pipeline::rtp::RtpPayloadInfo info;
        info.type = kind.payloadType;
        info.extensionHeaderSize = static_cast<uint32_t>(extensionLength);
        pipeline::PayloadBuilder builder;
        // Sequence numbers start at 65536, so the 16-bit number on the wire starts at 0 with one
        // rollover already counted. The highest that `Send` uses is 65536 + 22199 = 87735, so no
        // second rollover falls into a run. The local timestamp is the clock's at the time of
        // making, not of sending.
        builder.WithMediaData(std::move(data))
            .WithMediaType(pipeline::MediaType::kRtp)
            .WithSequenceNumber(65536 + sequenceNumber)
            .WithRtpTimeStamp(kind.clockStep * sequenceNumber)
            .WithLocalTimeStamp(clock->GetSteadyClockTimePoint().time_since_epoch())
            .WithPayloadIdentifier(pipeline::PayloadIdentifier(kRtpStreamWiringBenchSsrc))
            .WithPayloadInfo(pipeline::PayloadInfo(info, pipeline::MediaType::kRtp));
        return builder.BuildPayloadWithMoving();
    }

    // A copy, so that `Published` does not depend on the caller's object.
    const Kind kind;
    const std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("Bench", boost::none, false);
    const std::shared_ptr<RtpStreamWiringBenchBenchClock> clock = std::make_shared<RtpStreamWiringBenchBenchClock>();
    const std::shared_ptr<memory::BufferFactory> bufferFactory = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory = std::make_shared<pipeline::PayloadFactory>();
    const std::shared_ptr<const event::EventHandlerFactory> events =
        std::make_shared<const event::EventHandlerFactory>(std::make_shared<const disposable::DisposableFactory>());
    // Uses `events` in its initializer and therefore has to be declared after it, as members are
    // initialized in the order of their declaration.
    const std::shared_ptr<protocol::stun::StunConnectionCollection> connections =
        std::make_shared<protocol::stun::StunConnectionCollection>(events);
    const std::shared_ptr<BenchSocketManager> sockets = std::make_shared<BenchSocketManager>();
    const std::shared_ptr<BenchRetriever> retriever = std::make_shared<BenchRetriever>();
    const parsing::RtpMessageReaderFactory readers;
    const std::shared_ptr<Origin> origin = std::make_shared<Origin>();
    std::shared_ptr<protocol::sdp::SdpMedia> media;
    std::shared_ptr<network::SenderReceiverSocketAddressPair> pair;
    std::shared_ptr<RtpStreamDestinationFactory::Pipeline> send;
    std::shared_ptr<RtpMessageHandler> handler;
    // Declared last, so it is destroyed first, while the handler that issued it and the origin it
    // refers to still exist.
    std::unique_ptr<disposable::IDisposable> registration;
};

// The benchmark's argument is the packet length. Source and contents are the same in each pass;
// what repeats is the new buffer and the copy into it.
void BM_CopyPacketReference(benchmark::State& state) {
    const auto factory = std::make_shared<memory::BufferFactory>();
    std::vector<uint8_t> packet(static_cast<size_t>(state.range(0)), 0x5a);
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        memory::Buffer2 copy = factory->CreateBuffer2(packet.size(), packet.size() + 16);
        std::memcpy(copy.GetFragment(0).GetBytes(), packet.data(), packet.size());
        benchmark::DoNotOptimize(copy.GetFragment(0).GetBytes());
    }
}
// The two sizes are 102 and 1238 bytes: header, payload and 10-byte tag, with 16 bytes of
// extensions for the larger one.
BENCHMARK(BM_CopyPacketReference)->Arg(12 + 80 + 10)->Arg(12 + 16 + 1200 + 10);

// Must divide the number of packets: 20000 / 32 is 625 blocks with nothing left over. With a
// remainder some packets would go unused, and a block prepared at the end of the range could reach
// past the last slot in `Send`.
constexpr size_t kBlock = 32;

// Keys for the bare crypto; any fixed keys do, the work does not depend on them.
tavrin::bench::SessionKeys BareKeys() {
    // These are set directly as session keys, the authentication key included, so the bare crypto
    // has no key derivation to do. The roads are given a key and a salt instead.
    tavrin::bench::SessionKeys keys{};
    keys.key.fill(7);
    keys.salt.fill(9);
    keys.authenticationKey.fill(11);
    return keys;
}

// Datagrams of `size` bytes protected by the bare crypto, for it to take apart again.
std::vector<std::vector<uint8_t>> BareDatagrams(tavrin::bench::BareOpenSsl* bare, size_t size, size_t count) {
    std::vector<std::vector<uint8_t>> datagrams;
    // What lies between header and tag. `size` must be at least the sum of the two, as the
    // unsigned subtraction would wrap otherwise.
    const size_t payloadLength = size - tavrin::bench::kBareSrtpHeaderLength - tavrin::bench::kBareSrtpTagLength;
    for (size_t n = 0; n < count; ++n) {
        std::vector<uint8_t> datagram(size, 0x5a);
        // The first byte of an RTP header: version 2, with no padding, extension or CSRC entries.
        datagram[0] = 0x80;
        // The sequence number, high byte first: 300 is written as 0x01, 0x2c. Numbers repeat from
        // 65536 datagrams on, which is far above the count used here.
        datagram[2] = static_cast<uint8_t>(n >> 8);
        datagram[3] = static_cast<uint8_t>(n);
        // Works in place on the datagram. The rollover count 0 has to be the one that `Receive`
        // passes to `Unprotect`, because SRTP includes it in both the keystream and the tag.
        bare->Protect(datagram.data(), payloadLength, 0);
        datagrams.push_back(std::move(datagram));
    }
    return datagrams;
}

// `interleaved`: each block's payloads are made just before it, as a packetizer makes them, so their
// blocks come from what the road freed; otherwise all are made before the timing, and the road's
// frees of 20,000 blocks in a row take the allocator's slow path.
void Send(benchmark::State& state, const Kind& kind, bool interleaved) {
    Roads roads(kind);
    // Microseconds of clock time per packet: 1000 for 1000 packets per second, 100 for 10000. A
    // rate above one million would give 0 and stop the clock.
    const int64_t step = 1000000 / state.range(0);
    // The road runs in steady state before the timing starts: past the lookback cache's length, each
    // packet sent lets the oldest one go.
    constexpr int64_t kWarmUp = 2200;
    // Slots 0 to 2199 are for the warm-up and the 20000 after them for the timing. Sending moves a
    // payload out of its slot, so a slot serves once unless `publish` fills it again.
    std::vector<std::shared_ptr<Payload>> payloads(kWarmUp + kRtpStreamWiringBenchPackets);
    const auto publish = [&](int64_t first, int64_t count) {
        for (int64_t n = first; n < first + count; ++n) {
            payloads[n] = roads.Published(static_cast<uint64_t>(n));
        }
    };
    // Made ahead, all 22200 payloads carry the clock's starting time as their local time.
    // Interleaved, those of a block carry the time at which the block was made.
    publish(0, interleaved ? kWarmUp : kWarmUp + kRtpStreamWiringBenchPackets);
    for (int64_t n = 0; n < kWarmUp; ++n) {
        roads.clock->now += step;
        // The last datagram of the warm-up, as the road writes it, gives the bare crypto its packet
        // size; the timed packets follow it in order.
        roads.sockets->keep = n == kWarmUp - 1;
        // The payload is moved in, so that this vector holds no reference to it and the road alone
        // decides how long its buffer lives.
        roads.send->ApplyFilters(PayloadContainer(std::move(payloads[n])));
    }
    roads.sockets->keep = false;
    // Relies on the last warm-up packet having reached the socket manager, since `front` needs an
    // element. Should the road write several datagrams for that packet, the first one gives the
    // size.
    const size_t size = roads.sockets->kept.front().GetTotalSize();
    // All that follows the fixed header counts as payload for the bare crypto, so the road's
    // extension bytes are included in its work.
    const size_t payloadLength = size - tavrin::bench::kBareSrtpHeaderLength - tavrin::bench::kBareSrtpTagLength;
    tavrin::bench::BareOpenSsl bare(BareKeys());
    std::vector<std::vector<uint8_t>> plainDatagrams;
    plainDatagrams.reserve(kRtpStreamWiringBenchPackets);
    // One datagram for each timed packet. `Protect` encrypts in place, so they are made as
    // separate buffers and not as one that is used again and again.
    for (int64_t n = 0; n < kRtpStreamWiringBenchPackets; ++n) {
        std::vector<uint8_t> datagram(size, 0x5a);
        datagram[0] = 0x80;
        datagram[2] = static_cast<uint8_t>(n >> 8);
        datagram[3] = static_cast<uint8_t>(n);
        plainDatagrams.push_back(std::move(datagram));
    }
    tavrin::bench::RaceReference(
        state,
        [&](uint64_t n) {
            roads.clock->now += step;
            // Goes on where the warm-up stopped: the first timed packet is slot 2200 with sequence
            // number 67736, so the road sees no gap between the two phases.
            roads.send->ApplyFilters(PayloadContainer(std::move(payloads[kWarmUp + n % kRtpStreamWiringBenchPackets])));
        },
        [&](uint64_t n) {
            // The upper bits of `n` serve as the rollover count, which goes with the 16-bit
            // numbers in the datagrams. It stays 0 for the 20000 packets of a run.
            bare.Protect(plainDatagrams[n % kRtpStreamWiringBenchPackets].data(), payloadLength,
                         static_cast<uint32_t>(n >> 16));
        },
        kBlock,
        [&](uint64_t first, size_t count) {
            // Fills the slots the coming block will take. The last block starts at 19968 and ends
            // with slot 2200 + 19999, the last of the vector. Made ahead, there is nothing left to
            // do here.
            if (interleaved) {
                publish(kWarmUp + static_cast<int64_t>(first % kRtpStreamWiringBenchPackets),
                        static_cast<int64_t>(count));
            }
        });
    // Includes the 2200 warm-up packets and whatever else the road wrote. With one datagram per
    // payload, a full run shows 22200.
    state.counters["sent"] = static_cast<double>(roads.sockets->written);
    state.counters["bytes"] = static_cast<double>(size);
}

// Makes its input with the send road, lays each datagram out as a socket would deliver it, and
// then races the receive road against the bare crypto's check and decryption.
void Receive(benchmark::State& state, const Kind& kind) {
    Roads roads(kind);
    const int64_t step = 1000000 / state.range(0);
    // The datagrams the peer sends: our own send road's, authenticated and encrypted.
    roads.sockets->keep = true;
    // The clock stands still during this, so the whole input is made at a single moment of clock
    // time. It starts moving with the first datagram received.
    for (int64_t n = 0; n < kRtpStreamWiringBenchPackets; ++n) {
        roads.send->ApplyFilters(PayloadContainer(roads.Published(static_cast<uint64_t>(n))));
    }
    // Each in a block of its own from a recycling pool, as the UDP socket hands datagrams over: the
    // send road may write one in several fragments, or share its blocks with what its FEC encoder
    // keeps. The pool keeps every block, so that none goes back to the heap while the road runs.
    auto& datagrams = roads.sockets->kept;
    // The pool's blocks are all of one size, so the longest datagram sets it.
    size_t largest = 0;
    for (const memory::Buffer2& datagram : datagrams) {
        largest = std::max<size_t>(largest, datagram.GetTotalSize());
    }
    const memory::RecyclingBufferPool blocks(largest, datagrams.size() * (largest + 64));
    for (memory::Buffer2& datagram : datagrams) {
        memory::Buffer2 received = blocks.CreateBuffer2(datagram.GetTotalSize());
        uint8_t* bytes = received.GetFragment(0).GetBytes();
        // Joins the fragments in order into one contiguous block. Their sizes add up to the total
        // the block was made for, so the last copy ends at its end.
        for (size_t index = 0; index < datagram.GetNumberOfFragments(); ++index) {
            const memory::BufferFragment& fragment = datagram.GetFragment(index);
            std::memcpy(bytes, fragment.GetBytes(), fragment.size);
            bytes += fragment.size;
        }
        // `datagrams` refers to the socket manager's own list. The assignment lets go of the send
        // road's buffer and puts the contiguous copy in its place.
        datagram = std::move(received);
    }
    // The first datagram's size stands for all of them: the bare crypto works at this one size
    // throughout.
    const size_t size = datagrams.front().GetTotalSize();
    const size_t payloadLength = size - tavrin::bench::kBareSrtpHeaderLength - tavrin::bench::kBareSrtpTagLength;
    tavrin::bench::BareOpenSsl bare(BareKeys());
    const auto bareDatagrams = BareDatagrams(&bare, size, datagrams.size());
    // One output buffer for all the bare decryptions; each overwrites the result of the one
    // before, and nobody reads it.
    std::vector<uint8_t> plaintext(size);
    // Gathers failures during the race and is looked at afterwards. `|=` does not short-circuit,
    // so `Unprotect` still runs for each datagram after a refusal and the work stays the same.
    bool refused = false;
    tavrin::bench::RaceReference(
        state,
        [&](uint64_t n) {
            roads.clock->now += step;
            // Moves the datagram out of the list, so a second round would hand over emptied
            // buffers. The fixed iteration count prevents it: 625 blocks of 32 take 20000
            // datagrams.
            roads.handler->HandleMessage(std::move(datagrams[n % datagrams.size()]), nullptr, roads.pair);
        },
        [&](uint64_t n) {
            refused |=
                !bare.Unprotect(bareDatagrams[n % bareDatagrams.size()].data(), payloadLength, 0, plaintext.data());
        },
        kBlock);
    // A failed tag check could end early and make the reference look too fast, so such a run is
    // reported as an error and not as a figure.
    if (refused) {
        state.SkipWithError("the bare crypto refused its own datagram");
    }
    // To be read beside the number of datagrams fed in: a road that drops packets early would look
    // fast, and this count gives it away.
    state.counters["published"] = static_cast<double>(roads.origin->published);
    state.counters["bytes"] = static_cast<double>(size);
}

// Payloads are made block by block here; the `MadeAhead` variant below sends the same stream with
// all of them made before the timing. The difference between the two is the effect of where the
// buffers come from and go to.
void BM_SendOpusSrtp(benchmark::State& state) {
    Send(state, kOpus, true);
}
void BM_SendH264RedUlpfecExtensionsSrtp(benchmark::State& state) {
    Send(state, kH264, true);
}
void BM_SendOpusSrtpMadeAhead(benchmark::State& state) {
    Send(state, kOpus, false);
}
void BM_SendH264RedUlpfecExtensionsSrtpMadeAhead(benchmark::State& state) {
    Send(state, kH264, false);
}
void BM_ReceiveOpusSrtp(benchmark::State& state) {
    Receive(state, kOpus);
}
void BM_ReceiveH264RedUlpfecExtensionsSrtp(benchmark::State& state) {
    Receive(state, kH264);
}

// Each iteration is a block of each; the received datagrams are used once each.
BENCHMARK(BM_SendOpusSrtp)->Arg(1000)->Arg(10000)->Iterations(kRtpStreamWiringBenchPackets / kBlock)->UseManualTime();
// The rates change the clock's step and not the number of packets: 20000 packets are 20 seconds of
// clock time at 1000 per second and 2 seconds at 10000. Whatever the road does by age therefore
// covers ten times as many packets at the higher rate.
BENCHMARK(BM_SendH264RedUlpfecExtensionsSrtp)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(kRtpStreamWiringBenchPackets / kBlock)
    ->UseManualTime();
// The iteration count has to be fixed here, because the payloads are moved out and not made again:
// past 625 blocks the slots would be empty.
BENCHMARK(BM_SendOpusSrtpMadeAhead)->Arg(1000)->Iterations(kRtpStreamWiringBenchPackets / kBlock)->UseManualTime();
BENCHMARK(BM_SendH264RedUlpfecExtensionsSrtpMadeAhead)
    ->Arg(1000)
    ->Iterations(kRtpStreamWiringBenchPackets / kBlock)
    ->UseManualTime();
// With manual time the library reports the times handed to it and not its own measure of the loop,
// which would add the road and the bare crypto together.
BENCHMARK(BM_ReceiveOpusSrtp)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(kRtpStreamWiringBenchPackets / kBlock)
    ->UseManualTime();
BENCHMARK(BM_ReceiveH264RedUlpfecExtensionsSrtp)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(kRtpStreamWiringBenchPackets / kBlock)
    ->UseManualTime();

}  // namespace
