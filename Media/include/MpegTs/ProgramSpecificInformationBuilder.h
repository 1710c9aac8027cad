#pragma once

#include "Media/MpegTs/Parsing/Psi/Pat/TableElement.h"
#include "Media/MpegTs/Parsing/Psi/Pmt/ElementaryStreamDescriptor.h"
#include "Media/MpegTs/Parsing/Psi/ProgramSpecificInformation.h"
#include "Media/MpegTs/Parsing/Psi/TableId.h"

#include <cstdint>
#include <utility>
#include <vector>

#include <boost/optional.hpp>

namespace tavrin {
namespace media {
namespace mpegts {

// Builds a whole PAT or PMT section of program (or transport stream) 1: pointer field 0, the section
// length from its body, version 0, current, one section. Fields of the other table kind are ignored.
// Build moves the lists out, so a builder serves one Build.
class ProgramSpecificInformationBuilder final {
public:
    ProgramSpecificInformationBuilder& WithTableId(parsing::psi::TableId value) {
        tableId_ = value;
        return *this;
    }
    ProgramSpecificInformationBuilder& WithPatTableElements(std::vector<parsing::psi::pat::TableElement> value) {
        patTableElements_ = std::move(value);
        return *this;
    }
    ProgramSpecificInformationBuilder& WithPcrSynchronizationPacketId(uint16_t value) {
        pcrSynchronizationPacketId_ = value;
        return *this;
    }
    ProgramSpecificInformationBuilder& WithPmtElementaryStreamDescriptors(
        std::vector<parsing::psi::pmt::ElementaryStreamDescriptor> value) {
        pmtElementaryStreamDescriptors_ = std::move(value);
        return *this;
    }

    // Throws TavrinException for a table other than the PAT and the PMT, or when that table's fields are
    // unset or its list empty.
    void CheckFields() const;
    parsing::psi::ProgramSpecificInformation Build();

private:
    boost::optional<parsing::psi::TableId> tableId_;
    boost::optional<std::vector<parsing::psi::pat::TableElement>> patTableElements_;
    boost::optional<uint16_t> pcrSynchronizationPacketId_;
    boost::optional<std::vector<parsing::psi::pmt::ElementaryStreamDescriptor>> pmtElementaryStreamDescriptors_;
};

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
