// One master RTP packet on its way to a slave's socket: through the application-track encoder and
// encoding adapter into the slave's outgoing track and written as an application-track message, and
// the same from the master's stream origin through the router, against the same stream sent by one
// plain connection (origin, subscription, the packet handed to the socket as it is) in the same run.
// Packets per second, allocations per packet and copies of the carried packet per packet (a copy
// shows as an outer message whose carried fragment is not the master packet's own block). The
// router's dispatcher runs work inline here, so its figures are the CPU cost of the hop.
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Random/UuidGenerator.h"
#include "Common/Threading/DispatcherFactory.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/ProducerConsumerThreadFactory.h"
#include "Common/Threading/ThreadFactory.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Master/ApplicationTrackEncodingAdapter.h"
#include "Master/ApplicationTrackMessage.h"
#include "Master/ApplicationTrackPayloadEncoder.h"
#include "MediaStream.h"
#include "MediaStreamTrack.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Rtp/RtpPayloadInfo.h"
#include "Protocol/Sdp/SdpBuilderFactory.h"
#include "Protocol/Sdp/SdpLineFactory.h"
#include "Protocol/Sdp/SdpMediaBuilderFactory.h"
#include "Protocol/Sdp/SdpObjectFactory.h"
#include "Webrtc/Master/MasterToSlavePeerConnectionPacketRouterFactory.h"
#include "Webrtc/RtcSessionDescription.h"
#include "Webrtc/StreamAdapterFactory.h"
#include "Webrtc/StreamFactory.h"
#include "Webrtc/StreamIdGenerator.h"
#include "Webrtc/StreamManager.h"
#include "Webrtc/StreamSubscriptionFactory.h"

#include "Support/AllocationCounter.h"
#include "Webrtc/StubPeerConnection.h"

#include <benchmark/benchmark.h>
#include <boost/uuid/random_generator.hpp>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace {

using PayloadPointer = std::shared_ptr<pipeline::Payload>;
using webrtc::master::ApplicationTrackMessage;

// Runs each piece of work on the calling thread before Dispatch or Post returns. There is no queue
// and no second thread, so the timed loop has nothing to wait for and no thread switch to pay for.
class InlineDispatcher : public threading::IDispatcher {
public:
    void Print(std::ostream* stream) const override { *stream << "InlineDispatcher"; }
    void Dispatch(std::function<void()>&& work, const char*) override { work(); }
    // Posted work runs at once too, nested inside whatever posted it and not after it. Work that
    // relies on its poster having finished first would behave differently here than on a queue.
    void Post(std::function<void()>&& work, const char*) override { work(); }
    // True for any caller, since the work runs on whichever thread hands it over.
    bool RunningInThisThread() const override { return true; }
    // There is no state here to protect, but work from two threads would run at the same time. The
    // benchmarks below are registered without Threads, so one thread drives each of them.
    bool IsThreadSafe() const override { return true; }
    // Both ids are this object's own address: it wraps no other dispatcher, and two live instances
    // never have equal ids.
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
};

// Has no RTCP message to offer: both Try methods return false and leave the output pointer as the
// caller passed it, so callers must go by the result.
class NullGenerator : public protocol::rtcp::IRtcpMessageGenerator {
public:
    bool TryGenerateSenderReportMessage(
        const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>&,
        std::shared_ptr<protocol::rtcp::parsing::RtcpDecryptedCompoundMessage>*) override {
        return false;
    }
    bool TryGenerateGoodbye(const std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>&,
                            std::shared_ptr<protocol::rtcp::parsing::RtcpDecryptedCompoundMessage>*) override {
        return false;
    }
    void GenerateTavrinTemporaryMaximumMediaStreamBitRateNotificationOnNextSenderReport(
        const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification&) override {}
};

// Converts nothing. The encoder needs a converter to be built, while the benchmarks publish RTP
// packets only.
class NullConverter : public webrtc::master::IRtcpMessageToPipelinePayloadConverter {
public:
    bool TryConvertToPayload(const std::shared_ptr<protocol::rtcp::parsing::IRtcpMessage>&, const pipeline::MediaType&,
                             std::shared_ptr<pipeline::Payload>*) const override {
        return false;
    }
};

