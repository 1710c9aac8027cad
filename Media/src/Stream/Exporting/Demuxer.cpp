#include "Stream/Exporting/Demuxer.h"

#include "Webrtc/IStreamOrigin.h"

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {

std::ostream& operator<<(std::ostream& stream, const IDemuxer::Options& options) {
    stream << "IDemuxer::Options[protocol=" << options.protocol << ", outputMediaTypes={";
    const char* separator = "";
    for (const auto type : options.outputMediaTypes) {
        stream << separator << type;
        separator = ", ";
    }
    return stream << "}, enableThreadAsserterInDemuxerFilter=" << (options.enableThreadAsserterInDemuxerFilter ? 1 : 0)
                  << "]";
}

void Demuxer::Print(std::ostream* stream) const {
    *stream << "Demuxer[options=" << options_ << ", outputStreamOrigins={";
    const char* separator = "";
    for (const auto& origin : outputStreamOrigins_) {
        *stream << separator << *origin;
        separator = ", ";
    }
    *stream << "}]";
}

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
