#pragma once

#include "Media/MpegTs/Parsing/Psi/TableHeader.h"

#include <cstddef>
#include <cstdint>

#include <boost/optional.hpp>

namespace tavrin {
namespace media {
namespace mpegts {

// Builds the three bytes that open a section: table id, syntax indicator and private bit as the table
// id requires, reserved bits all ones, the section length's low 10 bits.
class ProgramSpecificInformationTableHeaderBuilder final {
public:
    ProgramSpecificInformationTableHeaderBuilder& WithTableId(parsing::psi::TableId value) {
        tableId_ = value;
        return *this;
    }
    ProgramSpecificInformationTableHeaderBuilder& WithSectionLength(size_t value) {
        sectionLength_ = value;
        return *this;
    }

    // Throws TavrinException when a required field is unset.
    void CheckFields() const;
    parsing::psi::TableHeader Build() const;

private:
    boost::optional<parsing::psi::TableId> tableId_;
    boost::optional<size_t> sectionLength_;
};

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
