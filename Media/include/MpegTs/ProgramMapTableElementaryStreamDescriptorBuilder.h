#pragma once

#include "Media/MpegTs/Parsing/Psi/Pmt/ElementaryStreamDescriptor.h"

#include <cstddef>
#include <cstdint>

#include <boost/optional.hpp>

namespace tavrin {
namespace media {
namespace mpegts {

// Builds one PMT stream entry: stream type and PID (low 13 bits), no stream descriptors, reserved bits
// all ones.
class ProgramMapTableElementaryStreamDescriptorBuilder final {
public:
    ProgramMapTableElementaryStreamDescriptorBuilder& WithPacketId(uint16_t value) {
        packetId_ = value;
        return *this;
    }
    ProgramMapTableElementaryStreamDescriptorBuilder& WithElementaryStream(parsing::psi::pmt::ElementaryStream value) {
        elementaryStream_ = value;
        return *this;
    }

    // Throws TavrinException when a required field is unset.
    void CheckFields() const;
    parsing::psi::pmt::ElementaryStreamDescriptor Build() const;

private:
    boost::optional<uint16_t> packetId_;
    boost::optional<parsing::psi::pmt::ElementaryStream> elementaryStream_;
};

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
