#pragma once

#include "Media/MpegTs/Parsing/Psi/Pmt/TableHeader.h"

#include <cstddef>
#include <cstdint>

#include <boost/optional.hpp>

namespace tavrin {
namespace media {
namespace mpegts {

// Builds the PMT header: the PCR PID (low 13 bits), no program descriptors, reserved bits all ones.
class ProgramMapTableHeaderBuilder final {
public:
    ProgramMapTableHeaderBuilder& WithPcrSynchronizationPacketId(uint16_t value) {
        pcrSynchronizationPacketId_ = value;
        return *this;
    }

    // Throws TavrinException when a required field is unset.
    void CheckFields() const;
    parsing::psi::pmt::TableHeader Build() const;

private:
    boost::optional<uint16_t> pcrSynchronizationPacketId_;
};

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
