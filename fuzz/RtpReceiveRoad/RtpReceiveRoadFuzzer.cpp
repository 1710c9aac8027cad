// Received datagrams on the whole receive road: the RTP message handler with an audio stream of two
// SSRCs and a video wildcard, each with its receive pipeline, over plain RTP and over SRTP. The input
// is a run of datagrams, each preceded by its length in one byte; the road must take any of them.
// The handlers, the description and the streams are set up once, so that the fuzzer explores rather
// than builds: an input meets the stream state the inputs before it left (sequence numbers, replay
// windows), as a live connection would.
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferUtilities.h"
#include "Protocol/Sdp/SdpBuilderFactory.h"
#include "Protocol/Sdp/SdpLineFactory.h"
#include "Protocol/Sdp/SdpMediaBuilderFactory.h"
#include "Protocol/Sdp/SdpObjectFactory.h"
#include "Rtp/Parsing/RtpMessageReaderFactory.h"
#include "Rtp/RtpKeyDerivationCalculatorFactory.h"
#include "Rtp/RtpMessageHandler.h"
#include "Rtp/RtpStreamSourceFactory.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/log/core/core.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tavrin;
using namespace tavrin::protocol::rtp;

// Makes time depend on the number of calls instead of on the real clock, so a run over the same
// inputs sees the same times. The wall-clock getters return constants; only the steady clock
// moves.
class Clock : public environment::ITimeProvider {
public:
    std::time_t GetTime() const override { return 0; }
    boost::posix_time::ptime GetPosixLocalTime() const override { return {}; }
    boost::posix_time::ptime GetPosixUniversalTime() const override { return {}; }
    SteadyClockTimePoint GetSteadyClockTimePoint() const override {
        // Each call advances the clock by 1000 microseconds before returning it, so the first
        // result is 1000001000 microseconds and two calls never return the same instant.
        return SteadyClockTimePoint(std::chrono::microseconds(now += 1000));
    }
    SystemClockTimePoint GetSystemClockTimePoint() const override { return {}; }
    // Mutable because the getter that advances it is const. It is a plain integer without a lock,
    // so a Clock must stay on one thread.
    mutable int64_t now = 1000000000;
};

// The flag selects plain RTP or SRTP for a whole Road. Unlike the flag, the key material and the
// profile are the same in both modes.
class Retriever : public protocol::crypto::IDtlsContextRetriever {
public:
    explicit Retriever(bool enabled) : enabled_(enabled) {}
    void Print(std::ostream* stream) const override { *stream << "Retriever"; }
    bool IsEnabled() const override { return enabled_; }
    bool TryGetProtectionProfilesAndCryptoKeys(
        protocol::crypto::CryptoType,
        std::vector<protocol::crypto::ProtectionProfileAndCryptoKey>* out) const override {
        memory::BufferFactory factory;
        // AES-128 counter mode in SRTP takes a 16-byte master key and a 14-byte master salt. Their
        // contents are constant, so whether a given packet passes authentication is repeatable,
        // and seeds can be protected with the same key.
        memory::Buffer2 key = factory.CreateBuffer2(16, 16);
        memory::Buffer2 salt = factory.CreateBuffer2(14, 14);
        std::memset(key.GetFragment(0).GetBytes(), 7, 16);
        std::memset(salt.GetFragment(0).GetBytes(), 9, 14);
        out->push_back({protocol::crypto::kSrtpAes128CmSha1_80,
                        std::make_shared<const protocol::crypto::SrtpCryptoKey>(std::move(key), std::move(salt)),
                        boost::none});
        return true;
    }
    bool TryGetVerifiedProtectionProfileAndCryptoKey(
        protocol::crypto::CryptoType, protocol::crypto::ProtectionProfileAndCryptoKey* out) const override {
        // Names the same profile as the one offered by the getter above, and the two have to stay
        // in agreement. The key part of the output is left alone.
        out->protectionProfile = protocol::crypto::kSrtpAes128CmSha1_80;
        return true;
    }
    void SetVerifiedProtectionProfileAndCryptoKey(protocol::crypto::CryptoType,
                                                  const protocol::crypto::ProtectionProfileAndCryptoKey&) override {}

private:
    const bool enabled_;
};

// Receives what the road publishes. One instance serves both the audio and the video stream of a
// Road, and feedback such as Nack is dropped.
class Origin : public IRtpMessageSourceWithFeedback {
public:
    void Print(std::ostream* stream) const override { *stream << "Origin"; }
    void PublishRtpMessage(const std::shared_ptr<pipeline::Payload>& payload) override {
        // Every published payload must be readable whole.
        volatile size_t size = payload->GetBuffer2().GetTotalSize();
        (void)size;
    }
    void PublishNack(const Nack&) override {}
    void PublishNewFrame(const NewFrame&) override {}
    StreamIdentifier GetIdentifier() const override { return StreamIdentifier(1); }
};

