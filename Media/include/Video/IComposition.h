#pragma once

#include "Media/CompositionIdentifier.h"
#include "Media/Video/CompositionLayoutType.h"
#include "Media/Video/FrameInsertionInfo.h"
#include "Media/Video/FramePosition.h"
#include "Pipeline/PayloadIdentifier.h"
#include "Pipeline/Video/Dimensions.h"
#include "Protocol/Rtp/StreamIdentifier.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>

namespace tavrin {
namespace webrtc {
class IStreamOrigin;
}  // namespace webrtc
namespace media {
namespace video {

// One video composition: several input streams laid out into one output stream, the composition
// stream. Calls on one composition must not overlap.
class IComposition {
public:
    struct Options {
        CompositionLayoutType layoutType = CompositionLayoutType::Grid;
        // Size of the grid's blank background; 480 by 360 when absent.
        boost::optional<pipeline::video::Dimensions> backgroundDimensions;
        // Where the picture-in-picture row goes; the bottom-right corner when absent.
        boost::optional<FramePosition> foregroundFramesPosition;
        // Sources drawn at a place and width of their own, keyed by the SSRC their frames carry.
        boost::optional<std::map<pipeline::PayloadIdentifier, FrameInsertionInfo>> customFramePositions;
    };

    // One attachment of a stream.
    struct InputStreamInfo {
        std::shared_ptr<webrtc::IStreamOrigin> stream;
        // Lower indexes come first in composition order; the first is the picture-in-picture background.
        uint32_t orderingIndex = 0;
        boost::optional<FrameInsertionInfo> frameInsertionInfo;
        // Set when the stream was already attached: the SSRC this attachment's frames are relabelled to.
        boost::optional<pipeline::PayloadIdentifier> replacementSsrc;
    };

    using InputStreams = std::unordered_multimap<protocol::rtp::StreamIdentifier, InputStreamInfo>;

    virtual ~IComposition() = default;

    virtual CompositionIdentifier GetId() const = 0;
    // Absent until the first stream is attached.
    virtual boost::optional<std::shared_ptr<webrtc::IStreamOrigin>> TryGetCompositionStream() const = 0;
    virtual std::shared_ptr<Options> GetOptions() const = 0;
    virtual const InputStreams& GetInputStreamsInfo() const = 0;
    // Throws what the stream's description makes the SSRC and clock-rate lookups throw.
    virtual void AttachStreamToCompositionStream(const std::shared_ptr<webrtc::IStreamOrigin>& stream,
                                                 uint32_t orderingIndex,
                                                 const boost::optional<FrameInsertionInfo>& frameInsertionInfo) = 0;
    // Lookups by stream identifier act on the stream's earliest attachment; false when it has none.
    virtual bool TryUpdateStreamOrderingIndex(const protocol::rtp::StreamIdentifier& stream,
                                              uint32_t orderingIndex) = 0;
    virtual bool TryUpdateFrameInsertionInfo(const protocol::rtp::StreamIdentifier& stream,
                                             const FrameInsertionInfo& frameInsertionInfo) = 0;
    // Frames composed from now on use the new layout.
    virtual void UpdateOptions(const std::shared_ptr<Options>& options) = 0;
    virtual bool TryRemoveStreamFromComposition(const protocol::rtp::StreamIdentifier& stream) = 0;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
