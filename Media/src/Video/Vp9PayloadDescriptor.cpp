#include "Vp9PayloadDescriptor.h"

#include "Common/System/Checks.h"

#include <ostream>

namespace tavrin {
namespace media {
namespace video {

Vp9PayloadDescriptor::Vp9PayloadDescriptor() {
    TAVRIN_DEBUG_ASSERT(false, "Vp9 is not implemented");
}

void Vp9PayloadDescriptor::Print(std::ostream* stream) const {
    *stream << "Vp9PayloadDescriptor[]";
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
