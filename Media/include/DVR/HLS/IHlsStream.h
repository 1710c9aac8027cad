#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include <boost/optional.hpp>

#include "Common/Observable/IObservable.h"
#include "Common/System/IPrintable.h"
#include "Media/DVR/DvrType.h"
#include "Media/DVR/IChunkServer.h"
#include "Media/MediaStatus.h"

namespace tavrin {
namespace media {
namespace dvr {
namespace hls {

// The recorded media of one stream over HLS: one chunk server per rendition.
class IHlsStream : public system::IPrintable {
public:
    using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;
    using ChunkServersObservable = observable::IObservable<std::vector<std::shared_ptr<IChunkServer>>, MediaStatus>;

    ~IHlsStream() override = default;

    // Cold: each subscription downloads the primary playlist anew.
    virtual std::shared_ptr<ChunkServersObservable> GetChunkServers(const boost::optional<TimePoint>& start,
                                                                    const boost::optional<TimePoint>& end) const = 0;
    virtual DvrType GetDvrType() const = 0;
};

}  // namespace hls
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
