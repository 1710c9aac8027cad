#pragma once

#include "Media/PlaybackHeadTimeBase.h"

#include "Common/Disposable/IDisposable.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/IObservable.h"
#include "Common/Observable/ISubject.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Pipeline/PayloadFlows.h"

#include <boost/circular_buffer.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <exception>
#include <memory>
#include <mutex>

namespace tavrin {
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace media {

// Publishes the UTC time of the media passing by, from its RTP time stamp and the newest of the
// last four time bases at or before it. Every payload passes on unchanged.
class PlaybackHeadReportingFilter final : public pipeline::ISharedPayloadFilter {
public:
    using TimeBaseObservable = observable::IObservable<PlaybackHeadTimeBase, std::exception>;
    using PlaybackHeadSubject = observable::ISubject<boost::posix_time::ptime, std::exception>;

    PlaybackHeadReportingFilter(const std::shared_ptr<TimeBaseObservable>& timeBases,
                                const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
                                const std::shared_ptr<logging::Logger>& logger);
    ~PlaybackHeadReportingFilter() override;

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

    const std::shared_ptr<PlaybackHeadSubject>& GetPlaybackHead() const { return playbackHead_; }

private:
    struct TimeBases {
        std::mutex mutex;
        boost::circular_buffer<PlaybackHeadTimeBase> newestFirst{4};
    };

    void Report(const pipeline::Payload& payload);

    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<PlaybackHeadSubject> playbackHead_;
    tavrin::threading::ThreadAsserter threadAsserter_;
    const std::shared_ptr<TimeBases> timeBases_ = std::make_shared<TimeBases>();
    std::unique_ptr<disposable::IDisposable> timeBaseSubscription_;
};

}  // namespace media
}  // namespace tavrin