class NullResponder : public protocol::rtcp::ISenderReportResponder {
public:
    bool TryHandleSenderReportPacketFromOrigin(
        const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>&, uint32_t,
        std::shared_ptr<protocol::rtcp::parsing::RtcpDecryptedCompoundMessage>*) override {
        return false;
    }
};

// One stateless object that can be passed wherever building the router asks for any of these five
// factories. Its create methods ignore their arguments and return a new stub each time, so
// whatever the router builds shares nothing through them.
class NullFactories : public webrtc::master::IRtcpMessageGeneratorFactory,
                      public webrtc::master::ISenderReportResponderFactory,
                      public webrtc::master::IRtpForwardingPipelineFactory,
                      public webrtc::master::IStreamStartingRtpMessageHandlerFactory,
                      public webrtc::master::IStreamStartingRtcpMessageHandlerFactory {
public:
    // Accepts every stream offered and drops the data, so that setup succeeds without any receive
    // path behind it.
    class Rtp : public webrtc::master::IStreamStartingRtpMessageHandler {
    public:
        // Success comes with a real registration whose disposal does nothing, so the caller can
        // keep and dispose it like any other; returning true with a null pointer would break that.
        bool TryAddIStream(const std::shared_ptr<protocol::sdp::SdpMedia>&,
                           const std::shared_ptr<protocol::sdp::SdpMedia>&,
                           const std::shared_ptr<protocol::sdp::SdpMedia>&,
                           const std::shared_ptr<protocol::rtp::IRtpMessageSourceWithFeedback>&,
                           std::unique_ptr<disposable::IDisposable>* registration) override {
            *registration = disposable::DisposableFactory().CreateAllDisposable([] {});
            return true;
        }
        void HandleRtpData(const std::shared_ptr<const memory::IBuffer>&) override {}
    };
    class Rtcp : public webrtc::master::IStreamStartingRtcpMessageHandler {
    public:
        void Print(std::ostream* stream) const override { *stream << "Rtcp"; }
        void HandleRtcpData(const std::shared_ptr<const memory::IBuffer>&) override {}
        bool TryAddIStream(const std::vector<protocol::sdp::SdpMediaSsrc>&,
                           const std::shared_ptr<protocol::rtcp::IRtcpSourceOrigin>&,
                           const std::shared_ptr<protocol::sdp::SdpMedia>&,
                           std::unique_ptr<disposable::IDisposable>* registration) override {
            *registration = disposable::DisposableFactory().CreateAllDisposable([] {});
            return true;
        }
        // The same answer for a subscription as the overload above gives for an origin; both are
        // pure virtual variants the router's side may call, and neither keeps a reference to its
        // arguments.
        bool TryAddIStream(const std::vector<protocol::sdp::SdpMediaSsrc>&,
                           const std::shared_ptr<protocol::rtcp::IRtcpSourceSubscription>&,
                           const std::shared_ptr<protocol::sdp::SdpMedia>&,
                           std::unique_ptr<disposable::IDisposable>* registration) override {
            *registration = disposable::DisposableFactory().CreateAllDisposable([] {});
            return true;
        }
        bool FinishAddingIStreams() override { return true; }
    };
    // The base is named through the factory interface because this class has the same short name
    // and hides it inside NullFactories.
    class Pipeline : public IRtpForwardingPipelineFactory::Pipeline {
    public:
        // Leaves the payload as it is. A filter that rewrote it would add its own time to the
        // router's figures and could replace the block that Socket looks for.
        void ApplyFilters(const std::shared_ptr<pipeline::Payload>&) override {}
    };

    std::shared_ptr<protocol::rtcp::IRtcpMessageGenerator> CreateRtcpMessageGenerator(
        const std::shared_ptr<protocol::sdp::SdpMedia>&, const std::shared_ptr<protocol::sdp::SdpMedia>&,
        const std::shared_ptr<logging::Logger>&) const override {
        return std::make_shared<NullGenerator>();
    }
    std::shared_ptr<protocol::rtcp::ISenderReportResponder> CreateSenderReportResponder(
        const protocol::rtcp::parsing::RtcpSenderSsrc&,
        const std::shared_ptr<const protocol::rtp::RtpStatisticsKeyLookup>&,
        const std::shared_ptr<protocol::rtcp::LastTemporaryMaximumMediaStreamBitRateRequestPacket>&,
        const std::shared_ptr<logging::Logger>&) const override {
        return std::make_shared<NullResponder>();
    }
    // The return type is the interface's Pipeline, spelled out in full, while the plain name in
    // the body means the stub above.
    std::shared_ptr<IRtpForwardingPipelineFactory::Pipeline> CreateForwardingPipeline(
        const std::shared_ptr<protocol::rtp::IRtpMessageSource>&) const override {
        return std::make_shared<Pipeline>();
    }
    std::shared_ptr<webrtc::master::IStreamStartingRtpMessageHandler> CreateStreamStartingRtpMessageHandler(
        const std::shared_ptr<protocol::sdp::Sdp>&,
        const std::shared_ptr<const protocol::stun::StunConnectionCollection>&,
        const std::shared_ptr<const protocol::dtls::IDtlsContextManager>&,
        const std::shared_ptr<network::ITimerFactory>&,
        const std::shared_ptr<const webrtc::RtpTimeSeriesBuilderFactory>&,
        const std::shared_ptr<logging::Logger>&) const override {
        return std::make_shared<Rtp>();
    }
    std::shared_ptr<webrtc::master::IStreamStartingRtcpMessageHandler> CreateStreamStartingRtcpSourceMessageHandler(
        const std::shared_ptr<protocol::sdp::Sdp>&,
        const std::shared_ptr<const protocol::stun::StunConnectionCollection>&,
        const std::shared_ptr<const protocol::dtls::IDtlsContextManager>&,
        const std::shared_ptr<const protocol::rtcp::NtpTimeStampConverterCollection>&,
        const std::shared_ptr<const webrtc::RtpTimeSeriesBuilderFactory>&,
        const std::shared_ptr<logging::Logger>&) const override {
        return std::make_shared<Rtcp>();
    }
};

