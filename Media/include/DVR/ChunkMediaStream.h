#pragma once

#include "Common/Disposable/DisposableList.h"
#include "Common/Observable/IObservable.h"
#include "Pipeline/MediaType.h"
#include "Webrtc/IMediaStream.h"

#include <boost/date_time/posix_time/ptime.hpp>

#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

namespace tavrin {
namespace media {
namespace dvr {

// The playable result of a run of chunk files: the media stream over the stage chain's last stages, the
// handles that steer and follow the chain, and, through the shared disposable list, the chain itself,
// torn down when the last object sharing the list goes. Immutable once made.
class ChunkMediaStream final {
public:
    // The RTP time stamp (90 kHz) a stream's media carries at the time base, and the wall-clock time it
    // stands for (not-a-date-time while unknown).
    struct TimeBaseWithRtp {
        uint64_t rtpTimeStampAtTimeBase = 0;
        boost::posix_time::ptime utcTimeBase;
    };
    using DurationSubject = observable::ISubject<std::chrono::microseconds, std::exception>;
    using TimeBaseObservable = observable::IObservable<TimeBaseWithRtp, std::exception>;
    using TimeBaseObservables = std::vector<std::pair<pipeline::MediaType, std::shared_ptr<TimeBaseObservable>>>;

    ChunkMediaStream(const std::shared_ptr<webrtc::IMediaStream>& mediaStream,
                     const std::shared_ptr<DurationSubject>& preRollOffsetFromSegmentStartSubject,
                     const std::shared_ptr<DurationSubject>& segmentDurationSubject,
                     std::unique_ptr<disposable::DisposableList>&& disposables,
                     TimeBaseObservables&& timeBaseObservables);
    ~ChunkMediaStream();

    // The same stream and chain with other time-base observables; the chain lives while either lives.
    std::shared_ptr<ChunkMediaStream> CreateChunkMediaStreamWithUpdatedObservables(
        TimeBaseObservables&& timeBaseObservables) const;

    const std::shared_ptr<webrtc::IMediaStream> mediaStream;
    const std::shared_ptr<DurationSubject> preRollOffsetFromSegmentStartSubject;
    const std::shared_ptr<DurationSubject> segmentDurationSubject;
    const TimeBaseObservables timeBaseObservables;
    const std::shared_ptr<disposable::DisposableList> disposables;

private:
    ChunkMediaStream(const std::shared_ptr<webrtc::IMediaStream>& mediaStream,
                     const std::shared_ptr<DurationSubject>& preRollOffsetFromSegmentStartSubject,
                     const std::shared_ptr<DurationSubject>& segmentDurationSubject,
                     const std::shared_ptr<disposable::DisposableList>& disposables,
                     TimeBaseObservables&& timeBaseObservables);
};

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
