#include "Vp8PayloadFragmentationStrategy.h"

#include "OneByteDescriptor.h"
#include "Vp8PayloadDescriptor.h"

#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"

#include <optional>

namespace tavrin {
namespace media {
namespace video {
namespace {

// Payloads too short for what their descriptor announces (or for any descriptor).
system::InputDropCounter vp8FragmentationTruncatedPayloads("vp8-truncated-payload");

constexpr uint8_t kX = 0x80;
constexpr uint8_t kStartOfFrameMask = 0x17;
constexpr uint8_t kStartOfFrame = 0x10;
constexpr uint8_t kI = 0x80;
constexpr uint8_t kL = 0x40;
constexpr uint8_t kTOrK = 0x30;
constexpr uint8_t kM = 0x80;

// Shared by every instance and never destroyed, as a sending thread may still use them while the process exits.
const std::shared_ptr<const memory::IBuffer>& kStartDescriptor =
    *new std::shared_ptr<const memory::IBuffer>(OneByteDescriptor::Create(0x10));
const std::shared_ptr<const memory::IBuffer>& kContinuationDescriptor =
    *new std::shared_ptr<const memory::IBuffer>(OneByteDescriptor::Create(0x00));

#define TAVRIN_VP8_READ_CHECK(offset, size)                                                  \
    do {                                                                                     \
        if ((size) <= (offset)) {                                                            \
            TAVRIN_DROP_INPUT(vp8FragmentationTruncatedPayloads)                             \
                << "Vp8PayloadFragmentationStrategy tried to read byte number [" << (offset) \
                << "] of buffer that only contains [" << (size) << "] bytes";                \
            return false;                                                                    \
        }                                                                                    \
    } while (false)

}  // namespace

const std::shared_ptr<const memory::IBuffer>& Vp8PayloadFragmentationStrategy::GetPayloadDescriptor(
    bool beginsFrame, bool /*endsFrame*/) const {
    return beginsFrame ? kStartDescriptor : kContinuationDescriptor;
}

bool Vp8PayloadFragmentationStrategy::TryGetPayloadDescriptorSize(const std::shared_ptr<const memory::IBuffer>& data,
                                                                  size_t* size) const {
    return MeasureDescriptor(data, size);
}

bool Vp8PayloadFragmentationStrategy::MeasureDescriptor(const std::shared_ptr<const memory::IBuffer>& data,
                                                        size_t* size) const {
    const size_t n = data->GetSize();
    if (n == 0) {
        TAVRIN_DROP_INPUT(vp8FragmentationTruncatedPayloads)
            << "Buffer size [" << n << "] is less or equal than payloadDescriptorBytes [0] (#1)";
        return false;
    }
    const uint8_t head = data->GetUInt8(0);
    if ((head & kX) == 0) {
        *size = 1;
        return true;
    }
    if (n <= 1) {
        TAVRIN_DROP_INPUT(vp8FragmentationTruncatedPayloads)
            << "Buffer size [" << n << "] is less or equal than payloadDescriptorBytes [1] (#2)";
        return false;
    }
    const uint8_t extension = data->GetUInt8(1);
    size_t length = 2;
    if ((extension & kI) != 0) {
        if (n <= 2) {
            TAVRIN_DROP_INPUT(vp8FragmentationTruncatedPayloads)
                << "Buffer size [" << n << "] is less or equal than payloadDescriptorBytes [2] (#3)";
            return false;
        }
        length = (data->GetUInt8(2) & kM) != 0 ? 4 : 3;
    }
    length += (extension & kL) != 0 ? 1 : 0;
    length += (extension & kTOrK) != 0 ? 1 : 0;
    *size = length;
    return true;
}

bool Vp8PayloadFragmentationStrategy::TryRemovePayloadDescriptor(
    const std::shared_ptr<const memory::IBuffer>& data,
    std::shared_ptr<const memory::IBuffer>* withoutDescriptor) const {
    size_t length = 0;
    if (!MeasureDescriptor(data, &length)) {
        return false;
    }
    const size_t n = data->GetSize();
    if (n < length) {
        TAVRIN_DROP_INPUT(vp8FragmentationTruncatedPayloads)
            << "Buffer size [" << n << "] is less than payloadDescriptorSize [" << length << "]";
        return false;
    }
    *withoutDescriptor = data->Slice(length);
    return true;
}

bool Vp8PayloadFragmentationStrategy::TryParseAndRemovePayloadDescriptor(
    const std::shared_ptr<const memory::IBuffer>& data, std::shared_ptr<const memory::IBuffer>* withoutDescriptor,
    std::shared_ptr<IVpxPayloadDescriptor>* descriptor) const {
    const size_t n = data->GetSize();
    TAVRIN_VP8_READ_CHECK(size_t{0}, n);
    const Vp8PayloadDescriptorHead head{data->GetUInt8(0)};
    std::optional<Vp8PayloadDescriptorExtensionField> extension;
    std::optional<Vp8PayloadDescriptorPictureId> pictureId;
    std::optional<uint8_t> temporalLevelZeroIndex;
    std::optional<Vp8PayloadDescriptorTidYKeyIdx> tidYKeyIdx;
    size_t position = 1;
    if (head.X()) {
        TAVRIN_VP8_READ_CHECK(size_t{1}, n);
        extension = Vp8PayloadDescriptorExtensionField{data->GetUInt8(1)};
        position = 2;
        if (extension->I()) {
            TAVRIN_VP8_READ_CHECK(size_t{2}, n);
            const uint8_t high = data->GetUInt8(2);
            if ((high & kM) != 0) {
                TAVRIN_VP8_READ_CHECK(size_t{3}, n);
                pictureId =
                    Vp8PayloadDescriptorPictureId{true, static_cast<uint16_t>((high & 0x7F) * 256 + data->GetUInt8(3))};
                position = 4;
            } else {
                pictureId = Vp8PayloadDescriptorPictureId{false, static_cast<uint16_t>(high & 0x7F)};
                position = 3;
            }
        }
        TAVRIN_VP8_READ_CHECK(position, n);
        if (extension->L()) {
            temporalLevelZeroIndex = data->GetUInt8(position);
            ++position;
        }
        TAVRIN_VP8_READ_CHECK(position, n);
        if (extension->HasTidYKeyIdx()) {
            tidYKeyIdx = Vp8PayloadDescriptorTidYKeyIdx{data->GetUInt8(position)};
            ++position;
        }
    }
    *descriptor =
        std::make_shared<Vp8PayloadDescriptor>(head, extension, pictureId, temporalLevelZeroIndex, tidYKeyIdx);
    *withoutDescriptor = data->Slice(position);
    return true;
}

bool Vp8PayloadFragmentationStrategy::TryExtractPayloadDescriptorFirstLastFlags(
    const std::shared_ptr<const memory::IBuffer>& data, pipeline::MediaMarker marker, bool* beginsFrame,
    bool* endsFrame) const {
    const size_t n = data->GetSize();
    if (n == 0) {
        TAVRIN_DROP_INPUT(vp8FragmentationTruncatedPayloads) << "Buffer size [" << n << "] must not be zero";
        return false;
    }
    *beginsFrame = (data->GetUInt8(0) & kStartOfFrameMask) == kStartOfFrame;
    *endsFrame = marker == pipeline::MediaMarker::kLastPacketInFrame;
    return true;
}

bool Vp8PayloadFragmentationStrategy::IsFirstFragmentOfKeyFrame(
    const std::shared_ptr<const memory::IBuffer>& data) const {
    const size_t n = data->GetSize();
    if (n == 0) {
        TAVRIN_DROP_INPUT(vp8FragmentationTruncatedPayloads) << "Buffer size [" << n << "] must not be zero";
        return false;
    }
    if ((data->GetUInt8(0) & kStartOfFrameMask) != kStartOfFrame) {
        return false;
    }
    size_t length = 0;
    if (!MeasureDescriptor(data, &length)) {
        return false;
    }
    if (n <= length) {
        TAVRIN_DROP_INPUT(vp8FragmentationTruncatedPayloads)
            << "Buffer size [" << n << "] must be greater than [" << length << "]";
        return false;
    }
    // The P bit of the VP8 payload header is the inverse key-frame flag.
    return (data->GetInt8(length) & 0x01) == 0;
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