// The session lines that Services::Read puts before the media sections, so the constants below
// hold sections only.
const std::string kSession = "v=0\no=- 1 1 IN IP4 127.0.0.1\ns=-\nt=0 0\n";
// Payload type 111 and SSRC 1111 are the ones MasterPacket writes into its header and payload
// fields. Change them together, or the packet no longer belongs to the stream it is published on.
const std::string kAudio = "m=audio 9 RTP/AVPF 111\na=rtpmap:111 opus/48000/2\na=sendonly\na=ssrc:1111 cname:m\n";
// The other side of the sendonly section above: recvonly, with the same payload type, and with no
// SSRC line because this side sends nothing.
const std::string kRemoteAudio = "m=audio 9 RTP/AVPF 111\na=rtpmap:111 opus/48000/2\na=recvonly\n";
// A slave's application section, with the given SSRC as its only varying part: Application(5007)
// ends in "a=ssrc:5007 cname:s".
std::string Application(uint32_t ssrc) {
    return "m=application 1 UDP/TLS/RTP/SAVPF 120\na=rtpmap:120 tavrin-data/90000\na=sendrecv\na=ssrc:" +
           std::to_string(ssrc) + " cname:s\n";
}

// The real collaborators that the benchmarks share in kind but not in instance, as each benchmark
// makes its own. The default initialisers run in the order of declaration and use earlier members,
// so a member has to stay below those it is built from: `events` below `disposables`, `streams`
// below `ids`, `logger` and `events`.
struct Services {
    std::shared_ptr<const disposable::DisposableFactory> disposables =
        std::make_shared<disposable::DisposableFactory>();
    // A second factory, held by a pointer to non-const, for the SDP builders; `disposables` points
    // to const and would not convert to that.
    std::shared_ptr<disposable::DisposableFactory> sdpDisposables = std::make_shared<disposable::DisposableFactory>();
    std::shared_ptr<const event::EventHandlerFactory> events =
        std::make_shared<event::EventHandlerFactory>(disposables);
    std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("MasterSlaveBench", boost::none, false);
    // The stream factory and the subscription factory get this same generator, so the ids of
    // streams and subscriptions come from one source.
    std::shared_ptr<webrtc::StreamIdGenerator> ids = std::make_shared<webrtc::StreamIdGenerator>(1);
    std::shared_ptr<webrtc::StreamManager> streams = std::make_shared<webrtc::StreamManager>(
        std::make_shared<webrtc::StreamFactory>(
            ids, std::make_shared<webrtc::StreamSubscriptionFactory>(ids, logger, events, disposables), events,
            disposables, logger),
        disposables);
    std::shared_ptr<const protocol::sdp::SdpBuilderFactory> sdpBuilders =
        std::make_shared<protocol::sdp::SdpBuilderFactory>(sdpDisposables);
    std::shared_ptr<const protocol::sdp::SdpMediaBuilderFactory> mediaBuilders =
        std::make_shared<protocol::sdp::SdpMediaBuilderFactory>(sdpDisposables);
    protocol::sdp::SdpObjectFactory sdp{sdpBuilders, mediaBuilders, std::make_shared<protocol::sdp::SdpLineFactory>(),
                                        logger};
    std::shared_ptr<threading::ThreadFactory> threads =
        std::make_shared<threading::ThreadFactory>(nullptr, nullptr, nullptr);
    std::shared_ptr<threading::DispatcherFactory> dispatchers = std::make_shared<threading::DispatcherFactory>(
        threads, std::make_shared<threading::ProducerConsumerThreadFactory>(threads, events),
        std::make_shared<threading::FutureFactory>(disposables, events, std::make_shared<environment::TimeProvider>()),
        disposables);
    // What the router runs its work on, with InlineDispatcher underneath. `dispatchers` above is
    // separate and goes to the application-track message handler factory and its disposables.
    std::shared_ptr<threading::ThreadsafeDispatcher> dispatcher =
        std::make_shared<threading::ThreadsafeDispatcher>(std::make_shared<InlineDispatcher>());
    std::shared_ptr<random::UuidGenerator> uuids = std::make_shared<random::UuidGenerator>();
    std::shared_ptr<const memory::BufferFactory> buffers = std::make_shared<memory::BufferFactory>();
    std::shared_ptr<const webrtc::StreamAdapterFactory> adapters = std::make_shared<webrtc::StreamAdapterFactory>();
    std::shared_ptr<NullFactories> nulls = std::make_shared<NullFactories>();

