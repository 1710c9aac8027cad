#pragma once

#include "Common/Disposable/DisposableList.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpBuilder.h"
#include "Protocol/Sdp/SdpBuilderFactory.h"
#include "Protocol/Sdp/SdpLineFactory.h"
#include "Protocol/Sdp/SdpMediaBuilderFactory.h"
#include "Protocol/Sdp/SdpMediaValueType.h"
#include "Protocol/Sdp/SdpXPlaylistAttributeValue.h"
#include "Webrtc/IMediaStream.h"
#include "Webrtc/MediaStreamFactory.h"
#include "Webrtc/StreamingSourceMapping.h"

#include <boost/optional.hpp>

#include <memory>

namespace tavrin {
namespace webrtc {

// Builds a receiving media stream for a description that carries only session-level playlists:
// an application section per playlist, and audio and video sections for HLS ones.
class StreamingMediaStreamBuilder {
public:
    StreamingMediaStreamBuilder(const std::shared_ptr<const MediaStreamFactory>& mediaStreamFactory,
                                const std::shared_ptr<const protocol::sdp::SdpBuilderFactory>& sdpBuilderFactory,
                                const std::shared_ptr<const protocol::sdp::SdpMediaBuilderFactory>& mediaBuilderFactory,
                                const std::shared_ptr<const protocol::sdp::SdpLineFactory>& lineFactory,
                                boost::optional<StreamingSourceMapping> mapping);

    // Once only; the description must hold at least one playlist, each an http or https URI
    // (TavrinException otherwise, nothing stored).
    void SetSdp(const std::shared_ptr<protocol::sdp::Sdp>& sdp);
    // False, *stream untouched, when the completed description cannot be built.
    bool TryBuildMediaStream(std::shared_ptr<IMediaStream>* stream,
                             std::unique_ptr<disposable::DisposableList>* disposables) const;

private:
    void AddPlaylistMediaSection(const std::shared_ptr<protocol::sdp::SdpBuilder>& builder,
                                 const std::shared_ptr<protocol::sdp::SdpXPlaylistAttributeValue>& playlist,
                                 const protocol::sdp::SdpMediaValueType& mediaType, unsigned int* index) const;

    const std::shared_ptr<const MediaStreamFactory> mediaStreamFactory_;
    const std::shared_ptr<const protocol::sdp::SdpBuilderFactory> sdpBuilderFactory_;
    const std::shared_ptr<const protocol::sdp::SdpMediaBuilderFactory> mediaBuilderFactory_;
    const std::shared_ptr<const protocol::sdp::SdpLineFactory> lineFactory_;
    std::shared_ptr<protocol::sdp::Sdp> sdp_;
    const boost::optional<StreamingSourceMapping> mapping_;
};

}  // namespace webrtc
}  // namespace tavrin
