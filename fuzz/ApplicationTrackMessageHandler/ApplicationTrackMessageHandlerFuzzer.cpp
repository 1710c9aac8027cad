// Bytes a slave's peer sends in its application track: read as one application-track message (outer
// header stripped) and as the carried packet itself, each handed to the message handler of two master
// sections, whose stream-starting handlers here read every byte they are given.
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Memory/Buffer2IBufferAdapter.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Threading/DispatcherFactory.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/ProducerConsumerThreadFactory.h"
#include "Common/Threading/ThreadFactory.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Master/ApplicationTrackMessage.h"
#include "Master/WebrtcApplicationTrackMessageHandler.h"
#include "Pipeline/PayloadBuilder.h"
#include "Protocol/Sdp/SdpAttributeValueFactory.h"
#include "Protocol/Sdp/SdpBuilderFactory.h"
#include "Protocol/Sdp/SdpLineFactory.h"
#include "Protocol/Sdp/SdpMediaBuilderFactory.h"
#include "Protocol/Sdp/SdpObjectFactory.h"
#include "Webrtc/StreamAdapterFactory.h"
#include "Webrtc/StreamFactory.h"
#include "Webrtc/StreamIdGenerator.h"
#include "Webrtc/StreamManager.h"
#include "Webrtc/StreamSubscriptionFactory.h"

#include <boost/log/core/core.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {

using namespace tavrin;

// Runs each piece of work on the calling thread before Dispatch or Post returns, so work given to
// it cannot outlive the input that caused it.
class InlineDispatcher : public threading::IDispatcher {
public:
    void Print(std::ostream* stream) const override { *stream << "InlineDispatcher"; }
    void Dispatch(std::function<void()>&& work, const char*) override { work(); }
    void Post(std::function<void()>&& work, const char*) override { work(); }
    // True on every thread, because work runs wherever the caller is; there is no thread of its
    // own to compare with.
    bool RunningInThisThread() const override { return true; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
};

// Reads every byte it is fed, so that a slice past its buffer shows.
uint64_t Touch(const memory::IBuffer& buffer) {
    // The sum gives the reads a result that callers keep, so they are not optimised away. It is
    // unsigned and may wrap harmlessly.
    uint64_t sum = 0;
    for (size_t i = 0; i < buffer.GetSize(); ++i) {
        sum += buffer.GetUInt8(i);
    }
    return sum;
}

// Accepts every stream with a registration whose disposal does nothing, and reads the whole of
// each RTP buffer the message handler passes on.
class ReadingRtpHandler : public webrtc::master::IStreamStartingRtpMessageHandler {
public:
    bool TryAddIStream(const std::shared_ptr<protocol::sdp::SdpMedia>&, const std::shared_ptr<protocol::sdp::SdpMedia>&,
                       const std::shared_ptr<protocol::sdp::SdpMedia>&,
                       const std::shared_ptr<protocol::rtp::IRtpMessageSourceWithFeedback>&,
                       std::unique_ptr<disposable::IDisposable>* registration) override {
        *registration = disposable::DisposableFactory().CreateAllDisposable([] {});
        return true;
    }
    void HandleRtpData(const std::shared_ptr<const memory::IBuffer>& data) override { read += Touch(*data); }
    uint64_t read = 0;
};

// The RTCP counterpart: both TryAddIStream overloads, for a source origin and for a source
// subscription, accept whatever they are given, so no section is refused here.
class ReadingRtcpHandler : public webrtc::master::IStreamStartingRtcpMessageHandler {
public:
    void Print(std::ostream* stream) const override { *stream << "ReadingRtcpHandler"; }
    void HandleRtcpData(const std::shared_ptr<const memory::IBuffer>& data) override { read += Touch(*data); }
    bool TryAddIStream(const std::vector<protocol::sdp::SdpMediaSsrc>&,
                       const std::shared_ptr<protocol::rtcp::IRtcpSourceOrigin>&,
                       const std::shared_ptr<protocol::sdp::SdpMedia>&,
                       std::unique_ptr<disposable::IDisposable>* registration) override {
        *registration = disposable::DisposableFactory().CreateAllDisposable([] {});
        return true;
    }
    bool TryAddIStream(const std::vector<protocol::sdp::SdpMediaSsrc>&,
                       const std::shared_ptr<protocol::rtcp::IRtcpSourceSubscription>&,
                       const std::shared_ptr<protocol::sdp::SdpMedia>&,
                       std::unique_ptr<disposable::IDisposable>* registration) override {
        *registration = disposable::DisposableFactory().CreateAllDisposable([] {});
        return true;
    }
    bool FinishAddingIStreams() override { return true; }
    uint64_t read = 0;
};

// The message handler with one audio and one video section registered, built once and shared by
// all inputs. The member initializers create rtp and rtcp before the constructor body runs, which
// passes them to the handler. Members are destroyed in reverse order, so the registrations go
// before the handler and the streams they were made from.
struct Fixture {
    Fixture() {
        // Switches off the process-wide logging core before anything is built, so that malformed
        // inputs don't spend the run's time on log records.
        boost::log::core::get()->set_logging_enabled(false);
        const auto disposables = std::make_shared<const disposable::DisposableFactory>();
        const auto events = std::make_shared<const event::EventHandlerFactory>(disposables);
        const auto clock = std::make_shared<environment::TimeProvider>();
        const auto threads = std::make_shared<threading::ThreadFactory>(nullptr, nullptr, nullptr);
        const auto dispatchers = std::make_shared<threading::DispatcherFactory>(
            threads, std::make_shared<threading::ProducerConsumerThreadFactory>(threads, events),
            std::make_shared<threading::FutureFactory>(disposables, events, clock), disposables);
        // The handler's own dispatcher wraps the inline one, so what it forwards there runs on the
        // fuzzing thread.
        const auto dispatcher = std::make_shared<threading::ThreadsafeDispatcher>(std::make_shared<InlineDispatcher>());
        const auto logger = std::make_shared<logging::Logger>("Fuzz", boost::none, false);
        handler = std::make_shared<webrtc::master::WebrtcApplicationTrackMessageHandler>(
            rtp, rtcp, std::make_shared<webrtc::StreamAdapterFactory>(), dispatchers, dispatcher,
            std::make_shared<threading::ThreadSafeDispatchingDisposableFactory>(disposables, dispatchers), disposables,
            logger);

        const auto mutableDisposables = std::make_shared<disposable::DisposableFactory>();
        const protocol::sdp::SdpObjectFactory sdp(
            std::make_shared<protocol::sdp::SdpBuilderFactory>(mutableDisposables),
            std::make_shared<protocol::sdp::SdpMediaBuilderFactory>(mutableDisposables),
            std::make_shared<protocol::sdp::SdpLineFactory>(), logger);
        // One generator serves both the subscription factory and the stream factory, so their ids
        // are drawn from the same source.
        const auto ids = std::make_shared<webrtc::StreamIdGenerator>(1);
        const auto subscriptions =
            std::make_shared<webrtc::StreamSubscriptionFactory>(ids, logger, events, disposables);
        streams = std::make_shared<webrtc::StreamManager>(
            std::make_shared<webrtc::StreamFactory>(ids, subscriptions, events, disposables, logger), disposables);
        // Session lines common to both descriptions. Each section is appended to its own copy and
        // parsed alone, so each stream has exactly one media section and front() below is that
        // section.
        const std::string session = "v=0\no=- 1 1 IN IP4 127.0.0.1\ns=-\nt=0 0\n";
        // The SSRCs are 0x11111111 and 0x22222222 in hexadecimal, so an RTP header with 11 11 11
        // 11 in bytes 8 to 11 names the audio section. Changing these numbers or the payload types
        // 111 and 96 makes saved inputs that rely on them miss their section.
        for (const std::string& section :
             {std::string("m=audio 9 RTP/AVPF 111\na=rtpmap:111 opus/48000/2\na=ssrc:286331153 cname:a\n"),
              std::string("m=video 9 RTP/AVPF 96\na=rtpmap:96 VP8/90000\na=ssrc:572662306 cname:v\n")}) {
            std::shared_ptr<protocol::sdp::Sdp> description;
            if (!sdp.GetReader()->TryRead(session + section, &description)) {
                // A description that does not parse ends the process at the first input; otherwise
                // fuzzing would go on against a handler lacking a section.
                abort();
            }
            auto origin = streams->CreateStream(description);
            const auto& media = origin->GetSdp()->GetSdpMedias().front();
            std::unique_ptr<disposable::IDisposable> registration;
            // The same media section fills all three description arguments, while the stream
            // itself and a new subscription to it serve as the two ends.
            if (!handler->TryAddIStream(media, media, media, origin, streams->SubscribeToStream(origin),
                                        &registration)) {
                abort();
            }
            // Moved into the fixture because the local pointer would destroy the registration at
            // the end of this turn of the loop.
            registrations.push_back(std::move(registration));
        }
        // Called once, after both sections are in, and before the first message is handled.
        handler->FinishAddingIStreams();
    }