    // Parses the session lines followed by the given sections, so Read(kAudio) describes a session
    // with one audio section. Each call parses anew, so two streams made from the same text do not
    // share a description.
    std::shared_ptr<protocol::sdp::Sdp> Read(const std::string& sections) const {
        // Starts out null, so the text must be one the reader accepts: callers use the result
        // without a check.
        std::shared_ptr<protocol::sdp::Sdp> description;
        sdp.GetReader()->TryRead(kSession + sections, &description);
        return description;
    }
    // Wraps one stream as the only track of a new media stream, the form in which a peer
    // connection lists its local and remote streams. Stream and track each get a fresh random
    // UUID, so those of the two slaves do not clash.
    std::shared_ptr<webrtc::IMediaStream> MediaStreamOf(const std::shared_ptr<webrtc::IStream>& stream) const {
        auto media =
            std::make_shared<webrtc::MediaStream>(uuids, events, disposables, boost::uuids::random_generator()());
        media->AddTrack(webrtc::MediaStreamTrack::CreateMediaStreamTrack(uuids, events,
                                                                         boost::uuids::random_generator()(), stream));
        return media;
    }
};

// A 1,200-byte master RTP packet as the receive path holds it: one block, its header recorded.
PayloadPointer MasterPacket(const memory::BufferFactory& buffers) {
    memory::Buffer2 bytes = buffers.CreateBuffer2(1200, 1200);
    uint8_t* data = bytes.GetFragment(0).GetBytes();
    // The fields that are repeated below must agree with these bytes, as nothing parses them here:
    // the second byte is the type 111, the next two are the sequence number 0x1234, and the last
    // four, 0x00000457, are 4 * 256 + 5 * 16 + 7 = 1111, the SSRC in kAudio.
    const uint8_t header[12] = {0x80, 111, 0x12, 0x34, 0, 0, 0x03, 0x09, 0, 0, 0x04, 0x57};
    // Only the first 12 of the 1,200 bytes are written; the other 1,188 stand for media whose
    // content does not matter here. This has to come before the buffer is moved into the builder.
    std::memcpy(data, header, sizeof(header));
    // States what the receive path would have found by parsing: where the header ends (12 bytes,
    // with no extension) and its payload type.
    pipeline::rtp::RtpPayloadInfo info;
    info.type = 111;
    info.headerSize = 12;
    pipeline::PayloadBuilder builder;
    // The builder takes over the buffer, so `bytes` and the `data` pointer into it are not to be
    // used from here on.
    builder.WithMediaData(std::move(bytes))
        .WithMediaType(pipeline::MediaType::kRtp)
        .WithSequenceNumber(0x1234)
        .WithPayloadIdentifier(pipeline::PayloadIdentifier(1111))
        .WithPayloadInfo(pipeline::PayloadInfo(info, pipeline::MediaType::kRtp));
    return builder.BuildPayload();
}

