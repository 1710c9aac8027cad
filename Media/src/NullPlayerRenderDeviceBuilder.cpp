/*
 * Treats every call as a mistake, reported by a debug assertion. Where execution goes on, the
 * setters drop their argument and return the builder, so call chains still work.
 */
#include "Media/NullPlayerRenderDeviceBuilder.h"

#include "Media/NullRenderDevice.h"

#include "Common/System/Checks.h"
#include "Common/System/Uri.h"

namespace tavrin {
namespace media {

NullPlayerRenderDeviceBuilder& NullPlayerRenderDeviceBuilder::WithPlaylist(const system::Uri& playlist) {
    TAVRIN_DEBUG_ASSERT(false, "Cannot build renderer with playlist [" << playlist << "]");
    return *this;
}

NullPlayerRenderDeviceBuilder& NullPlayerRenderDeviceBuilder::WithWidevineServiceCertificate(
    const system::Uri& certificate) {
    TAVRIN_DEBUG_ASSERT(false, "Cannot build renderer with Widevine certificate [" << certificate << "]");
    return *this;
}

std::shared_ptr<IRenderDevice> NullPlayerRenderDeviceBuilder::BuildRenderDevice() {
    TAVRIN_DEBUG_ASSERT(false, "Will return null render device");
    // The result is a NullRenderDevice object, not a null pointer, so callers can still call it.
    return std::make_shared<NullRenderDevice>();
}

}  // namespace media
}  // namespace tavrin
