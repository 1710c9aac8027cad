/*
 * Turns the pre-roll decoder and its options into text. The options operator writes the protocol
 * and the flags, then leaves the decoding mode to a helper that spells out known values.
 */
#include "Stream/Exporting/PreRollDecoder.h"

#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {
namespace {

void PrintPreRollDecodingMode(std::ostream& stream, HardwareAcceleratedDecodingMode mode) {
    // Switches on the integer so that a value outside the named ones still reaches the default
    // branch: 1 prints "On", while 7 prints its number inside the "[Unknown ...]" text.
    switch (static_cast<int32_t>(mode)) {
        case 0:
            stream << "Automatic";
            return;
        case 1:
            stream << "On";
            return;
        case 2:
            stream << "Off";
            return;
        default:
            stream << "[Unknown tavrin::media::HardwareAcceleratedDecodingMode=" << static_cast<int32_t>(mode) << "]";
    }
}

}  // namespace

std::ostream& operator<<(std::ostream& stream, const IPreRollDecoder::Options& options) {
    // The flags are turned into 1 or 0 by hand, so the text does not depend on the stream's
    // boolalpha setting.
    stream << "IPreRollDecoder::Options[inputProtocol=" << options.inputProtocol
           << ", alwaysPreDecode=" << (options.alwaysPreDecode ? 1 : 0)
           << ", resetVideoDecoderIfNecessaryWhenAppIsBackgrounding="
           << (options.resetVideoDecoderIfNecessaryWhenAppIsBackgrounding ? 1 : 0)
           << ", hardwareAcceleratedDecodingMode=";
    PrintPreRollDecodingMode(stream, options.hardwareAcceleratedDecodingMode);
    return stream << "]";
}

// Both stream pointers are dereferenced untested and must be non-null.
void PreRollDecoder::Print(std::ostream* stream) const {
    *stream << "PreRollDecoder[options=" << options_ << ", inputStreamSubscription=" << *inputStreamSubscription_
            << ", outputStreamOrigin=" << *outputStreamOrigin_ << "]";
}

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
