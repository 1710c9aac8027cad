#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "Common/Observable/IObservable.h"
#include "Media/DVR/ChunkServerManifest.h"
#include "Media/DVR/IChunk.h"
#include "Media/MediaStatus.h"

namespace tavrin {
namespace media {
namespace dvr {

// Serves the chunks of one rendition by index.
//
// GetManifest delivers the current manifest and every later one. GetChunk starts its retrieval on
// subscription and abandons it on disposal; it may deliver the chunk more than once (callers take
// the first). retrieveChunkWhenReady is asked once the chunk's data is ready to be stored: false
// fails the retrieval with Aborted; an empty function counts as true. Errors: DeviceNotFound (index
// outside the range or missing at the source), SettingNotSupported (outside a segmenting server's
// window), Aborted, Timeout, Failed (anything else).
class IChunkServer {
public:
    using ManifestObservable = observable::IObservable<std::shared_ptr<const ChunkServerManifest>, MediaStatus>;
    using ChunkObservable = observable::IObservable<std::shared_ptr<const IChunk>, MediaStatus>;

    virtual ~IChunkServer() = default;

    virtual std::shared_ptr<ManifestObservable> GetManifest() const = 0;
    virtual std::shared_ptr<ChunkObservable> GetChunk(uint64_t index,
                                                      std::function<bool()>&& retrieveChunkWhenReady) const = 0;
};

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
