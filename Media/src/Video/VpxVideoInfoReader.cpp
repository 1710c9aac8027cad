/*
 * Peeks at a compressed frame's header through libvpx, with the decoder interface that the codec
 * strategy supplies and no decoder instance, and turns the answer into payload info.
 */
#include "VpxVideoInfoReader.h"

#include "Common/System/Checks.h"

#include <vpx/vpx_decoder.h>

#include <climits>

namespace tavrin {
namespace media {
namespace video {

bool VpxVideoInfoReader::TryGetVideoInfo(const std::shared_ptr<const memory::DirectPointer>& frame,
                                         pipeline::video::VideoPayloadInfo* info) const {
    vpx_codec_stream_info_t streamInfo{};
    // libvpx checks this size field and refuses the structure when it is unset.
    streamInfo.sz = sizeof(streamInfo);
    const size_t length = frame->GetLength();
    // The length parameter is an unsigned int, so a longer buffer is clamped; a plain cast would
    // wrap 4294967296 bytes to 0.
    const vpx_codec_err_t result = vpx_codec_peek_stream_info(
        const_cast<vpx_codec_iface_t*>(strategy_->GetDecoderInterface()), frame->GetPointer(),
        static_cast<unsigned int>(length > UINT_MAX ? UINT_MAX : length), &streamInfo);
    if (result != VPX_CODEC_OK && result != VPX_CODEC_UNSUP_BITSTREAM) {
        TAVRIN_DEBUG_ASSERT(false, "Packet must be either accepted or not have the header. Result=["
                                       << static_cast<int>(result) << "]");
        return false;
    }
    pipeline::video::VideoPayloadInfo read;
    if (result == VPX_CODEC_OK) {
        read.marker = streamInfo.is_kf != 0 ? pipeline::video::VideoMediaMarker::kKeyFrame
                                            : pipeline::video::VideoMediaMarker::kNone;
        read.displayDimensions = {streamInfo.w, streamInfo.h};
        read.storageDimensions = read.displayDimensions;
    }
    // Set for both accepted results, since the peek yields no frame number.
    read.frameNumber = -1;
    *info = read;
    return true;
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
