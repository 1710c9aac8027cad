#include "Vp8PayloadDescriptor.h"

#include "Common/System/Checks.h"

#include <ostream>
#include <sstream>
#include <string>

namespace tavrin {
namespace media {
namespace video {
namespace {

size_t SizeOf(const std::optional<Vp8PayloadDescriptorExtensionField>& extensionField,
              const std::optional<Vp8PayloadDescriptorPictureId>& pictureId,
              const std::optional<uint8_t>& temporalLevelZeroIndex,
              const std::optional<Vp8PayloadDescriptorTidYKeyIdx>& tidYKeyIdxField) {
    size_t size = 1;
    size += extensionField ? 1 : 0;
    size += pictureId ? (pictureId->m ? 2 : 1) : 0;
    size += temporalLevelZeroIndex ? 1 : 0;
    size += tidYKeyIdxField ? 1 : 0;
    return size;
}

template <typename T, typename F>
std::string ValueOrNotAvailable(const std::optional<T>& value, F read) {
    return value ? std::to_string(static_cast<unsigned>(read(*value))) : std::string("N/A");
}

}  // namespace

Vp8PayloadDescriptor::Vp8PayloadDescriptor(const Vp8PayloadDescriptorHead& head,
                                           const std::optional<Vp8PayloadDescriptorExtensionField>& extensionField,
                                           const std::optional<Vp8PayloadDescriptorPictureId>& pictureId,
                                           const std::optional<uint8_t>& temporalLevelZeroIndex,
                                           const std::optional<Vp8PayloadDescriptorTidYKeyIdx>& tidYKeyIdxField)
    : head_(head),
      extensionField_(extensionField),
      pictureId_(pictureId),
      temporalLevelZeroIndex_(temporalLevelZeroIndex),
      tidYKeyIdxField_(tidYKeyIdxField),
      size_(SizeOf(extensionField, pictureId, temporalLevelZeroIndex, tidYKeyIdxField)) {
    if (!extensionField_) {
        return;
    }
    const auto& extension = *extensionField_;
    TAVRIN_DEBUG_ASSERT(head_.X(), "Trying to construct Vp8PayloadDescriptor with and without extension field. X="
                                       << head_.X() << ", extensionField=" << static_cast<unsigned>(extension.value));
    TAVRIN_DEBUG_ASSERT(extension.I() == pictureId_.has_value(),
                        "Trying to construct Vp8PayloadDescriptor with and without pictureId. I="
                            << extension.I() << ", pictureId="
                            << ValueOrNotAvailable(pictureId_, [](const auto& id) { return id.value; }));
    TAVRIN_DEBUG_ASSERT(extension.L() == temporalLevelZeroIndex_.has_value(),
                        "Trying to construct Vp8PayloadDescriptor with and without temporalLevelZeroIndex. L="
                            << extension.L() << ", temporalLevelZeroIndex="
                            << ValueOrNotAvailable(temporalLevelZeroIndex_, [](uint8_t index) { return index; }));
    TAVRIN_DEBUG_ASSERT(extension.HasTidYKeyIdx() == tidYKeyIdxField_.has_value(),
                        "Trying to construct Vp8PayloadDescriptor with and without tidYKeyIdxField. T="
                            << extension.T() << ", tidYKeyIdxField="
                            << ValueOrNotAvailable(tidYKeyIdxField_, [](const auto& octet) { return octet.value; }));
}

void Vp8PayloadDescriptor::Print(std::ostream* stream) const {
    *stream << "Vp8PayloadDescriptor[X=" << head_.X() << ", R1=" << head_.R1() << ", N=" << head_.N()
            << ", S=" << head_.S() << ", R2=" << head_.R2()
            << ", partitionId=" << static_cast<unsigned>(head_.PartitionId());
    if (extensionField_) {
        *stream << ", I=" << extensionField_->I() << ", L=" << extensionField_->L() << ", T=" << extensionField_->T()
                << ", K=" << extensionField_->K() << ", RSV=" << static_cast<unsigned>(extensionField_->Reserved());
    }
    if (pictureId_) {
        *stream << ", pictureId=" << pictureId_->value;
    }
    *stream << "]";
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
