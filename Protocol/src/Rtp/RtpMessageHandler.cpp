/*
 * Routes received RTP packets to the payload pipeline of their stream. The payload type gives the
 * media type, and media type plus SSRC give the source; a source added without SSRCs is a
 * wildcard, which the first accepted packet claims for its SSRC. The full path keys the source,
 * announces its first packet and fills lastSource_, after which packets of the same SSRC and
 * payload type go straight to HandleSourcePacket. lastSource_ points into both maps, so AddIStream
 * and RemoveIStream clear it. SetDtlsContextRetriever has to come first, and the methods that use
 * the maps belong on one thread.
 */
#include "Rtp/RtpMessageHandler.h"

#include "Common/Disposable/DisposableList.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/LoggingUtilities.h"
#include "Common/Memory/Buffer2IBufferAdapter.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Pipeline/PayloadRewriter.h"
#include "Protocol/Rtp/IRtpHeader.h"
#include "Protocol/Rtp/RtpHeaderAndFullBuffer.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpMediaLineValue.h"
#include "Rtp/ParsedRtpHeader.h"
#include "Rtp/PipelineMediaTypeFromSdp.h"

#include <chrono>

namespace tavrin {
namespace protocol {
namespace rtp {

namespace {

system::InputDropCounter unknownPayloadTypeDrops("rtp-unknown-payload-type");
system::InputDropCounter unknownSsrcDrops("rtp-unknown-ssrc");

constexpr auto kTrafficLogInterval = std::chrono::seconds(2);

struct HexOf {
    const memory::Buffer2& buffer;
};

std::ostream& operator<<(std::ostream& stream, const HexOf& hex) {
    logging::LoggingUtilities::HexByteBufferToStream(&stream, memory::Buffer2View<const uint8_t*>(hex.buffer));
    return stream;
}

// A socket or address pair by its printout; "N/A" for none.
template <typename T>
struct PrintedOrNone {
    const std::shared_ptr<T>& value;
};

template <typename T>
std::ostream& operator<<(std::ostream& stream, const PrintedOrNone<T>& printed) {
    if (printed.value == nullptr) {
        return stream << "N/A";
    }
    printed.value->Print(&stream);
    return stream;
}

template <typename T>
PrintedOrNone<T> Printed(const std::shared_ptr<T>& value) {
    return PrintedOrNone<T>{value};
}

}  // namespace

// Instances must be owned by a shared_ptr, as AddIStream calls shared_from_this. The logger is a
// new object with the name and key of the given one.
RtpMessageHandler::RtpMessageHandler(
    const std::shared_ptr<const RtpBufferToPipelinePayloadConverter>& converter,
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<const IRtpStreamSourceFactory>& rtpStreamSourceFactory,
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::vector<std::shared_ptr<pipeline::IPayloadFilter2<Flow>>>& payloadFilters,
    const std::shared_ptr<logging::Logger>& logger)
    : converter_(converter),
      timerFactory_(timerFactory),
      rtpStreamSourceFactory_(rtpStreamSourceFactory),
      bufferFactory_(bufferFactory),
      disposableFactory_(disposableFactory),
      firstValidPacketEventHandler_(eventHandlerFactory->CreateEventHandler<FirstValidPacketEvent>()),
      payloadFilters_(payloadFilters),
      logger_(std::make_shared<logging::Logger>(logger->GetName(), logger->GetKey(), logger->IgnoresKeyReduction())),
      trafficThrottle_(kTrafficLogInterval) {}

// Call it before AddIStream: a pipeline is created with the retriever held at that moment. Packets
// that arrive before the first call are dropped.
void RtpMessageHandler::SetDtlsContextRetriever(
    const std::shared_ptr<protocol::crypto::IDtlsContextRetriever>& retriever) {
    lastSource_ = {};
    // Two members name the same retriever and must change together: this one serves the keying
    // checks and new pipelines, the other goes along when a payload is built.
    dtlsContextRetriever_ = retriever;
    readingRetriever_ = retriever;
}

std::unique_ptr<disposable::IDisposable> RtpMessageHandler::RegisterFirstValidPacket(
    const InternalDelegateType& delegate) {
    return firstValidPacketEventHandler_->AddListener(delegate, "");
}

void RtpMessageHandler::HandleMessage(const std::shared_ptr<const memory::IBuffer>& buffer,
                                      const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                      const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) {
    // Shares the buffer's storage.
    HandleMessage(buffer->AsBuffer2(bufferFactory_, false), socket, addressPair);
}

void RtpMessageHandler::HandleMessage(memory::Buffer2&& buffer,
                                      const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                      const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    if (!dtlsContextRetriever_) {
        // Received before the streams were wired: dropped, never thrown onto the socket's strand.
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, std::chrono::seconds(5))
            << "Dropping an RTP packet from [" << Printed(addressPair) << "]: dtlsContextRetriever_ was not set";
        return;
    }
    parsing::RtpHeader header;
    // Reads through a view because the buffer is still needed whole: for the tag check, for the
    // hex in the drop line and at last for TryBuildMessage, which takes it.
    if (!converter_->TryReadRtpHeader(memory::Buffer2View<const uint8_t*>(buffer), addressPair.get(), &header)) {
        return;
    }
    const uint8_t payloadType = header.GetPayloadType();
    // The payload type is compared as well as the SSRC, since another type on the same SSRC may be
    // declared with a different media type or rtpmap and needs its own lookup.
    if (lastSource_.source != nullptr && lastSource_.ssrc == header.ssrc && lastSource_.payloadType == payloadType) {
        // The stream of the packet before: found, keyed and announced already.
        RtpMessageSourceAndSdps* const source = lastSource_.source;
        // On a protected connection, a source that still lacks a keychain must go through the
        // lookup below, because HandleSourcePacket does not call TrySetKeychain.
        if (dtlsContextRetriever_->IsEnabled() && !source->KeychainSetter->IsKeychainSet()) {
            lastSource_ = {};
        } else {
            HandleSourcePacket(std::move(buffer), header, *lastSource_.declared, source, socket, addressPair);
            return;
        }
    }
    // The SSRC alone does not name a source; the declared media type is the other half of the key.
    // SSRC 100 with a payload type declared as audio is looked up as (100, audio), then as (none,
    // audio).
    const auto declared = payloadTypeToMediaValueTypeAndRtpMap_.find(payloadType);
    if (declared == payloadTypeToMediaValueTypeAndRtpMap_.end()) {
        TAVRIN_DROP_INPUT(unknownPayloadTypeDrops)
            << "Received an RTP Packet with a Payload Type [" << static_cast<unsigned>(payloadType)
            << "] that isn't registered in our SDP on socket [" << Printed(socket) << "] and address pair ["
            << Printed(addressPair) << "] .";
        return;
    }
    const RtpMessageHandlerSourceKey key(header.ssrc, declared->second.MediaValueType);
    // Will point into messageSourcesAndSdps_, so it holds only until that entry is removed;
    // ClaimWildcard sets it anew.
    RtpMessageSourceAndSdps* source = nullptr;
    bool isWildcard = false;
    if (!TryGetMessageSourceAndSdps(key, &source, &isWildcard)) {
        TAVRIN_DROP_INPUT(unknownSsrcDrops)
            << "Unable to get an RTP payload pipeline for rtp packet with header [" << header << "], socket ["
            << Printed(socket) << "], and address pair [" << Printed(addressPair) << "] : " << HexOf{buffer};
        return;
    }