// The socket: counts messages and whether each carried the master packet's own block.
struct Socket {
    uint64_t messages = 0;
    uint64_t copies = 0;
    uint64_t bytes = 0;
    // Has to be set before the first packet is published. Left null, it would differ from every
    // real block, and each message would count as a copy.
    const uint8_t* masterBlock = nullptr;

    // `carriedFragment` is the position of the master packet in the message: 0 when the packet is
    // sent as it is, 1 when ApplicationTrackMessage::Write has put a fragment of its own in front.
    void Send(const memory::Buffer2& message, size_t carriedFragment) {
        ++messages;
        bytes += message.GetTotalSize();
        // Compares the address of the block, not its content, so a byte-for-byte duplicate still
        // counts as a copy, while a shallow copy that shares the block does not.
        if (message.GetFragment(carriedFragment).data.get() != masterBlock) {
            ++copies;
        }
    }
    // Divides by the messages that reached the socket, not by the iterations: 1,000 messages of
    // 1,200 bytes, none copied, give 1,200 bytes/packet and 0 copies/packet. If none arrived, the
    // counters are 0 instead of a division by zero, and the item rate of 0 shows it.
    void Report(benchmark::State& state) const {
        state.SetItemsProcessed(static_cast<int64_t>(messages));
        state.counters["copies/packet"] = messages == 0 ? 0.0 : static_cast<double>(copies) / messages;
        state.counters["bytes/packet"] = messages == 0 ? 0.0 : static_cast<double>(bytes) / messages;
    }
};

// Reference: one plain connection's origin and send path; the packet goes to the socket as it is.
void BM_PlainConnection(benchmark::State& state) {
    Services services;
    auto origin = services.streams->CreateStream(services.Read(kAudio));
    auto sendPath = services.streams->SubscribeToStream(origin);
    Socket socket;
    // Built once and published in every iteration, so making the packet is neither timed nor
    // counted, and one block address serves for the whole run.
    const auto packet = MasterPacket(*services.buffers);
    socket.masterBlock = packet->GetBuffer2().GetFragment(0).data.get();
    // The handler refers to `socket` by reference, and the registration is declared after it, so
    // the registration is destroyed first and no handler outlives the socket.
    auto registration = sendPath->RegisterRtpMessageHandler(
        [&](const PayloadPointer& payload) {
            // A send path hands the socket a buffer of its own; the shallow one still points at
            // the master block, so fragment 0 matches and no copy is counted.
            socket.Send(payload->GetBuffer2().CreateShallowCopy(), 0);
            return true;
        },
        "send path");
    {
        // Lives in a block of its own that closes right after the loop, which keeps the setup
        // above and the work of Report out of the allocations it covers.
        bench::AllocationScope allocations(state);
        for (auto _ : state) {
            origin->PublishRtpMessage(packet);
        }
    }
    socket.Report(state);
}

