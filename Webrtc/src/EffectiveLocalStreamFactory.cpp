#include "Webrtc/EffectiveLocalStreamFactory.h"

#include "Common/System/TavrinException.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpAttributeLineValue.h"
#include "Protocol/Sdp/SdpXEncodeAttributeValue.h"
#include "Webrtc/StreamSubscriptionWithoutControlPackets.h"
#include "Webrtc/TrackAndSdpMediaMatcher.h"

#include <sstream>
#include <typeinfo>
#include <unordered_set>

namespace tavrin {
namespace webrtc {

using protocol::sdp::SdpAccessHelper;
using protocol::sdp::SdpAttributeValueType;
using protocol::sdp::SdpMedia;
using protocol::sdp::SdpMediaValueType;
using protocol::sdp::SdpXMultiBitRateAttributeValue;

// Thrown without logging, with the operation's signature and line in front of the text.
#define TAVRIN_EFFECTIVE_STREAM_FAIL(text)                                        \
    do {                                                                          \
        std::ostringstream composed;                                              \
        composed << __PRETTY_FUNCTION__ << ", line " << __LINE__ << ": " << text; \
        throw system::TavrinException(composed.str(), __FILE__, __LINE__);        \
    } while (false)

namespace {

SdpMediaValueType EffectiveLocalStreamFactoryMediaTypeOf(const std::shared_ptr<SdpMedia>& media) {
    return media->GetMediaLineValue()->GetMediaType();
}

}  // namespace

EffectiveLocalStreamFactory::EffectiveLocalStreamFactory(
    const std::shared_ptr<IStreamTranscoderFactory>& transcoderFactory,
    const std::shared_ptr<const MediaStreamFactory>& mediaStreamFactory,
    const std::shared_ptr<const StreamSubscriptionFactory>& subscriptionFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
    : transcoderFactory_(transcoderFactory),
      mediaStreamFactory_(mediaStreamFactory),
      subscriptionFactory_(subscriptionFactory),
      eventHandlerFactory_(eventHandlerFactory),
      disposableFactory_(disposableFactory) {}

bool EffectiveLocalStreamFactory::HasMbrEncodingAttribute(const std::shared_ptr<protocol::sdp::Sdp>& sdp) const {
    protocol::sdp::ISdpHasLineValue::AttributeLineValues lines;
    if (!sdp->TryGetAttributeLines(SdpAttributeValueType::kXEncode, &lines) || lines.size() != 1) {
        return false;
    }
    const auto value =
        std::dynamic_pointer_cast<protocol::sdp::SdpXEncodeAttributeValue>(lines.front()->GetAttributeValue());
    return value != nullptr && value->GetContent().GetValue() == protocol::sdp::SdpXEncodeAttributeMethodType::kMbr;
}

// GCC 12 takes the storage of an empty boost::optional of a trivially copyable type for uninitialized when it
// is copied or compared: boost copies the storage whole and reads it only when a value is set.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
EffectiveLocalStreamFactory::TracksByMediaType EffectiveLocalStreamFactory::CreateLocalTracksByMediaTypeCollection(
    const std::shared_ptr<IMediaStream>& localStream) const {
    TracksByMediaType tracks;
    boost::optional<SdpMediaValueType> previous;
    for (const auto& track : localStream->GetTracks()) {
        const SdpMediaValueType type = track->GetKind();
        if (previous != type && tracks.count(type) != 0) {
            TAVRIN_EFFECTIVE_STREAM_FAIL("Media type ["
                                         << type << "] appears in non-contiguous media sections of the local stream");
        }
        tracks[type].push_back(track);
        previous = type;
    }
    return tracks;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// GCC 12 takes the storage of an empty boost::optional of a trivially copyable type for uninitialized when it
// is copied or compared: boost copies the storage whole and reads it only when a value is set.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
void EffectiveLocalStreamFactory::VerifySdpMedia(const SdpMediaAndMultiBitRateAttributesType& medias) const {
    std::unordered_set<SdpMediaValueType> seen;
    boost::optional<SdpMediaValueType> previousType;
    bool previousIsMbr = false;
    std::size_t mbrSections = 0;
    for (const auto& entry : medias) {
        const SdpMediaValueType type = EffectiveLocalStreamFactoryMediaTypeOf(entry.first);
        const bool isMbr = entry.second.has_value();
        mbrSections += isMbr ? 1 : 0;
        if (previousType == type) {
            if (isMbr != previousIsMbr) {
                TAVRIN_EFFECTIVE_STREAM_FAIL("Remote Offer has mixed mbr and non-mbr media sections for media type ["
                                             << type << "]");
            }
            continue;
        }
        if (!seen.insert(type).second) {
            TAVRIN_EFFECTIVE_STREAM_FAIL("Media type ["
                                         << type << "] appears in non-contiguous media sections of the Remote Offer");
        }
        previousType = type;
        previousIsMbr = isMbr;
    }
    if (mbrSections > kMaxMultiBitRateSections) {
        TAVRIN_EFFECTIVE_STREAM_FAIL("Remote Offer asks for [" << mbrSections
                                                               << "] multi-bit-rate encodings, more than ["
                                                               << kMaxMultiBitRateSections << "]");
    }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

bool EffectiveLocalStreamFactory::HandleStreamWithMbrTranscoding(const std::shared_ptr<IMediaStream>& localStream,
                                                                 const std::shared_ptr<protocol::sdp::Sdp>& remoteSdp,
                                                                 std::shared_ptr<IMediaStream>* effective) const {
    auto tracksByType = CreateLocalTracksByMediaTypeCollection(localStream);

    SdpMediaAndMultiBitRateAttributesType medias;
    for (const auto& media : remoteSdp->GetSdpMedias()) {
        protocol::sdp::ISdpHasLineValue::AttributeLineValues lines;
        boost::optional<std::shared_ptr<SdpXMultiBitRateAttributeValue>> value;
        // Only a section with exactly one "x-mbr" line asks for an encoding.
        if (media->TryGetAttributeLines(SdpAttributeValueType::kXMbr, &lines) && lines.size() == 1) {
            auto mbr = std::dynamic_pointer_cast<SdpXMultiBitRateAttributeValue>(lines.front()->GetAttributeValue());
            if (mbr != nullptr) {
                value = std::move(mbr);
            }
        }
        medias.emplace_back(media, value);
    }
    VerifySdpMedia(medias);

    std::vector<std::shared_ptr<IStream>> streams;
    bool handledMbr = false;
    boost::optional<SdpMediaValueType> previousType;
    for (const auto& entry : medias) {
        const SdpMediaValueType type = EffectiveLocalStreamFactoryMediaTypeOf(entry.first);
        if (previousType.has_value() && previousType != type) {
            tracksByType.erase(*previousType);
        }
        previousType = type;
        auto& tracks = tracksByType[type];
        if (!entry.second.has_value()) {
            if (tracks.empty()) {
                TAVRIN_EFFECTIVE_STREAM_FAIL("There are more remote media tracks for media type ["
                                             << type << "] than in the local stream");
            }
            streams.push_back(tracks.front()->GetIStream());
            tracks.erase(tracks.begin());
            continue;
        }
        const uint64_t key = (*entry.second)->GetKey();
        if (key >= tracks.size()) {
            TAVRIN_EFFECTIVE_STREAM_FAIL("Remote Offer is trying to transcode index [" << key << "] of media type ["
                                                                                       << type << "]");
        }
        const auto encoded =
            GenerateEffectiveIStreams(tracks[static_cast<std::size_t>(key)]->GetIStream(), entry.first);
        streams.insert(streams.end(), encoded.begin(), encoded.end());
        handledMbr = true;
    }
    if (streams.empty() || !handledMbr) {
        return false;
    }
    *effective = mediaStreamFactory_->CreateMediaStreamWithoutClone(streams);
    return true;
}

std::vector<std::shared_ptr<IStream>> EffectiveLocalStreamFactory::GenerateEffectiveIStreams(
    const std::shared_ptr<IStream>& stream, const std::shared_ptr<SdpMedia>& media) const {
    std::vector<std::shared_ptr<IStream>> result;
    protocol::sdp::ISdpHasLineValue::AttributeLineValues lines;
    if (!media->TryGetAttributeLines(SdpAttributeValueType::kXMbr, &lines)) {
        return result;
    }
    for (const auto& line : lines) {
        const auto value = std::dynamic_pointer_cast<SdpXMultiBitRateAttributeValue>(line->GetAttributeValue());
        if (value == nullptr) {
            TAVRIN_EFFECTIVE_STREAM_FAIL("Attribute line value for type ["
                                         << SdpAttributeValueType::kXMbr << "] needs to be able to be converted to ["
                                         << typeid(SdpXMultiBitRateAttributeValue).name() << "]");
        }
        std::shared_ptr<IStream> encoded = transcoderFactory_->ConvertStream(stream, value->GetParameters(), media);
        // The remote section keeps the encoded stream alive, and closes it when it goes: a transcoded
        // output is also held by its own bit-rate controller, so dropping the reference alone would
        // never end it.
        media->AddDisposableRegistration(disposableFactory_->CreateAllDisposable([encoded]() mutable {
            encoded->Close();
            encoded.reset();
        }));
        result.push_back(std::move(encoded));
    }
    return result;
}

bool EffectiveLocalStreamFactory::HandleStreamWithoutMbrTranscoding(
    const std::shared_ptr<IMediaStream>& localStream, const std::shared_ptr<protocol::sdp::Sdp>& remoteSdp,
    std::shared_ptr<IMediaStream>* effective) const {
    const auto matched =
        TrackAndSdpMediaMatcher::Match(localStream->GetTracks(), SdpAccessHelper::GetActiveMedias(remoteSdp));
    std::vector<std::shared_ptr<IStream>> streams;
    streams.reserve(matched.size());
    for (const auto& track : matched) {
        std::shared_ptr<IStream> stream = track->GetIStream();
        auto subscription = std::dynamic_pointer_cast<IStreamSubscription>(stream);
        const bool isAudio = SdpMediaLineConverter<std::shared_ptr<IMediaStreamTrack>>()(track)->GetMediaType() ==
                             SdpMediaValueType::kAudio;
        if (subscription != nullptr && isAudio) {
            stream = StreamSubscriptionWithoutControlPackets::CreateStreamSubscriptionWithoutControlPackets(
                subscriptionFactory_, subscription, eventHandlerFactory_, disposableFactory_);
        }
        streams.push_back(std::move(stream));
    }
    *effective = mediaStreamFactory_->CreateMediaStreamWithoutClone(streams);
    return true;
}

}  // namespace webrtc
}  // namespace tavrin