    // Comes before the wildcard claim and the payload build, so a packet refused here changes
    // neither the source map nor the set of announced keys. The check gets a shallow copy because
    // TryBuildMessage below takes the buffer itself.
    if (dtlsContextRetriever_->IsEnabled() && !source->KeychainSetter->IsKeychainSet()) {
        const RtpHeaderAndFullBuffer packet{
            std::make_shared<ParsedRtpHeader>(header),
            std::make_shared<memory::Buffer2IBufferAdapter>(buffer.CreateShallowCopy())};
        // The setter logs its own refusals.
        if (!source->KeychainSetter->TrySetKeychain(packet)) {
            return;
        }
    }
    // A wildcard is claimed only by a packet that authenticated (or by any packet of an unprotected
    // connection), so a spoofed SSRC cannot take a protected stream over.
    if (isWildcard) {
        ClaimWildcard(key, &source);
    }

    std::shared_ptr<pipeline::Payload> payload;
    // Moves the buffer, so nothing below may read it. A packet that fails here is neither
    // announced nor counted, though a wildcard it claimed stays claimed.
    if (!converter_->TryBuildMessage(std::move(buffer), header, declared->second, readingRetriever_, addressPair.get(),
                                     &payload)) {
        return;
    }

    // Held here: a listener that adds or removes sources cannot free the pipeline or move the entry.
    const std::shared_ptr<RtpMessageSourceAndSdps::PipelineType> pipeline = source->Pipeline;
    // Packet 1 of a source is announced here, packet 2 finds its key in the set and fills
    // lastSource_, and packet 3 takes the short path above, provided nothing clears lastSource_ in
    // between.
    if (firstValidPacketSourceKeys_.find(key) == firstValidPacketSourceKeys_.end()) {
        // Read before the listeners run, as source may point to a removed entry afterwards.
        const StreamIdentifier streamIdentifier = source->MessageSource->GetIdentifier();
        const auto mediaIndex = static_cast<size_t>(source->LocalSdpMedia->GetIndexInParentSdp());
        // Marked before the listeners run, so a packet they cause to be handled for the same key
        // does not announce it again.
        firstValidPacketSourceKeys_.insert(key);
        // The listeners may add or remove sources: the next packet looks its source up again.
        lastSource_ = {};
        HandleFirstValidPacket(streamIdentifier, key, socket, addressPair, mediaIndex, payload);
    } else {
        lastSource_ = {header.ssrc, payloadType, &declared->second, source};
    }
    LogRtpMessage(payload, socket, addressPair);
    // Nothing here reads the payload after the pipeline: its stages may rewrite it in place.
    pipeline::PayloadRewriter::HandOver(payload);
    pipeline->ApplyFilters(payload);
}

// The short path: builds, logs and filters, with no lookup, keying or announcement. The caller
// must have checked that the source is keyed if the retriever is enabled. A failed build drops the
// packet with no log line here.
void RtpMessageHandler::HandleSourcePacket(
    memory::Buffer2&& buffer, const parsing::RtpHeader& header, const MediaValueTypeAndSdpRtpMapAttribute& declared,
    RtpMessageSourceAndSdps* source, const std::shared_ptr<network::ISocketReaderWriter>& socket,
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) {
    std::shared_ptr<pipeline::Payload> payload;
    if (!converter_->TryBuildMessage(std::move(buffer), header, declared, readingRetriever_, addressPair.get(),
                                     &payload)) {
        return;
    }
    // Held here: a stage that removes the source cannot free the pipeline while it runs.
    const std::shared_ptr<RtpMessageSourceAndSdps::PipelineType> pipeline = source->Pipeline;
    LogRtpMessage(payload, socket, addressPair);
    pipeline::PayloadRewriter::HandOver(payload);
    pipeline->ApplyFilters(payload);
}

// An exact SSRC match wins over the wildcard of the same media type. Both outputs are left
// untouched on failure.
bool RtpMessageHandler::TryGetMessageSourceAndSdps(const RtpMessageHandlerSourceKey& key, RtpMessageSourceAndSdps** out,
                                                   bool* isWildcard) {
    const auto found = messageSourcesAndSdps_.find(key);
    if (found != messageSourcesAndSdps_.end()) {
        *out = &found->second;
        *isWildcard = false;
        return true;
    }
    const auto wildcard = messageSourcesAndSdps_.find(RtpMessageHandlerSourceKey(boost::none, key.SdpMediaType));
    if (wildcard == messageSourcesAndSdps_.end()) {
        return false;
    }
    *out = &wildcard->second;
    *isWildcard = true;
    return true;
}

// Moves the wildcard entry to the packet's SSRC. TryGetMessageSourceAndSdps must just have
// reported the wildcard, which proves that it exists and that key is still free. After SSRC 100
// claims audio, a packet with SSRC 200 finds neither key and is dropped as unknown, unless 200 was
// added as well.
void RtpMessageHandler::ClaimWildcard(const RtpMessageHandlerSourceKey& key, RtpMessageSourceAndSdps** source) {
    lastSource_ = {};
    const RtpMessageHandlerSourceKey wildcardKey(boost::none, key.SdpMediaType);
    const auto wildcard = messageSourcesAndSdps_.find(wildcardKey);
    // Moved out before the erase, which destroys the entry; pipeline and keychain setter carry
    // over to the new key.
    RtpMessageSourceAndSdps value = std::move(wildcard->second);
    messageSourcesAndSdps_.erase(wildcard);
    *source = &messageSourcesAndSdps_.emplace(key, std::move(value)).first->second;
}

void RtpMessageHandler::HandleFirstValidPacket(
    const StreamIdentifier& streamIdentifier, const RtpMessageHandlerSourceKey& key,
    const std::shared_ptr<network::ISocketReaderWriter>& socket,
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair, size_t mediaIndex,
    const std::shared_ptr<pipeline::Payload>& payload) const {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    firstValidPacketEventHandler_->Trigger(streamIdentifier, key, socket, addressPair, mediaIndex, payload);
}

void RtpMessageHandler::LogRtpMessage(const std::shared_ptr<pipeline::Payload>& payload,
                                      const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                      const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) {
    // Counted outside the throttle, so the line shows the running total and not the packets since
    // the last line.
    ++receivedRtpPacketCount_;
    TAVRIN_LOG_THROTTLED_BY(trafficThrottle_, logger_, Info)
        << "<<< [" << receivedRtpPacketCount_ << "] Rtp Packets have been received from address pair ["
        << Printed(addressPair) << "] over [" << Printed(socket)
        << "]. Most recently we received this message: " << *payload;
}

// Registers one source per SSRC of the stream's SDP, or a wildcard if it lists none, and adds its
// payload types. With SSRCs 100 and 200 there are two pipelines that share messageSource, and the
// returned list holds two disposables. They must be disposed on the handler's thread, since
// RemoveIStream asserts it.
std::unique_ptr<disposable::IDisposable> RtpMessageHandler::AddIStream(
    const std::shared_ptr<sdp::SdpMedia>& streamSdpMedia, const std::shared_ptr<sdp::SdpMedia>& localSdpMedia,
    const std::shared_ptr<sdp::SdpMedia>& remoteSdpMedia,
    const std::shared_ptr<IRtpMessageSourceWithFeedback>& messageSource) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    lastSource_ = {};
    auto result = std::make_unique<disposable::DisposableList>();
    const sdp::SdpMediaValueType mediaType = streamSdpMedia->GetMediaLineValue()->GetMediaType();
    std::vector<RtpMessageHandlerSourceKey> keys;
    for (const sdp::SdpMediaSsrc ssrc : sdp::SdpAccessHelper::GetSsrcs(streamSdpMedia)) {
        keys.emplace_back(ssrc, mediaType);
    }
    if (keys.empty()) {
        keys.emplace_back(boost::none, mediaType);
    }
    // Each disposable holds this pointer, which keeps the handler alive until they are released.
    const std::shared_ptr<RtpMessageHandler> self = shared_from_this();
    for (const RtpMessageHandlerSourceKey& key : keys) {
        // A failure here unwinds the list, which removes the keys of this call added before.
        CreatePayloadPipeline(messageSource, streamSdpMedia, localSdpMedia, remoteSdpMedia, key);
        result->AddDisposable(disposableFactory_->CreateAnyDisposable([self, key] { self->RemoveIStream(key); }));
    }

