/*
 * Routes each payload by media type. Audio and video go to the pipeline stored in
 * processingFilters_ under identifier, type and protocol, which is built on first use; two control
 * types only build such a pipeline ahead of its media and go no further. Other control payloads
 * visit the stored pipelines and then reach the sink once, by way of a shared reference count. The
 * remaining types go to the pipelines with the same identifier, while ad markers leave through the
 * ancillary pipe. Entries are never removed here, and one may hold null after a failed build, so
 * each loop over the table tests for that.
 */
#include "DemultiplexerFilter.h"

#include "Scte35AdMarker.h"

#include "Media/AncillaryDataManager.h"
#include "Media/AncillaryDataManagerFactory.h"
#include "Media/AncillaryPipe.h"
#include "Media/MpegTs/Parsing/PacketReader.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"
#include "Common/System/ScopeExit.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/Control/ControlPayloadType.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"

#include <mutex>
#include <ostream>
#include <utility>

#include <boost/functional/hash.hpp>

namespace tavrin {
namespace media {

namespace {

using pipeline::control::ControlPayloadType;

// Holds the shared reference to the action that passes a control payload on, until first called.
class OneShotSinkState {
public:
    explicit OneShotSinkState(std::shared_ptr<system::ScopeExit> passOn) : passOn_(std::move(passOn)) {}

    // Repeated calls are harmless: the swap leaves passOn_ null, so a pipeline that calls its sink
    // three times still gives up one reference.
    void Release() {
        std::shared_ptr<system::ScopeExit> released;
        std::lock_guard<std::mutex> lock(mutex_);
        released.swap(passOn_);
        // Declared before the lock, so the action, when this was the last reference, runs after the lock
        // is released. A later call finds nothing to release.
    }

private:
    std::mutex mutex_;
    std::shared_ptr<system::ScopeExit> passOn_;
};

}  // namespace

// Mixes in the same three parts that the tuple's equality compares. A part added to Key has to be
// added here too, or keys differing only in that part would share a hash.
size_t DemultiplexerFilter::KeyHash::operator()(const Key& key) const {
    size_t seed = 0;
    boost::hash_combine(seed, std::get<0>(key));
    boost::hash_combine(seed, std::get<1>(key));
    boost::hash_combine(seed, std::get<2>(key));
    return seed;
}

// The manager is created through the member ancillaryDataManagerFactory_, so that member must stay
// declared before ancillaryDataManager_ in the class.
DemultiplexerFilter::DemultiplexerFilter(
    const std::shared_ptr<IDemultiplexerProcessingFilterBuilder>& builder,
    const std::shared_ptr<AncillaryDataManagerFactory>& ancillaryDataManagerFactory,
    const std::shared_ptr<mpegts::parsing::PacketReader>& packetReader, const std::shared_ptr<logging::Logger>& logger)
    : builder_(builder),
      ancillaryDataManagerFactory_(ancillaryDataManagerFactory),
      packetReader_(packetReader),
      logger_(logger),
      ancillaryDataManager_(ancillaryDataManagerFactory_->TryCreateDataManager()) {}

void DemultiplexerFilter::Print(std::ostream* stream) const {
    *stream << "DemultiplexerFilter[]";
}

void DemultiplexerFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                      const pipeline::SharedPayloadSinkHandler& sink) {
    const pipeline::MediaType mediaType = payload->GetMediaType();
    switch (mediaType) {
        case pipeline::MediaType::kAudio:
        case pipeline::MediaType::kVideo: {
            // A video and an audio payload with the same identifier get two pipelines, since the
            // media type is part of the key.
            const Pipeline processingFilter = GetOrCreateProcessingFilter(
                Key(payload->GetPayloadIdentifier(), mediaType, payload->GetMediaProtocol()));
            // Null means the builder made nothing for this key. The payload then ends here without
            // reaching the sink, and the lookup has already logged it.
            if (processingFilter) {
                processingFilter->ApplyFilter(payload, sink);
            }
            return;
        }
        case pipeline::MediaType::kAdMarker:
            WriteAdMarkers(payload);
            return;
        case pipeline::MediaType::kControl: {
            const ControlPayloadType type = payload->GetPayloadInfo().GetControlInfo().GetControlPayloadType();
            if (type == ControlPayloadType::kMpegTsCreateVideoDynamicPipeline ||
                type == ControlPayloadType::kMpegTsCreateAudioDynamicPipeline) {
                CreatePipelineFromControlPayload(payload);
            } else {
                ApplyToAllPipelinesThenSinkHandler(payload, sink);
            }
            return;
        }
        default:
            ApplyToAllPipelinesWithMatchingSsrc(payload, sink);
            return;
    }
}

// The default Pipeline() is stored as an empty entry when the key is new, and the visitor then
// fills it in place. An entry left null by a failed build looks the same to the visitor, which is
// how the next lookup comes to ask the builder again.
DemultiplexerFilter::Pipeline DemultiplexerFilter::GetOrCreateProcessingFilter(const Key& key) {
    Pipeline result;
    // Set when this call asked the builder and got null, so the warning can be written after the
    // visit to the table has ended.
    bool builtNone = false;
    processingFilters_.AddIfMappingDoesNotExistAndVisit(
        key,
        [this, &key, &result, &builtNone](Pipeline* stored) {
            if (!*stored) {
                *stored = builder_->Create(std::get<0>(key), std::get<1>(key), std::get<2>(key));
                builtNone = !*stored;
            }
            result = *stored;
        },
        Pipeline());
    if (builtNone) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kWarningInterval)
            << "No processing filter was built for SSRC [" << std::get<0>(key) << "], media type [" << std::get<1>(key)
            << "] and protocol [" << std::get<2>(key)
            << "]; its payload is dropped and the build is tried again with the next one";
    }
    return result;
}