// One slave's outgoing application track up to the socket: whatever is published on `outgoing`
// reaches the handler through `sendPath` and is written there as a message. The order of members
// matters twice: `sendPath` is initialised from `outgoing`, and `registration`, being last, is
// destroyed first, while the subscription it belongs to still exists.
struct SlaveTrack {
    std::shared_ptr<webrtc::IStreamOrigin> outgoing;
    std::shared_ptr<webrtc::IStreamSubscription> sendPath;
    std::unique_ptr<disposable::IDisposable> registration;

    // Keeps the bare `socket` pointer in its handler, so the socket must outlive the track; the
    // benchmarks declare it first. `services` is used during construction only.
    SlaveTrack(const Services& services, uint32_t ssrc, Socket* socket)
        : outgoing(services.streams->CreateStream(services.Read(Application(ssrc)))),
          sendPath(services.streams->SubscribeToStream(outgoing)) {
        // The handler holds its own shared pointer to the buffer factory, so it does not depend on
        // the Services object it came from.
        registration = sendPath->RegisterRtpMessageHandler(
            [socket, buffers = services.buffers](const PayloadPointer& payload) {
                // Writing the message is part of the measured cost. The master packet is expected
                // at fragment 1; if Write copied it into a new block, Socket would count that.
                socket->Send(ApplicationTrackMessage::Write(*payload, buffers), 1);
                return true;
            },
            "send path");
    }
};

// The encoding step alone, without router or rotation: encoder, adapter, outgoing track, then the
// write in SlaveTrack's handler. The difference from BM_MasterToSlaveRouter is roughly what the
// router adds.
void BM_ApplicationTrackEncoder(benchmark::State& state) {
    Services services;
    Socket socket;
    SlaveTrack track(services, 5555, &socket);
    std::shared_ptr<webrtc::master::ApplicationTrackEncodingAdapter> adapter;
    // Ties the adapter to the track's stream origin, which is how packets given to the encoder
    // come out at this track's handler. The adapter arrives through the output pointer and has to
    // be there before the encoder is built with it.
    webrtc::master::ApplicationTrackEncodingAdapter::TryCreateApplicationTrackEncodingAdapter(
        track.outgoing, {services.adapters, std::make_shared<environment::TimeProvider>()}, services.logger, &adapter);
    // The null collaborators deal with RTCP only, which this benchmark never sends, so they add
    // nothing to the packet's path.
    webrtc::master::ApplicationTrackPayloadEncoder encoder(std::make_shared<NullConverter>(),
                                                           std::make_shared<NullGenerator>(),
                                                           std::make_shared<NullResponder>(), adapter);
    const auto packet = MasterPacket(*services.buffers);
    socket.masterBlock = packet->GetBuffer2().GetFragment(0).data.get();
    {
        bench::AllocationScope allocations(state);
        for (auto _ : state) {
            encoder.PublishRtpMessage(packet);
        }
    }
    socket.Report(state);
}

