/*
 * Keeps one render adapter per address in maps guarded by small spin locks, so that the code that
 * renders and the code that attaches devices find the same object.
 */
#include "Media/MpegTs/MpegTsSocketMediaSourceProvider.h"

#include "Media/MediaSourceRenderDeviceAdapter.h"
#include "Media/RenderDeviceState.h"

#include <time.h>

namespace tavrin {
namespace media {
namespace mpegts {

// The lock is not recursive: a thread that takes a flag it already holds waits forever.
MpegTsSocketMediaSourceProvider::Lock::Lock(std::atomic<uint8_t>* flag) : flag_(flag) {
    // One immediate retry, then a microsecond's sleep before each further one.
    for (int tries = 0; flag_->exchange(1, std::memory_order_acquire) != 0; ++tries) {
        if (tries >= 1) {
            const timespec pause{0, 1000};
            nanosleep(&pause, nullptr);
        }
    }
}

// The release store pairs with the acquire exchange, so the next holder sees the changes made to
// the map.
MpegTsSocketMediaSourceProvider::Lock::~Lock() {
    flag_->store(0, std::memory_order_release);
}

// Takes no lock itself; the caller must hold the flag that belongs to the map.
std::shared_ptr<MediaSourceRenderDeviceAdapter> MpegTsSocketMediaSourceProvider::GetOrCreateMediaSource(
    SourceMap* map, const std::string& address) {
    const auto found = map->find(address);
    if (found != map->end()) {
        return found->second;
    }
    auto source =
        std::make_shared<MediaSourceRenderDeviceAdapter>(std::make_shared<RenderDeviceState>(eventHandlerFactory_));
    map->emplace(address, source);
    return source;
}

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
