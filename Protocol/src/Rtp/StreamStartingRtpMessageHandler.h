#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/IDisposable.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/IBuffer.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/System/IPrintable.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Protocol/Rtp/IRtpMessageSourceWithFeedback.h"
#include "Protocol/Rtp/IStreamStartingRtpMessageHandler.h"
#include "Protocol/Rtp/RtpMessageHandlerSourceKey.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Rtp/IDtlsContextRetrieverSource.h"
#include "Rtp/IRtpStreamSourceFactory.h"
#include "Rtp/MediaValueTypeAndSdpRtpMapAttribute.h"
#include "Rtp/RtpBufferToPipelinePayloadConverter.h"
#include "Rtp/RtpMessageSourceAndSdps.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <unordered_map>

namespace tavrin {
namespace protocol {
namespace rtp {

// Receives the RTP of slave connections that the master's application track carries, one whole packet
// per buffer, without socket or address pair. Streams are registered per payload type, with the SSRC
// of their SDP and a receive pipeline started at once; each packet goes to the pipeline of its SSRC and
// media type. A protected stream's keychain is set from its first packet that authenticates. Confined
// to the application track's dispatcher (checked, log only).
class StreamStartingRtpMessageHandler : public IStreamStartingRtpMessageHandler,
                                        public std::enable_shared_from_this<StreamStartingRtpMessageHandler> {
public:
    StreamStartingRtpMessageHandler(const std::shared_ptr<const RtpBufferToPipelinePayloadConverter>& converter,
                                    const std::shared_ptr<const IDtlsContextRetrieverSource>& retrieverSource,
                                    const std::shared_ptr<network::ITimerFactory>& timerFactory,
                                    const std::shared_ptr<const IRtpStreamSourceFactory>& rtpStreamSourceFactory,
                                    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                                    const std::shared_ptr<logging::Logger>& logger);

    // False, nothing registered, when neither the local nor the remote media names an SSRC. Throws when
    // a payload type is registered already; the payload types this call filed are removed again.
    bool TryAddIStream(const std::shared_ptr<sdp::SdpMedia>& streamSdpMedia,
                       const std::shared_ptr<sdp::SdpMedia>& localSdpMedia,
                       const std::shared_ptr<sdp::SdpMedia>& remoteSdpMedia,
                       const std::shared_ptr<IRtpMessageSourceWithFeedback>& messageSource,
                       std::unique_ptr<disposable::IDisposable>* registration) override;

    void HandleRtpData(const std::shared_ptr<const memory::IBuffer>& buffer) override;

    void Print(std::ostream* stream) const override { *stream << "StreamStartingRtpMessageHandler[]"; }

    uint64_t GetReceivedRtpPacketCount() const { return receivedRtpPacketCount_; }

private:
    // The pipeline the packets of a source key go to, with its keychain setter and the retriever that
    // setter verifies keys on.
    struct PipelineAndKeychainSetter {
        std::shared_ptr<RtpMessageSourceAndSdps::PipelineType> Pipeline;
        std::shared_ptr<RtpKeychainSetter> KeychainSetter;
        std::shared_ptr<protocol::crypto::IDtlsContextRetriever> Retriever;
    };

    void RemoveIStream(uint8_t payloadType);
    void CreatePayloadPipeline(const RtpMessageHandlerSourceKey& key, uint8_t payloadType,
                               const std::shared_ptr<protocol::crypto::IDtlsContextRetriever>& retriever);

    const std::shared_ptr<const RtpBufferToPipelinePayloadConverter> converter_;
    const std::shared_ptr<const IDtlsContextRetrieverSource> retrieverSource_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<const IRtpStreamSourceFactory> rtpStreamSourceFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    threading::ThreadAsserter threadAsserter_;
    uint64_t receivedRtpPacketCount_ = 0;
    std::unordered_map<uint8_t, std::shared_ptr<protocol::crypto::IDtlsContextRetriever>> dtlsContextRetrievers_;
    std::unordered_map<RtpMessageHandlerSourceKey, PipelineAndKeychainSetter> payloadPipelines_;
    std::unordered_map<uint8_t, RtpMessageSourceAndSdps> messageSourcesAndSdps_;
    PayloadTypeToMediaValueTypeAndRtpMap payloadTypeToMediaValueTypeAndRtpMap_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
