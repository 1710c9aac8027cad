#include "Media/DVR/ChunkMediaStream.h"

namespace tavrin {
namespace media {
namespace dvr {

ChunkMediaStream::ChunkMediaStream(const std::shared_ptr<webrtc::IMediaStream>& mediaStream,
                                   const std::shared_ptr<DurationSubject>& preRollOffsetFromSegmentStartSubject,
                                   const std::shared_ptr<DurationSubject>& segmentDurationSubject,
                                   std::unique_ptr<disposable::DisposableList>&& disposables,
                                   TimeBaseObservables&& timeBaseObservables)
    : ChunkMediaStream(mediaStream, preRollOffsetFromSegmentStartSubject, segmentDurationSubject,
                       std::shared_ptr<disposable::DisposableList>(std::move(disposables)),
                       std::move(timeBaseObservables)) {}

ChunkMediaStream::ChunkMediaStream(const std::shared_ptr<webrtc::IMediaStream>& mediaStream,
                                   const std::shared_ptr<DurationSubject>& preRollOffsetFromSegmentStartSubject,
                                   const std::shared_ptr<DurationSubject>& segmentDurationSubject,
                                   const std::shared_ptr<disposable::DisposableList>& disposables,
                                   TimeBaseObservables&& timeBaseObservables)
    : mediaStream(mediaStream),
      preRollOffsetFromSegmentStartSubject(preRollOffsetFromSegmentStartSubject),
      segmentDurationSubject(segmentDurationSubject),
      timeBaseObservables(std::move(timeBaseObservables)),
      disposables(disposables) {}

// Members go in reverse order of declaration: the chain's disposables first, the media stream last.
ChunkMediaStream::~ChunkMediaStream() = default;

std::shared_ptr<ChunkMediaStream> ChunkMediaStream::CreateChunkMediaStreamWithUpdatedObservables(
    TimeBaseObservables&& updatedTimeBaseObservables) const {
    return std::shared_ptr<ChunkMediaStream>(new ChunkMediaStream(mediaStream, preRollOffsetFromSegmentStartSubject,
                                                                  segmentDurationSubject, disposables,
                                                                  std::move(updatedTimeBaseObservables)));
}

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
