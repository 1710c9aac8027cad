#include "Vp9PayloadDescriptor.h"

#include "Common/System/InputDropCounter.h"

#include <ostream>

namespace tavrin {
namespace media {
namespace video {
namespace {

// Received VP9 descriptors, whose fields are not read: the payload goes on without them.
system::InputDropCounter vp9DescriptorFieldsNotRead("vp9-descriptor-not-implemented");

}  // namespace

Vp9PayloadDescriptor::Vp9PayloadDescriptor() {
    TAVRIN_DROP_INPUT(vp9DescriptorFieldsNotRead) << "Vp9 is not implemented";
}

void Vp9PayloadDescriptor::Print(std::ostream* stream) const {
    *stream << "Vp9PayloadDescriptor[]";
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