    for (const auto& entry : sdp::SdpAccessHelper::GetPayloadTypeToMediaType(streamSdpMedia)) {
        const uint8_t payloadType = static_cast<uint8_t>(entry.first);
        MediaValueTypeAndSdpRtpMapAttribute value{entry.second.first, entry.second.second};
        const auto existing = payloadTypeToMediaValueTypeAndRtpMap_.find(payloadType);
        // The first declaration of a payload type stays; a later one is passed over if it matches
        // and reported if it does not, and in neither case replaces it.
        if (existing == payloadTypeToMediaValueTypeAndRtpMap_.end()) {
            payloadTypeToMediaValueTypeAndRtpMap_.emplace(payloadType, std::move(value));
            continue;
        }
        const bool sameRtpMap = existing->second.SdpRtpMapAttribute && value.SdpRtpMapAttribute &&
                                existing->second.SdpRtpMapAttribute->Equals(*value.SdpRtpMapAttribute);
        if (existing->second.MediaValueType == value.MediaValueType && sameRtpMap) {
            continue;
        }
        TAVRIN_DEBUG_ASSERT(false, "Rtp payload type [" << static_cast<unsigned>(payloadType)
                                                        << "] is mapped to conflicting sdp media types ["
                                                        << value.MediaValueType << "] and ["
                                                        << existing->second.MediaValueType << "].");
    }
    return result;
}

// Both checks come before the factory call, so a refused key builds nothing. The new entry reaches
// the map only after the factory has returned, so a throw there leaves no half-filled source.
void RtpMessageHandler::CreatePayloadPipeline(const std::shared_ptr<IRtpMessageSourceWithFeedback>& messageSource,
                                              const std::shared_ptr<sdp::SdpMedia>& streamSdpMedia,
                                              const std::shared_ptr<sdp::SdpMedia>& localSdpMedia,
                                              const std::shared_ptr<sdp::SdpMedia>& remoteSdpMedia,
                                              const RtpMessageHandlerSourceKey& key) {
    pipeline::MediaType mediaType = pipeline::MediaType::kUndefined;
    TAVRIN_CHECK(TryGetPipelineMediaType(key.SdpMediaType, &mediaType),
                 "FromString called with input ["
                     << key.SdpMediaType << "] that can't be converted for enum [tavrin::pipeline::MediaType]");
    TAVRIN_CHECK(messageSourcesAndSdps_.find(key) == messageSourcesAndSdps_.end(),
                 "Trying to add a stream with a media type [" << key.SdpMediaType << "] that has already been added.");
    RtpMessageSourceAndSdps value;
    value.SdpMediaType = key.SdpMediaType;
    value.MessageSource = messageSource;
    value.StreamSdpMedia = streamSdpMedia;
    value.LocalSdpMedia = localSdpMedia;
    value.RemoteSdpMedia = remoteSdpMedia;
    std::unique_ptr<disposable::IDisposable> registration;
    rtpStreamSourceFactory_->CreateRtpStreamSourcePipeline(
        messageSource->GetIdentifier(), mediaType, timerFactory_, dtlsContextRetriever_, messageSource, streamSdpMedia,
        localSdpMedia, remoteSdpMedia, payloadFilters_, logger_, &value.Pipeline, &value.KeychainSetter, &registration);
    // Tied to the SDP media and not to the map entry, so RemoveIStream does not release it.
    if (registration) {
        streamSdpMedia->AddDisposableRegistration(std::move(registration));
    }
    lastSource_ = {};
    messageSourcesAndSdps_.emplace(key, std::move(value));
}

// Removes one source and, with the last source of a media type, that type's payload types. With
// SSRCs 100 and 200, removing 100 keeps the payload types because 200 remains; removing 200 then
// drops them. For an audio wildcard that SSRC 100 has claimed, the direct erase finds nothing and
// the loop erases (100, audio) instead.
void RtpMessageHandler::RemoveIStream(const RtpMessageHandlerSourceKey& key) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    lastSource_ = {};
    const bool erased = messageSourcesAndSdps_.erase(key) != 0;
    bool remains = false;
    for (auto it = messageSourcesAndSdps_.begin(); it != messageSourcesAndSdps_.end();) {
        if (it->first.SdpMediaType != key.SdpMediaType) {
            ++it;
            continue;
        }
        if (!key.Ssrc && it->first.Ssrc) {
            if (erased) {
                // Runs from a disposable: reported once, never thrown; the SSRC sources stay.
                TAVRIN_DEBUG_ASSERT(remains,
                                    "There shouldn't be erased entries [1] if we are deleting empty SSRCs "
                                    "using key ["
                                        << key << "]");
                // Besides keeping the payload types, this makes the condition above hold for
                // further SSRC entries, so one call reports at most once.
                remains = true;
                ++it;
            } else {
                // The source that claimed the wildcard.
                it = messageSourcesAndSdps_.erase(it);
            }
            continue;
        }
        remains = true;
        ++it;
    }
    if (remains) {
        return;
    }
    // Payload types are kept per media type, not per source, so they can go only when no source of
    // the type is left. Packets that carry them are then dropped as unknown payload types.
    for (auto it = payloadTypeToMediaValueTypeAndRtpMap_.begin(); it != payloadTypeToMediaValueTypeAndRtpMap_.end();) {
        it = it->second.MediaValueType == key.SdpMediaType ? payloadTypeToMediaValueTypeAndRtpMap_.erase(it)
                                                           : std::next(it);
    }
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
