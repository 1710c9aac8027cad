/*
 * Writes the muxer and its options as text, for logs and error messages; the output origin is
 * dereferenced on the way, so it must not be null.
 */
#include "Stream/Exporting/Muxer.h"

#include "Webrtc/IStreamOrigin.h"

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {

std::ostream& operator<<(std::ostream& stream, const IMuxer::Options& options) {
    return stream << "IMuxer::Options[protocol=" << options.protocol << "]";
}

void Muxer::Print(std::ostream* stream) const {
    *stream << "Muxer[options=" << options_ << ", outputStreamOrigin=" << *outputStreamOrigin_ << "]";
}

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