// Master stream origin, router (inline dispatcher), rotation over two sending slaves, their encoders
// and send paths.
void BM_MasterToSlaveRouter(benchmark::State& state) {
    Services services;
    Socket socket;
    auto master = std::make_shared<webrtc::bench::StubPeerConnection>(1);
    // The stub master gets both descriptions before the router is created from it: it sends audio
    // with SSRC 1111, and the remote side only receives.
    master->localDescription = std::make_shared<webrtc::RtcSessionDescription>();
    master->localDescription->sdp = services.Read(kAudio);
    master->remoteDescription = std::make_shared<webrtc::RtcSessionDescription>();
    master->remoteDescription->sdp = services.Read(kRemoteAudio);
    // The stream the timed loop publishes on. It is parsed from the same text as the local
    // description, so its SSRC and payload type agree with it.
    auto masterOrigin = services.streams->CreateStream(services.Read(kAudio));
    // The encoders, decoders, adapters and message handlers come from the real factories, so the
    // hop runs production code; the null objects fill in only the RTCP, filter and stream-starting
    // parts.
    webrtc::master::MasterToSlavePeerConnectionPacketRouterFactory factory(
        services.nulls, services.nulls, services.nulls,
        std::make_shared<webrtc::master::ApplicationTrackPayloadDecoderFactory>(
            webrtc::master::ApplicationTrackPayloadDecoderFactory{services.events, services.disposables}),
        std::make_shared<webrtc::master::ApplicationTrackPayloadEncoderFactory>(
            webrtc::master::ApplicationTrackPayloadEncoderFactory{std::make_shared<NullConverter>()}),
        std::make_shared<webrtc::master::ApplicationTrackDecodingAdapterFactory>(
            webrtc::master::ApplicationTrackDecodingAdapterFactory{services.events, services.disposables}),
        std::make_shared<webrtc::master::ApplicationTrackEncodingAdapterFactory>(
            webrtc::master::ApplicationTrackEncodingAdapterFactory{services.adapters,
                                                                   std::make_shared<environment::TimeProvider>()}),
        std::make_shared<webrtc::master::WebrtcApplicationTrackMessageHandlerFactory>(
            services.nulls, services.nulls, services.adapters, services.dispatchers,
            std::make_shared<threading::ThreadSafeDispatchingDisposableFactory>(services.disposables,
                                                                                services.dispatchers),
            services.disposables),
        services.sdpBuilders, services.mediaBuilders, services.disposables,
        std::make_shared<environment::TimeProvider>());
    std::shared_ptr<webrtc::master::IMasterToSlavePeerConnectionPacketRouter> router;
    // `masterOrigin` is handed over as the stream to forward, and `services.dispatcher` makes the
    // router's work run inside the publishing call. The router comes back through the last
    // argument and is used below without a check, so these inputs must be ones the factory
    // accepts.
    factory.TryCreateMasterToSlavePeerConnectionPacketRouter(master, {}, {77}, {masterOrigin}, nullptr, nullptr,
                                                             nullptr, services.streams, services.dispatcher,
                                                             services.logger, &router);
    std::vector<std::unique_ptr<SlaveTrack>> tracks;
    std::vector<std::shared_ptr<webrtc::bench::StubPeerConnection>> slaves;
    // Each id gives two SSRCs that do not collide: slave 7 sends on 5007 and has remote stream
    // 6007, slave 9 has 5009 and 6009.
    for (uint64_t id : {7u, 9u}) {
        // Both tracks report to the same socket, so a packet is counted whichever slave the
        // rotation picks.
        tracks.push_back(std::make_unique<SlaveTrack>(services, static_cast<uint32_t>(5000 + id), &socket));
        slaves.push_back(std::make_shared<webrtc::bench::StubPeerConnection>(id));
        // The local stream wraps the track's own origin, so what the router's encoder publishes
        // for this slave ends in that track's handler.
        slaves.back()->localStreams = {services.MediaStreamOf(tracks.back()->outgoing)};
        // The slave's incoming direction, there to match the sendrecv section; nothing is
        // published on it.
        slaves.back()->remoteStreams = {services.MediaStreamOf(
            services.streams->CreateStream(services.Read(Application(static_cast<uint32_t>(6000 + id)))))};
        // Added only after its streams are set, so the router finds them whenever it looks. The
        // list has one direction, for the slave's one application section.
        router->TryAddSlavePeerConnection(slaves.back(), {protocol::sdp::SdpSendRecvType::kSendRecv});
    }
    const auto packet = MasterPacket(*services.buffers);
    socket.masterBlock = packet->GetBuffer2().GetFragment(0).data.get();
    {
        bench::AllocationScope allocations(state);
        for (auto _ : state) {
            // Enters at the master's stream origin, just as BM_PlainConnection does, so both
            // figures include the cost of publishing on a stream.
            masterOrigin->PublishRtpMessage(packet);
        }
    }
    socket.Report(state);
    // Called while the slaves, their tracks and the master still exist; at the end of the function
    // they are destroyed in reverse order of declaration, slaves and tracks before the router.
    router->Cleanup();
}

// The plain connection is the baseline for the two below: compare items per second and allocations
// between the rows of one run, since absolute figures depend on the machine.
BENCHMARK(BM_PlainConnection);
BENCHMARK(BM_ApplicationTrackEncoder);
BENCHMARK(BM_MasterToSlaveRouter);

}  // namespace
}  // namespace tavrin
