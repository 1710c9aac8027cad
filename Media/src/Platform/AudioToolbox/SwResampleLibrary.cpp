#include "Platform/AudioToolbox/SwResampleLibrary.h"

extern "C" {
#include <libavutil/macros.h>
}

#include <dlfcn.h>

namespace tavrin {
namespace media {
namespace platform {
namespace audiotoolbox {

namespace {

// The major version the SDK is built against: its ABI is the one the headers describe.
constexpr const char* kSwResampleLibraryFileName = "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR);

// Looks the name up in the library and in the libraries it links (libavutil).
template <typename Function>
bool SwResampleLibraryResolve(void* handle, const char* name, Function* function) {
    *function = reinterpret_cast<Function>(dlsym(handle, name));
    return *function != nullptr;
}

}  // namespace

const SwResampleLibrary* SwResampleLibrary::Get() {
    static const SwResampleLibrary* const library = [] {
        static SwResampleLibrary loaded;
        return loaded.Load() ? &loaded : nullptr;
    }();
    return library;
}

bool SwResampleLibrary::Load() {
    void* handle = dlopen(kSwResampleLibraryFileName, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        return false;
    }
    const bool resolved = SwResampleLibraryResolve(handle, "swr_alloc_set_opts2", &allocSetOptions) &&
                          SwResampleLibraryResolve(handle, "swr_set_matrix", &setMatrix) &&
                          SwResampleLibraryResolve(handle, "swr_init", &init) &&
                          SwResampleLibraryResolve(handle, "swr_convert", &convert) &&
                          SwResampleLibraryResolve(handle, "swr_get_delay", &getDelay) &&
                          SwResampleLibraryResolve(handle, "swr_free", &free) &&
                          SwResampleLibraryResolve(handle, "av_channel_layout_default", &channelLayoutDefault) &&
                          SwResampleLibraryResolve(handle, "av_channel_layout_uninit", &channelLayoutUninit);
    if (!resolved) {
        dlclose(handle);
        return false;
    }
    // Kept for the life of the process: converters may outlive any one user.
    return true;
}

}  // namespace audiotoolbox
}  // namespace platform
}  // namespace media
}  // namespace tavrin
