#pragma once

#include "Media/MpegTs/Parsing/Psi/Pat/TableElement.h"

#include <cstddef>
#include <cstdint>

#include <boost/optional.hpp>

namespace tavrin {
namespace media {
namespace mpegts {

// Builds one PAT entry: a program number and its PMT PID (low 13 bits), reserved bits all ones.
class ProgramAssociationTableElementBuilder final {
public:
    ProgramAssociationTableElementBuilder& WithProgramNumber(uint16_t value) {
        programNumber_ = value;
        return *this;
    }
    ProgramAssociationTableElementBuilder& WithProgramMapPacketId(uint16_t value) {
        programMapPacketId_ = value;
        return *this;
    }

    // Throws TavrinException when a required field is unset.
    void CheckFields() const;
    parsing::psi::pat::TableElement Build() const;

private:
    boost::optional<uint16_t> programNumber_;
    boost::optional<uint16_t> programMapPacketId_;
};

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
