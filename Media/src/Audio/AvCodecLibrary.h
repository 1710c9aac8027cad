#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

namespace tavrin {
namespace media {
namespace audio {

// libavcodec's entry points and the libavutil ones its users need, loaded on first use: the library and the tens of
// libraries it links are mapped only into processes that encode or decode AAC.
class AvCodecLibrary final {
public:
    // The loaded library, or null when it or one of its entry points is missing. Loaded once per
    // process and never unloaded; safe to call from any thread.
    static const AvCodecLibrary* Get();

    decltype(&avcodec_find_decoder) findDecoder = nullptr;
    decltype(&avcodec_find_encoder) findEncoder = nullptr;
    decltype(&avcodec_alloc_context3) allocContext = nullptr;
    decltype(&avcodec_open2) openContext = nullptr;
    decltype(&avcodec_free_context) freeContext = nullptr;
    decltype(&avcodec_send_packet) sendPacket = nullptr;
    decltype(&avcodec_receive_frame) receiveFrame = nullptr;
    decltype(&avcodec_send_frame) sendFrame = nullptr;
    decltype(&avcodec_receive_packet) receivePacket = nullptr;
    decltype(&av_packet_alloc) packetAlloc = nullptr;
    decltype(&av_packet_free) packetFree = nullptr;
    decltype(&av_packet_unref) packetUnref = nullptr;
    decltype(&av_frame_alloc) frameAlloc = nullptr;
    decltype(&av_frame_free) frameFree = nullptr;
    decltype(&av_frame_get_buffer) frameGetBuffer = nullptr;
    decltype(&av_frame_make_writable) frameMakeWritable = nullptr;
    decltype(&av_frame_unref) frameUnref = nullptr;
    decltype(&av_channel_layout_from_mask) channelLayoutFromMask = nullptr;
    decltype(&av_channel_layout_copy) channelLayoutCopy = nullptr;

private:
    AvCodecLibrary() = default;
    bool Load();
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
