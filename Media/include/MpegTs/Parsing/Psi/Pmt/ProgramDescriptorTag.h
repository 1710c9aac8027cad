#pragma once

#include <cstdint>

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {
namespace psi {
namespace pmt {

// Tags of program-level descriptors; the registration descriptor's body is a 4-byte format identifier.
enum class ProgramDescriptorTag : uint8_t {
    kRegistrationDescriptor = 5,
};

}  // namespace pmt
}  // namespace psi
}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
