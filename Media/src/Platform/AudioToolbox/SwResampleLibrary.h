#pragma once

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace tavrin {
namespace media {
namespace platform {
namespace audiotoolbox {

// libswresample's entry points (and the two of libavutil the converter needs), loaded on first use: the
// libraries are mapped only into processes that convert samples.
class SwResampleLibrary final {
public:
    // The loaded library, or null when it or one of its entry points is missing. Loaded once per
    // process and never unloaded; safe to call from any thread.
    static const SwResampleLibrary* Get();

    decltype(&swr_alloc_set_opts2) allocSetOptions = nullptr;
    decltype(&swr_set_matrix) setMatrix = nullptr;
    decltype(&swr_init) init = nullptr;
    decltype(&swr_convert) convert = nullptr;
    decltype(&swr_get_delay) getDelay = nullptr;
    decltype(&swr_free) free = nullptr;
    decltype(&av_channel_layout_default) channelLayoutDefault = nullptr;
    decltype(&av_channel_layout_uninit) channelLayoutUninit = nullptr;

private:
    SwResampleLibrary() = default;
    bool Load();
};

}  // namespace audiotoolbox
}  // namespace platform
}  // namespace media
}  // namespace tavrin
