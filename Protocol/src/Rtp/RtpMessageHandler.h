#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandler.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Protocol/Crypto/IDtlsContextRetriever.h"
#include "Protocol/Rtp/IFirstValidPacketNotifier.h"
#include "Protocol/Rtp/IRtpMessageHandler.h"
#include "Protocol/Rtp/IRtpMessageSourceWithFeedback.h"
#include "Protocol/Rtp/RtpMessageHandlerSourceKey.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Rtp/IRtpStreamSourceFactory.h"
#include "Rtp/MediaValueTypeAndSdpRtpMapAttribute.h"
#include "Rtp/RtpBufferToPipelinePayloadConverter.h"
#include "Rtp/RtpMessageSourceAndSdps.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {

// The receive-side demultiplexer of one socket registry: reads each RTP datagram's header, finds its
// source by SSRC and the media type of its payload type, keys the source's SRTP on its first
// authenticated packet, builds the payload, announces the first valid packet of every source key and
// pushes the payload into the source's receive pipeline. Confined to the socket's strand (checked,
// log only); the first-valid-packet registration may come from any thread.
class RtpMessageHandler : public IRtpMessageHandler,
                          public IFirstValidPacketNotifier,
                          public std::enable_shared_from_this<RtpMessageHandler> {
public:
    using Flow = IRtpStreamSourceFactory::Flow;
    using FirstValidPacketEvent = event::EventHandler<const StreamIdentifier&, const RtpMessageHandlerSourceKey&,
                                                      const std::shared_ptr<network::ISocketReaderWriter>&,
                                                      const std::shared_ptr<network::SenderReceiverSocketAddressPair>&,
                                                      const size_t&, const std::shared_ptr<pipeline::Payload>&>;

    RtpMessageHandler(const std::shared_ptr<const RtpBufferToPipelinePayloadConverter>& converter,
                      const std::shared_ptr<network::ITimerFactory>& timerFactory,
                      const std::shared_ptr<const IRtpStreamSourceFactory>& rtpStreamSourceFactory,
                      const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                      const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                      const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                      const std::vector<std::shared_ptr<pipeline::IPayloadFilter2<Flow>>>& payloadFilters,
                      const std::shared_ptr<logging::Logger>& logger);

    void HandleMessage(const std::shared_ptr<const memory::IBuffer>& buffer,
                       const std::shared_ptr<network::ISocketReaderWriter>& socket,
                       const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) override;
    void HandleMessage(memory::Buffer2&& buffer, const std::shared_ptr<network::ISocketReaderWriter>& socket,
                       const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) override;

    std::unique_ptr<disposable::IDisposable> RegisterFirstValidPacket(const InternalDelegateType& delegate) override;

    // One source per SSRC of the stream's media, or one wildcard source when it names none, each with
    // its receive pipeline; the media's payload types are registered. The result removes them again.
    // Throws when a key is registered already; the keys this call had added are removed again.
    std::unique_ptr<disposable::IDisposable> AddIStream(
        const std::shared_ptr<sdp::SdpMedia>& streamSdpMedia, const std::shared_ptr<sdp::SdpMedia>& localSdpMedia,
        const std::shared_ptr<sdp::SdpMedia>& remoteSdpMedia,
        const std::shared_ptr<IRtpMessageSourceWithFeedback>& messageSource);

    // Assigned by the stream wiring each time it wires a remote description; replaces an earlier one.
    void SetDtlsContextRetriever(const std::shared_ptr<protocol::crypto::IDtlsContextRetriever>& retriever);

    uint64_t GetReceivedRtpPacketCount() const { return receivedRtpPacketCount_; }

private:
    bool TryGetMessageSourceAndSdps(const RtpMessageHandlerSourceKey& key, RtpMessageSourceAndSdps** out,
                                    bool* isWildcard);
    void ClaimWildcard(const RtpMessageHandlerSourceKey& key, RtpMessageSourceAndSdps** source);
    // A packet of the source of the packet before: keyed and announced, so built and pushed on.
    void HandleSourcePacket(memory::Buffer2&& buffer, const parsing::RtpHeader& header,
                            const MediaValueTypeAndSdpRtpMapAttribute& declared, RtpMessageSourceAndSdps* source,
                            const std::shared_ptr<network::ISocketReaderWriter>& socket,
                            const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair);
    void HandleFirstValidPacket(const StreamIdentifier& streamIdentifier, const RtpMessageHandlerSourceKey& key,
                                const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair,
                                size_t mediaIndex, const std::shared_ptr<pipeline::Payload>& payload) const;
    void LogRtpMessage(const std::shared_ptr<pipeline::Payload>& payload,
                       const std::shared_ptr<network::ISocketReaderWriter>& socket,
                       const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair);
    void CreatePayloadPipeline(const std::shared_ptr<IRtpMessageSourceWithFeedback>& messageSource,
                               const std::shared_ptr<sdp::SdpMedia>& streamSdpMedia,
                               const std::shared_ptr<sdp::SdpMedia>& localSdpMedia,
                               const std::shared_ptr<sdp::SdpMedia>& remoteSdpMedia,
                               const RtpMessageHandlerSourceKey& key);
    void RemoveIStream(const RtpMessageHandlerSourceKey& key);

    const std::shared_ptr<const RtpBufferToPipelinePayloadConverter> converter_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<const IRtpStreamSourceFactory> rtpStreamSourceFactory_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<FirstValidPacketEvent> firstValidPacketEventHandler_;
    const std::vector<std::shared_ptr<pipeline::IPayloadFilter2<Flow>>> payloadFilters_;
    // Its own, so that the 2-second throttle of the traffic lines is this handler's.
    const std::shared_ptr<logging::Logger> logger_;
    // The traffic lines' throttle: the only one of the logger, on this handler's thread, so it takes
    // no atomic read-modify-write per packet.
    logging::ConfinedThrottle trafficThrottle_;
    threading::ThreadAsserter threadAsserter_;
    uint64_t receivedRtpPacketCount_ = 0;
    std::shared_ptr<protocol::crypto::IDtlsContextRetriever> dtlsContextRetriever_;
    // The same retriever as the converter takes it: no converted copy is made per packet.
    std::shared_ptr<const protocol::crypto::IDtlsContextRetriever> readingRetriever_;
    std::unordered_map<RtpMessageHandlerSourceKey, RtpMessageSourceAndSdps> messageSourcesAndSdps_;
    std::unordered_set<RtpMessageHandlerSourceKey> firstValidPacketSourceKeys_;
    PayloadTypeToMediaValueTypeAndRtpMap payloadTypeToMediaValueTypeAndRtpMap_;
    // The source of the last packet pushed on and the declaration of its payload type, entries of
    // the maps above; forgotten whenever either map or the retriever changes.
    struct LastSource {
        uint32_t ssrc = 0;
        uint8_t payloadType = 0;
        const MediaValueTypeAndSdpRtpMapAttribute* declared = nullptr;
        RtpMessageSourceAndSdps* source = nullptr;
    };
    LastSource lastSource_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
