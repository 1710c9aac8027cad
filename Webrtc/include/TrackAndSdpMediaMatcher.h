#pragma once

#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Sdp/SdpMediaLineValue.h"
#include "Webrtc/IMediaStreamTrack.h"
#include "Webrtc/IStream.h"

#include <algorithm>
#include <memory>
#include <type_traits>

namespace tavrin {
namespace webrtc {

// The media line of a track (the first section of its stream's description, read anew at every
// call) or of a media section.
template <typename T>
struct SdpMediaLineConverter;

template <>
struct SdpMediaLineConverter<std::shared_ptr<IMediaStreamTrack>> {
    std::shared_ptr<protocol::sdp::SdpMediaLineValue> operator()(
        const std::shared_ptr<IMediaStreamTrack>& track) const {
        return track->GetIStream()->GetSdp()->GetSdpMedias().front()->GetMediaLineValue();
    }
};

template <>
struct SdpMediaLineConverter<std::shared_ptr<protocol::sdp::SdpMedia>> {
    std::shared_ptr<protocol::sdp::SdpMediaLineValue> operator()(
        const std::shared_ptr<protocol::sdp::SdpMedia>& media) const {
        return media->GetMediaLineValue();
    }
};

// Pairs tracks with media sections by media type. Every track must have a stream whose
// description holds a media section.
class TrackAndSdpMediaMatcher {
public:
    // Orders by the media field only: known types by value and before unknown ones, unknown ones
    // by their text (a strict weak order for any mix of the two).
    struct SdpMediaLineMediaLess {
        template <typename L, typename R>
        bool operator()(const L& left, const R& right) const {
            const auto& a = SdpMediaLineConverter<L>()(left)->GetMedia();
            const auto& b = SdpMediaLineConverter<R>()(right)->GetMedia();
            if (a.IsUnknown() != b.IsUnknown()) {
                return b.IsUnknown();
            }
            if (a.IsUnknown()) {
                return a.GetText() < b.GetText();
            }
            using Underlying = std::underlying_type_t<protocol::sdp::SdpMediaValueType>;
            return static_cast<Underlying>(a.GetValue()) < static_cast<Underlying>(b.GetValue());
        }
    };

    // Orders two tracks by media field, then port.
    struct SdpMediaLineKeyLess {
        bool operator()(const std::shared_ptr<IMediaStreamTrack>& left,
                        const std::shared_ptr<IMediaStreamTrack>& right) const {
            const SdpMediaLineConverter<std::shared_ptr<IMediaStreamTrack>> converter;
            return converter(left)->KeyLess(*converter(right));
        }
    };

    // For each media type, as many tracks as there are sections of it (the first ones of the
    // given order), ordered by media type and then by the port of each track's own media line.
    // The caller's collections keep their order.
    template <typename Tracks, typename Medias>
    static Tracks Match(Tracks tracks, Medias medias) {
        const SdpMediaLineMediaLess less;
        std::stable_sort(tracks.begin(), tracks.end(), less);
        std::stable_sort(medias.begin(), medias.end(), less);
        Tracks result;
        result.reserve(tracks.size());
        auto track = tracks.begin();
        auto media = medias.begin();
        while (track != tracks.end() && media != medias.end()) {
            if (less(*track, *media)) {
                ++track;
            } else if (less(*media, *track)) {
                ++media;
            } else {
                result.push_back(*track);
                ++track;
                ++media;
            }
        }
        std::stable_sort(result.begin(), result.end(), SdpMediaLineKeyLess());
        return result;
    }
};

}  // namespace webrtc
}  // namespace tavrin
