#pragma once

#include "Media/MpegTs/Parsing/Psi/ProgramSpecificInformation.h"

#include "Common/Memory/Buffer.h"

#include <cstddef>
#include <memory>

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {
namespace psi {

// Writes a PAT or PMT section, pointer field first, with the CRC-32/MPEG-2 it computes; the header's
// section length is written as the record holds it.
class ProgramSpecificInformationWriter final {
public:
    // The bytes written. Throws TavrinException for a table other than the PAT and the PMT.
    static size_t AddToBuffer(const ProgramSpecificInformation& information,
                              const std::shared_ptr<memory::Buffer>& buffer, size_t offset);
};

}  // namespace psi
}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
