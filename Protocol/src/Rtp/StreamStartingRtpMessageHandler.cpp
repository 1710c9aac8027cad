/*
 * Routes received RTP buffers to the pipeline of the stream they belong to, as declared in SDP.
 * TryAddIStream registers a stream: it records a retriever, the source and the media type under
 * each payload type, and CreatePayloadPipeline stores the pipeline under SSRC and media type.
 * HandleRtpData follows the same maps from the packet's header to a pipeline and gives the packet
 * up at the first step that fails. Adding, removing and handling must all happen on one thread,
 * which the thread asserter checks.
 */
#include "Rtp/StreamStartingRtpMessageHandler.h"

#include "Common/Disposable/DisposableList.h"
#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Protocol/Rtp/RtpHeaderAndFullBuffer.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Rtp/ParsedRtpHeader.h"
#include "Rtp/PipelineMediaTypeFromSdp.h"

#include <chrono>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

// Two counters keep packets whose payload type is unknown apart from those whose type is declared
// but whose SSRC has no pipeline.
system::InputDropCounter unknownPayloadTypeDrops("rtp-unknown-payload-type");
system::InputDropCounter unknownSsrcDrops("rtp-unknown-ssrc");

}  // namespace

StreamStartingRtpMessageHandler::StreamStartingRtpMessageHandler(
    const std::shared_ptr<const RtpBufferToPipelinePayloadConverter>& converter,
    const std::shared_ptr<const IDtlsContextRetrieverSource>& retrieverSource,
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<const IRtpStreamSourceFactory>& rtpStreamSourceFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : converter_(converter),
      retrieverSource_(retrieverSource),
      timerFactory_(timerFactory),
      rtpStreamSourceFactory_(rtpStreamSourceFactory),
      disposableFactory_(disposableFactory),
      logger_(std::make_shared<logging::Logger>(logger->GetName(), logger->GetKey(), logger->IgnoresKeyReduction())) {}

// Returns false only when neither SDP yields an SSRC; by then no map has been touched and the
// registration is left as it was. On success the registration holds one removal for each payload
// type of the stream.
bool StreamStartingRtpMessageHandler::TryAddIStream(const std::shared_ptr<sdp::SdpMedia>& streamSdpMedia,
                                                    const std::shared_ptr<sdp::SdpMedia>& localSdpMedia,
                                                    const std::shared_ptr<sdp::SdpMedia>& remoteSdpMedia,
                                                    const std::shared_ptr<IRtpMessageSourceWithFeedback>& messageSource,
                                                    std::unique_ptr<disposable::IDisposable>* registration) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "try add istream");
    const auto payloadTypes = sdp::SdpAccessHelper::GetPayloadTypeToMediaType(streamSdpMedia);
    sdp::SdpMediaSsrc ssrc = 0;
    // The local SDP is asked first, so its SSRC wins when both carry one; the remote SDP is only a
    // fallback.
    if (!sdp::SdpAccessHelper::TryGetSsrc(localSdpMedia, &ssrc) &&
        !sdp::SdpAccessHelper::TryGetSsrc(remoteSdpMedia, &ssrc)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to get SSRC from either local or remote SDP");
        return false;
    }
    auto added = std::make_unique<disposable::DisposableList>();
    // Captured by the removal closures below, so an outstanding registration keeps this handler
    // alive.
    const std::shared_ptr<StreamStartingRtpMessageHandler> self = shared_from_this();
    for (const auto& entry : payloadTypes) {
        const auto payloadType = static_cast<uint8_t>(entry.first);
        const auto retriever = retrieverSource_->CreateDtlsContextRetriever(streamSdpMedia);
        dtlsContextRetrievers_[payloadType] = retriever;
        const RtpMessageHandlerSourceKey key(ssrc, entry.second.first);
        // The test is by payload type, not media type, so a stream may bring two payload types,
        // say 96 and 97, of the same media type.
        TAVRIN_CHECK(
            messageSourcesAndSdps_.find(payloadType) == messageSourcesAndSdps_.end(),
            "Trying to add a stream with a media type [" << key.SdpMediaType << "] that has already been added.");
        RtpMessageSourceAndSdps value;
        value.SdpMediaType = key.SdpMediaType;
        value.MessageSource = messageSource;
        value.StreamSdpMedia = streamSdpMedia;
        value.LocalSdpMedia = localSdpMedia;
        value.RemoteSdpMedia = remoteSdpMedia;
        // Must come before CreatePayloadPipeline, which looks this entry up and fails its check
        // without it.
        messageSourcesAndSdps_.emplace(payloadType, std::move(value));
        // Runs RemoveIStream, so the registration has to be disposed of on the handler's thread.
        added->AddDisposable(
            disposableFactory_->CreateAnyDisposable([self, payloadType] { self->RemoveIStream(payloadType); }));
        CreatePayloadPipeline(key, payloadType, retriever);
    }
    for (const auto& entry : payloadTypes) {
        const auto payloadType = static_cast<uint8_t>(entry.first);
        const auto existing = payloadTypeToMediaValueTypeAndRtpMap_.find(payloadType);
        TAVRIN_CHECK(existing == payloadTypeToMediaValueTypeAndRtpMap_.end(),
                     "Rtp payload type [" << static_cast<unsigned>(payloadType)
                                          << "] is mapped to conflicting sdp media types [" << entry.second.first
                                          << "] and [" << existing->second.MediaValueType << "].");
        // Stores the same media type that went into the pipeline key above, so the key
        // HandleRtpData builds from a packet can match. The converter also reads this map when it
        // builds the payload.
        payloadTypeToMediaValueTypeAndRtpMap_.emplace(
            payloadType, MediaValueTypeAndSdpRtpMapAttribute{entry.second.first, entry.second.second});
    }
    *registration = std::move(added);
    return true;
}