    std::shared_ptr<ReadingRtpHandler> rtp = std::make_shared<ReadingRtpHandler>();
    std::shared_ptr<ReadingRtcpHandler> rtcp = std::make_shared<ReadingRtcpHandler>();
    std::shared_ptr<webrtc::StreamManager> streams;
    std::shared_ptr<webrtc::master::WebrtcApplicationTrackMessageHandler> handler;
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations;
};

// Wraps the bytes in a payload marked kRtp whatever they hold, so the handler has to sort out
// malformed packets from the content alone.
void Handle(Fixture& fixture, const std::shared_ptr<const memory::IBuffer>& carried) {
    pipeline::PayloadBuilder builder;
    builder.WithMediaData(carried).WithMediaType(pipeline::MediaType::kRtp);
    fixture.handler->HandleMessage(builder.BuildPayload());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built at the first input and kept, which spares the setup on later ones. State the handler
    // keeps therefore carries over, and a failure may need the earlier inputs to show again.
    static Fixture fixture;
    // The second argument is kept at 1 or more: an empty input asks for (0, 1), a 12-byte one for
    // (12, 12). The copy below relies on fragment 0 holding all the bytes.
    memory::Buffer2 bytes = memory::BufferFactory().CreateBuffer2(size, size == 0 ? 1 : size);
    // An empty input skips the copy, since data may then be null, which memcpy does not allow even
    // for a length of 0.
    if (size != 0) {
        std::memcpy(bytes.GetFragment(0).GetBytes(), data, size);
    }
    const auto message = std::make_shared<memory::Buffer2IBufferAdapter>(std::move(bytes));
    std::shared_ptr<const memory::IBuffer> carried;
    // Only input that reads as a message yields a carried packet; the rest goes straight to the
    // second pass.
    if (webrtc::master::ApplicationTrackMessage::TryReadCarriedPacket(message, &carried)) {
        Handle(fixture, carried);
    }
    // Runs for every input, so packet bytes reach the handler even without a valid outer header. A
    // well-formed message is thus handled twice, first its carried packet and then the whole.
    Handle(fixture, message);
    // Zero lets libFuzzer keep the input in its corpus, whether or not it read as a message.
    return 0;
}