void DemultiplexerFilter::CreatePipelineFromControlPayload(pipeline::SharedPayloadFlow payload) {
    const auto& control = payload->GetPayloadInfo().GetControlInfo();
    const ControlPayloadType type = control.GetControlPayloadType();
    // Past this check, a type that is not the video one must be the audio one, which the choice
    // below relies on.
    TAVRIN_CHECK(type == ControlPayloadType::kMpegTsCreateVideoDynamicPipeline ||
                     type == ControlPayloadType::kMpegTsCreateAudioDynamicPipeline,
                 "Invalid control packet type [" << type << "], expected types ["
                                                 << ControlPayloadType::kMpegTsCreateVideoDynamicPipeline << ", "
                                                 << ControlPayloadType::kMpegTsCreateAudioDynamicPipeline << "]");
    const pipeline::MediaType mediaType = type == ControlPayloadType::kMpegTsCreateVideoDynamicPipeline
                                              ? pipeline::MediaType::kVideo
                                              : pipeline::MediaType::kAudio;
    // Called for its effect on the table. Media that later arrives with this identifier, type and
    // the kMp2t protocol forms an equal key and finds the pipeline ready.
    GetOrCreateProcessingFilter(
        Key(pipeline::PayloadIdentifier(control.GetUint64Value()), mediaType, pipeline::MediaProtocol::kMp2t));
}

void DemultiplexerFilter::WriteAdMarkers(pipeline::SharedPayloadFlow payload) const {
    // The factory may have made no manager; ad markers are then dropped.
    if (!ancillaryDataManager_) {
        return;
    }
    // An SCTE-35 cue travels as a section, not in a PES packet: the marker is what follows the header and
    // the adaptation field, pointer field included when a section starts here.
    const std::shared_ptr<const memory::IBuffer>& data = payload->GetMediaData();
    // Only a buffer of exactly one packet, starting with the sync byte, is read further. The fixed
    // offsets below depend on this.
    if (data->GetSize() != mpegts::parsing::PacketReader::kPacketSize ||
        data->GetUInt8(0) != mpegts::parsing::PacketReader::kSyncByte) {
        return;
    }
    size_t offset = mpegts::parsing::PacketReader::kHeaderSize;
    constexpr uint8_t kAdaptationFieldFollows = 0x20;
    // The adaptation field begins with its own length byte, which does not count itself, hence the
    // extra 1. With the standard 4-byte header and a length byte of 7, the offset becomes 4 + 1 +
    // 7 = 12, and the last 176 of 188 bytes are the marker.
    if ((data->GetUInt8(3) & kAdaptationFieldFollows) != 0) {
        offset += 1 + data->GetUInt8(offset);
    }
    // A length byte of 183 moves the offset to 188, the packet's end, and a larger one beyond it.
    // Returning here keeps the unsigned subtraction below from wrapping.
    if (offset >= data->GetSize()) {
        return;
    }
    (*ancillaryDataManager_)
        ->GetAncillaryPipe()
        ->Write(std::make_shared<Scte35AdMarker>(data->Slice(offset, data->GetSize() - offset)));
}

void DemultiplexerFilter::ApplyToAllPipelinesThenSinkHandler(pipeline::SharedPayloadFlow payload,
                                                             const pipeline::SharedPayloadSinkHandler& sink) const {
    // The action owns copies of the sink and payload because it may run after this method has
    // returned, if a pipeline holds on to its sink.
    pipeline::SharedPayloadSinkHandler passOnSink = sink;
    std::shared_ptr<pipeline::Payload> passOnPayload = payload;
    auto passOn = std::make_shared<system::ScopeExit>(
        [passOnSink = std::move(passOnSink), passOnPayload = std::move(passOnPayload)] { passOnSink(passOnPayload); });
    processingFilters_.Visit([&payload, &passOn](const Key& /*key*/, const Pipeline& processingFilter) {
        if (!processingFilter) {
            return;
        }
        // Each pipeline gets its own state and so its own reference to passOn. With two pipelines
        // there are three references, counting the local one, and the sink is called when the
        // third is gone.
        auto state = std::make_shared<OneShotSinkState>(passOn);
        processingFilter->ApplyFilter(
            payload, pipeline::SharedPayloadSinkHandler([state](pipeline::SharedPayloadFlow) { state->Release(); }));
    });
    // Gives up the local reference, held until now so that a pipeline finishing at once cannot
    // trigger the sink while others are still to be visited. With no pipelines this is the last
    // reference, and the sink is called here.
    passOn.reset();
}

void DemultiplexerFilter::ApplyToAllPipelinesWithMatchingSsrc(pipeline::SharedPayloadFlow payload,
                                                              const pipeline::SharedPayloadSinkHandler& sink) const {
    const pipeline::PayloadIdentifier& identifier = payload->GetPayloadIdentifier();
    processingFilters_.Visit([&payload, &sink, &identifier](const Key& key, const Pipeline& processingFilter) {
        // Several entries can match, such as audio and video under one identifier, and each is
        // given the same sink. When none matches, the payload does not reach the sink.
        if (processingFilter && std::get<0>(key) == identifier) {
            processingFilter->ApplyFilter(payload, sink);
        }
    });
}

}  // namespace media
}  // namespace tavrin