// Decides which packets get past stream lookup. The audio section names SSRCs 1111 and 2222, which
// appear in a packet as 00 00 04 57 and 00 00 08 AE. The video section has no ssrc line and so
// acts as the wildcard. Seeds should use the payload types mapped here: 111 and 0 for audio, 96,
// 98, 116 and 117 for video, the last two being red and ulpfec.
const char* const kSdp =
    "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n"
    "m=audio 9 UDP/TLS/RTP/SAVPF 111 0\r\nc=IN IP4 0.0.0.0\r\na=rtpmap:111 opus/48000/2\r\na=rtpmap:0 PCMU/8000\r\n"
    "a=ssrc:1111 cname:a\r\na=ssrc:2222 cname:a\r\n"
    "m=video 9 UDP/TLS/RTP/SAVPF 96 98 116 117\r\nc=IN IP4 0.0.0.0\r\na=rtpmap:96 VP8/90000\r\n"
    "a=rtpmap:98 VP9/90000\r\na=rtpmap:116 red/90000\r\na=rtpmap:117 ulpfec/90000\r\n";

// One handler with its streams, over one retriever.
struct Road {
    // The body relies on members that are already initialised: readers for the converter,
    // disposables for the handler, and sdpObjects for parsing the description.
    explicit Road(bool secure) {
        const auto logger = std::make_shared<logging::Logger>("RTP", boost::none, false);
        const auto clock = std::make_shared<Clock>();
        const auto bufferFactory = std::make_shared<memory::BufferFactory>();
        handler = std::make_shared<RtpMessageHandler>(
            std::make_shared<RtpBufferToPipelinePayloadConverter>(
                std::make_shared<parsing::RtpHeaderReader>(), readers.CreateRtpReader(),
                std::make_shared<RtpMessageToPipelinePayloadConverter>(clock), bufferFactory),
            nullptr,
            std::make_shared<RtpStreamSourceFactory>(
                bufferFactory, std::make_shared<pipeline::PayloadFactory>(), clock,
                std::make_shared<RtpKeychainFactory>(
                    std::make_shared<RtpKeyDerivationCalculatorFactory>(bufferFactory)),
                std::make_shared<RtpStreamSourceFactory::StatisticsManager>(), logger),
            bufferFactory, disposables, std::make_shared<event::EventHandlerFactory>(disposables),
            std::vector<std::shared_ptr<pipeline::IPayloadFilter2<RtpMessageHandler::Flow>>>{}, logger);
        // Set before the first AddIStream, so no stream is ever added to a handler that lacks its
        // retriever.
        handler->SetDtlsContextRetriever(std::make_shared<Retriever>(secure));
        // Must succeed before the loop, which dereferences sdp. Any edit to kSdp has to keep it
        // parsable.
        sdpObjects.GetReader()->TryRead(kSdp, &sdp);
        for (const auto& media : sdp->GetSdpMedias()) {
            // Called once for audio and once for video, with the same description given for all
            // three media arguments. The returned handles are kept so that the registrations last
            // as long as the Road.
            registrations.push_back(handler->AddIStream(media, media, media, origin));
        }
    }

    // Declared before sdpObjects, whose initialiser passes it on to two builder factories.
    const std::shared_ptr<disposable::DisposableFactory> disposables =
        std::make_shared<disposable::DisposableFactory>();
    protocol::sdp::SdpObjectFactory sdpObjects{std::make_shared<protocol::sdp::SdpBuilderFactory>(disposables),
                                               std::make_shared<protocol::sdp::SdpMediaBuilderFactory>(disposables),
                                               std::make_shared<protocol::sdp::SdpLineFactory>(),
                                               std::make_shared<logging::Logger>("SDP", boost::none, false)};
    const parsing::RtpMessageReaderFactory readers;
    std::shared_ptr<protocol::sdp::Sdp> sdp;
    const std::shared_ptr<Origin> origin = std::make_shared<Origin>();
    std::shared_ptr<RtpMessageHandler> handler;
    // Declared last and therefore destroyed first, so the stream registrations are released while
    // the handler member still holds its reference.
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A static initialiser runs once, and this one stands ahead of roads so that logging is
    // already off while the handlers and streams are being built.
    static const bool quiet = [] {
        boost::log::core::get()->set_logging_enabled(false);
        return true;
    }();
    (void)quiet;
    static const auto factory = std::make_shared<memory::BufferFactory>();
    // Both roads get the same input, one in the clear and one over SRTP. They persist between
    // calls, and the loop takes them by reference so that their stream state is updated in place.
    static Road roads[] = {Road(false), Road(true)};
    for (Road& road : roads) {
        size_t at = 0;
        while (at < size) {
            // The length byte is clamped to what is left behind it; size - at - 1 cannot wrap
            // because at < size. For the 5 bytes 3 a b c 9, the first datagram is a b c. The 9 is
            // then cut down to 0, giving an empty datagram. One byte of length limits a datagram
            // to 255 bytes.
            const size_t length = std::min<size_t>(data[at], size - at - 1);
            // Stepping over the length byte here guarantees progress even when length is 0, so the
            // loop always ends. Empty datagrams are still handed to the handler.
            ++at;
            road.handler->HandleMessage(memory::BufferUtilities::CreateBuffer2WithData(factory, data + at, length),
                                        nullptr, nullptr);
            at += length;
        }
    }
    return 0;
}
