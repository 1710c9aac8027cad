#include "Media/MpegTs/Parsing/Psi/Pmt/ElementaryStream.h"

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {
namespace psi {
namespace pmt {

bool IsKnownElementaryStream(uint8_t streamType) {
    switch (static_cast<ElementaryStream>(streamType)) {
        case ElementaryStream::kReservedUndefined:
        case ElementaryStream::kVp8:
        case ElementaryStream::kAdtsAac:
        case ElementaryStream::kH264:
        case ElementaryStream::kScte35:
        case ElementaryStream::kOpus:
            return true;
    }
    return false;
}

std::ostream& operator<<(std::ostream& stream, const ElementaryStream& type) {
    switch (type) {
        case ElementaryStream::kReservedUndefined:
            return stream << "Reserved (Undefined)";
        case ElementaryStream::kVp8:
            return stream << "IETF RFC 6386 VP8 Data Format and Decoding Guide";
        case ElementaryStream::kAdtsAac:
            return stream << "ISO/IEC 13818-7 ADTS AAC (MPEG-2 lower bit-rate audio)";
        case ElementaryStream::kH264:
            return stream << "ITU-T Rec. H.264 and ISO/IEC 14496-10 (lower bit-rate video)";
        case ElementaryStream::kScte35:
            return stream << "SCTE-35 digital program insertion cue message";
        case ElementaryStream::kOpus:
            return stream << "IETF RFC 6716 Opus Audio Codec";
    }
    return stream << "[Unknown tavrin::media::mpegts::parsing::psi::pmt::ElementaryStream=" << static_cast<int>(type)
                  << "]";
}

}  // namespace pmt
}  // namespace psi
}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
