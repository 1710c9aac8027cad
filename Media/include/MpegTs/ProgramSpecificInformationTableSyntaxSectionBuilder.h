#pragma once

#include "Media/MpegTs/Parsing/Psi/TableSyntaxSection.h"

#include <cstddef>
#include <cstdint>

#include <boost/optional.hpp>

namespace tavrin {
namespace media {
namespace mpegts {

// Builds the five bytes after a section's table header: the table id extension, version 0, current, the
// first section of sectionCount_ (one when unset), so section numbers 0 and sectionCount_ - 1.
class ProgramSpecificInformationTableSyntaxSectionBuilder final {
public:
    ProgramSpecificInformationTableSyntaxSectionBuilder& WithTableIdExtension(uint16_t value) {
        tableIdExtension_ = value;
        return *this;
    }
    ProgramSpecificInformationTableSyntaxSectionBuilder& WithSectionCount(uint8_t value) {
        sectionCount_ = value;
        return *this;
    }

    // Throws TavrinException when the extension is unset or the count is set to 0.
    void CheckFields() const;
    parsing::psi::TableSyntaxSection Build() const;

private:
    boost::optional<uint16_t> tableIdExtension_;
    boost::optional<uint8_t> sectionCount_;
};

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