// Builds the pipeline for one payload type from the entry TryAddIStream has just stored, and
// publishes it for HandleRtpData.
void StreamStartingRtpMessageHandler::CreatePayloadPipeline(
    const RtpMessageHandlerSourceKey& key, uint8_t payloadType,
    const std::shared_ptr<protocol::crypto::IDtlsContextRetriever>& retriever) {
    const auto entry = messageSourcesAndSdps_.find(payloadType);
    TAVRIN_CHECK(entry != messageSourcesAndSdps_.end(),
                 "Can't find an IStream for Sdp Media Value Type [" << key.SdpMediaType << "].");
    pipeline::MediaType mediaType = pipeline::MediaType::kUndefined;
    TAVRIN_CHECK(TryGetPipelineMediaType(key.SdpMediaType, &mediaType),
                 "FromString called with input ["
                     << key.SdpMediaType << "] that can't be converted for enum [tavrin::pipeline::MediaType]");
    // A reference, because the pipeline and its keychain setter are written straight into the map
    // entry.
    RtpMessageSourceAndSdps& source = entry->second;
    std::unique_ptr<disposable::IDisposable> pipelineRegistration;
    rtpStreamSourceFactory_->CreateRtpStreamSourcePipeline(
        source.MessageSource->GetIdentifier(), mediaType, timerFactory_, retriever, source.MessageSource,
        source.StreamSdpMedia, source.LocalSdpMedia, source.RemoteSdpMedia, {}, logger_, &source.Pipeline,
        &source.KeychainSetter, &pipelineRegistration);
    // Ties the pipeline's registration to the stream's SDP media, not to the list that
    // TryAddIStream returns. The factory may give none.
    if (pipelineRegistration) {
        source.StreamSdpMedia->AddDisposableRegistration(std::move(pipelineRegistration));
    }
    // Payload types with the same media type share this key, so the pipeline made last replaces
    // the earlier one. If 96 and then 97 are added with one media type, packets of both go to the
    // pipeline of 97. The retriever is stored alongside so that it matches that pipeline.
    payloadPipelines_[key] = PipelineAndKeychainSetter{source.Pipeline, source.KeychainSetter, retriever};
}

