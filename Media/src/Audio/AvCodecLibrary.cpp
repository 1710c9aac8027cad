/*
 * Loads the libavcodec shared library at run time and fills a table of function pointers from it.
 * Get runs Load on the first call and hands out the same table afterwards. The table is all or
 * nothing: callers receive it only when every listed entry point was found.
 */
#include "Audio/AvCodecLibrary.h"

extern "C" {
#include <libavutil/macros.h>
}

#include <dlfcn.h>

namespace tavrin {
namespace media {
namespace audio {

namespace {

// The major version the SDK is built against: its ABI is the one the headers describe.
constexpr const char* kAvCodecLibraryFileName = "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR);

// Looks the name up in the library and in the libraries it links (libavutil).
template <typename Function>
bool AvCodecLibraryResolve(void* handle, const char* name, Function* function) {
    *function = reinterpret_cast<Function>(dlsym(handle, name));
    // A missing symbol leaves null in the field and ends the && chain in Load.
    return *function != nullptr;
}

}  // namespace

const AvCodecLibrary* AvCodecLibrary::Get() {
    // The static initialiser runs once even with concurrent first calls. A failed load is
    // remembered as null too, so it is not tried again.
    static const AvCodecLibrary* const library = [] {
        static AvCodecLibrary loaded;
        return loaded.Load() ? &loaded : nullptr;
    }();
    return library;
}

bool AvCodecLibrary::Load() {
    // RTLD_NOW makes unresolved functions fail here instead of at a later call, and RTLD_LOCAL
    // keeps the library's symbols from resolving references in libraries loaded afterwards.
    void* handle = dlopen(kAvCodecLibraryFileName, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        return false;
    }
    const bool resolved = AvCodecLibraryResolve(handle, "avcodec_find_decoder", &findDecoder) &&
                          AvCodecLibraryResolve(handle, "avcodec_find_encoder", &findEncoder) &&
                          AvCodecLibraryResolve(handle, "avcodec_alloc_context3", &allocContext) &&
                          AvCodecLibraryResolve(handle, "avcodec_open2", &openContext) &&
                          AvCodecLibraryResolve(handle, "avcodec_free_context", &freeContext) &&
                          AvCodecLibraryResolve(handle, "avcodec_send_packet", &sendPacket) &&
                          AvCodecLibraryResolve(handle, "avcodec_receive_frame", &receiveFrame) &&
                          AvCodecLibraryResolve(handle, "avcodec_send_frame", &sendFrame) &&
                          AvCodecLibraryResolve(handle, "avcodec_receive_packet", &receivePacket) &&
                          AvCodecLibraryResolve(handle, "av_packet_alloc", &packetAlloc) &&
                          AvCodecLibraryResolve(handle, "av_packet_free", &packetFree) &&
                          AvCodecLibraryResolve(handle, "av_packet_unref", &packetUnref) &&
                          AvCodecLibraryResolve(handle, "av_frame_alloc", &frameAlloc) &&
                          AvCodecLibraryResolve(handle, "av_frame_free", &frameFree) &&
                          AvCodecLibraryResolve(handle, "av_frame_get_buffer", &frameGetBuffer) &&
                          AvCodecLibraryResolve(handle, "av_frame_make_writable", &frameMakeWritable) &&
                          AvCodecLibraryResolve(handle, "av_frame_unref", &frameUnref) &&
                          AvCodecLibraryResolve(handle, "av_channel_layout_from_mask", &channelLayoutFromMask) &&
                          AvCodecLibraryResolve(handle, "av_channel_layout_copy", &channelLayoutCopy);
    if (!resolved) {
        // Fields resolved before the failure still hold addresses in the closed library. Get
        // returns null in this case, so callers do not reach them.
        dlclose(handle);
        return false;
    }
    // Kept for the life of the process: codec contexts may outlive any one user.
    return true;
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