// Erasing an absent payload type does nothing, so a repeated call is harmless.
void StreamStartingRtpMessageHandler::RemoveIStream(uint8_t payloadType) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "remove istream");
    messageSourcesAndSdps_.erase(payloadType);
    payloadTypeToMediaValueTypeAndRtpMap_.erase(payloadType);
}

void StreamStartingRtpMessageHandler::HandleRtpData(const std::shared_ptr<const memory::IBuffer>& buffer) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "handle rtp data");
    // Names this handler as the packet's origin for the converter; the handler must be owned by a
    // shared_ptr.
    const std::shared_ptr<const system::IPrintable> origin = shared_from_this();
    std::shared_ptr<parsing::RtpHeader> header;
    if (!converter_->TryReadRtpHeader(buffer, origin, &header)) {
        return;
    }
    const uint8_t headerPayloadType = header->GetPayloadType();
    // Only the presence of an entry matters here; the retriever used further down is the one
    // stored with the pipeline.
    const auto retriever = dtlsContextRetrievers_.find(headerPayloadType);
    if (retriever == dtlsContextRetrievers_.end()) {
        TAVRIN_DROP_INPUT(unknownPayloadTypeDrops) << "Unable to get dtls context retriever for payload type ["
                                                   << static_cast<unsigned>(headerPayloadType) << "]";
        return;
    }
    // This lookup stops packets of a removed stream, since RemoveIStream erases the entry.
    const auto declared = payloadTypeToMediaValueTypeAndRtpMap_.find(headerPayloadType);
    if (declared == payloadTypeToMediaValueTypeAndRtpMap_.end()) {
        TAVRIN_DROP_INPUT(unknownPayloadTypeDrops)
            << "Received an RTP Packet with a Payload Type [" << static_cast<unsigned>(headerPayloadType)
            << "] that isn't registered in our SDP.";
        return;
    }
    // The SSRC comes from the packet and the media type from SDP. A packet with SSRC 1234 and
    // payload type 96 is looked up under 1234 and the media type declared for 96, so an SSRC that
    // no SDP announced finds nothing.
    const RtpMessageHandlerSourceKey key(header->ssrc, declared->second.MediaValueType);
    const auto found = payloadPipelines_.find(key);
    if (found == payloadPipelines_.end()) {
        TAVRIN_DROP_INPUT(unknownSsrcDrops) << "Unable to get payload pipeline for [" << key << "]";
        return;
    }
    // Held here: the maps may change under a stage that calls back.
    const PipelineAndKeychainSetter target = found->second;
    // The keys of a protected stream come from its first packet that authenticates under a candidate.
    // The pipeline's retriever, on which its keychain setter records the verified key: every payload
    // type of the key feeds that one pipeline.
    if (target.Retriever->IsEnabled() && target.KeychainSetter && !target.KeychainSetter->IsKeychainSet() &&
        !target.KeychainSetter->TrySetKeychain(
            RtpHeaderAndFullBuffer{std::make_shared<ParsedRtpHeader>(*header), buffer})) {
        // A packet that yields no keychain is dropped and the next one tries again. The packet
        // that does set it falls through and is delivered like any other, so it is not lost to the
        // key search.
        return;
    }
    std::shared_ptr<pipeline::Payload> payload;
    if (!converter_->TryBuildMessage(buffer, header, payloadTypeToMediaValueTypeAndRtpMap_, target.Retriever, origin,
                                     &payload)) {
        return;
    }
    // Counts packets of all streams of this handler, and only those that became a payload;
    // everything dropped above is left out.
    ++receivedRtpPacketCount_;
    TAVRIN_LOG_THROTTLED(logger_, Info, std::chrono::seconds(2))
        << "<<< [" << receivedRtpPacketCount_
        << "] Rtp Packets have been received. Most recently we received this message: " << *payload;
    // The local copy in target keeps the pipeline alive for this call, even if a stage removes the
    // stream or replaces the map entry.
    target.Pipeline->ApplyFilters(payload);
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
