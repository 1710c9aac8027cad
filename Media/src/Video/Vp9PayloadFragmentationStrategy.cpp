#include "Vp9PayloadFragmentationStrategy.h"

#include "OneByteDescriptor.h"
#include "Vp9PayloadDescriptor.h"
#include "Vp9VideoCodecStrategy.h"
#include "VpxVideoInfoReader.h"

#include "Common/Memory/BufferUtilities.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"

namespace tavrin {
namespace media {
namespace video {
namespace {

// Payloads too short for what their descriptor announces (or for any descriptor).
system::InputDropCounter vp9FragmentationTruncatedPayloads("vp9-truncated-payload");
// An end-of-frame bit that the RTP marker contradicts: the bit is taken.
system::InputDropCounter vp9FragmentationMarkerMismatches("vp9-end-bit-not-marker");

constexpr uint8_t kVp9PayloadFragmentationStrategyI = 0x80;
constexpr uint8_t kP = 0x40;
constexpr uint8_t kVp9PayloadFragmentationStrategyL = 0x20;
constexpr uint8_t kF = 0x10;
constexpr uint8_t kB = 0x08;
constexpr uint8_t kE = 0x04;
constexpr uint8_t kV = 0x02;
constexpr uint8_t kVp9PayloadFragmentationStrategyM = 0x80;
constexpr uint8_t kN = 0x01;
constexpr uint8_t kY = 0x10;
constexpr uint8_t kG = 0x08;

// Shared by every instance and never destroyed, as a sending or receiving thread may still use them while the
// process exits.
const std::shared_ptr<const memory::IBuffer>& MakeDescriptor(uint8_t value) {
    return *new std::shared_ptr<const memory::IBuffer>(OneByteDescriptor::Create(value));
}

const std::shared_ptr<const memory::IBuffer>& kBeginsAndEnds = MakeDescriptor(kB | kE);
const std::shared_ptr<const memory::IBuffer>& kBegins = MakeDescriptor(kB);
const std::shared_ptr<const memory::IBuffer>& kEnds = MakeDescriptor(kE);
const std::shared_ptr<const memory::IBuffer>& kMiddle = MakeDescriptor(0x00);

const VpxVideoInfoReader& SharedInfoReader() {
    static const VpxVideoInfoReader* const reader = new VpxVideoInfoReader(std::make_shared<Vp9VideoCodecStrategy>());
    return *reader;
}

}  // namespace

const std::shared_ptr<const memory::IBuffer>& Vp9PayloadFragmentationStrategy::GetPayloadDescriptor(
    bool beginsFrame, bool endsFrame) const {
    if (beginsFrame) {
        return endsFrame ? kBeginsAndEnds : kBegins;
    }
    return endsFrame ? kEnds : kMiddle;
}

bool Vp9PayloadFragmentationStrategy::TryGetPayloadDescriptorSize(const std::shared_ptr<const memory::IBuffer>& data,
                                                                  size_t* size) const {
    return MeasureDescriptor(data, size);
}

bool Vp9PayloadFragmentationStrategy::MeasureDescriptor(const std::shared_ptr<const memory::IBuffer>& data,
                                                        size_t* size) const {
    const size_t n = data->GetSize();
    if (n == 0) {
        TAVRIN_DROP_INPUT(vp9FragmentationTruncatedPayloads)
            << "Buffer size [" << n << "] is less or equal than payloadDescriptorBytes [0] (#1)";
        return false;
    }
    const uint8_t b0 = data->GetUInt8(0);
    size_t length = 1;
    if ((b0 & kVp9PayloadFragmentationStrategyI) != 0) {
        if (n <= 1) {
            TAVRIN_DROP_INPUT(vp9FragmentationTruncatedPayloads)
                << "Buffer size [" << n << "] is less or equal than payloadDescriptorBytes [1] (#2)";
            return false;
        }
        length = (data->GetUInt8(1) & kVp9PayloadFragmentationStrategyM) != 0 ? 3 : 2;
    }
    if ((b0 & kF) != 0) {
        length += (b0 & kVp9PayloadFragmentationStrategyL) != 0 ? 1 : 0;
        if ((b0 & kP) != 0) {
            uint8_t referenceIndex = 0;
            do {
                if (n <= length) {
                    TAVRIN_DROP_INPUT(vp9FragmentationTruncatedPayloads)
                        << "Buffer size [" << n << "] is less or equal than payloadDescriptorBytes [" << length
                        << "] (#3)";
                    return false;
                }
                referenceIndex = data->GetUInt8(length);
                ++length;
            } while ((referenceIndex & kN) != 0);
        }
    } else {
        length += (b0 & kVp9PayloadFragmentationStrategyL) != 0 ? 2 : 0;
    }
    if ((b0 & kV) != 0) {
        length += GetScalabilityStructureSize(data, length);
    }
    *size = length;
    return true;
}

size_t Vp9PayloadFragmentationStrategy::GetScalabilityStructureSize(const std::shared_ptr<const memory::IBuffer>& data,
                                                                    size_t offset) const {
    const size_t n = data->GetSize();
    if (n <= offset) {
        TAVRIN_DROP_INPUT(vp9FragmentationTruncatedPayloads)
            << "Buffer size [" << n << "] is less or equal than offset [" << offset << "] (#1)";
        return 0;
    }
    const uint8_t header = data->GetUInt8(offset);
    size_t position = offset + 1;
    if ((header & kY) != 0) {
        // Width and height of each spatial layer, skipped.
        position += 4 * ((header >> 5) + 1);
    }
    if ((header & kG) != 0) {
        if (n <= position) {
            TAVRIN_DROP_INPUT(vp9FragmentationTruncatedPayloads)
                << "Buffer size [" << n << "] is less or equal than offset [" << position << "] (#2)";
            return 0;
        }
        const uint8_t pictureCount = data->GetUInt8(position);
        ++position;
        for (unsigned picture = 0; picture < pictureCount; ++picture) {
            if (n <= position) {
                TAVRIN_DROP_INPUT(vp9FragmentationTruncatedPayloads)
                    << "Buffer size [" << n << "] is less or equal than offset [" << position << "] (#2)";
                return 0;
            }
            const uint8_t description = data->GetUInt8(position);
            position += 1 + ((description >> 2) & 3);
        }
    }
    return position - offset;
}

bool Vp9PayloadFragmentationStrategy::TryRemovePayloadDescriptor(
    const std::shared_ptr<const memory::IBuffer>& data,
    std::shared_ptr<const memory::IBuffer>* withoutDescriptor) const {
    size_t length = 0;
    if (!MeasureDescriptor(data, &length)) {
        return false;
    }
    const size_t n = data->GetSize();
    if (n < length) {
        TAVRIN_DROP_INPUT(vp9FragmentationTruncatedPayloads)
            << "Buffer size [" << n << "] is less than payloadDescriptorSize [" << length << "]";
        return false;
    }
    *withoutDescriptor = data->Slice(length);
    return true;
}

bool Vp9PayloadFragmentationStrategy::TryParseAndRemovePayloadDescriptor(
    const std::shared_ptr<const memory::IBuffer>& data, std::shared_ptr<const memory::IBuffer>* withoutDescriptor,
    std::shared_ptr<IVpxPayloadDescriptor>* descriptor) const {
    size_t length = 0;
    if (!MeasureDescriptor(data, &length)) {
        return false;
    }
    const size_t n = data->GetSize();
    if (n < length) {
        TAVRIN_DROP_INPUT(vp9FragmentationTruncatedPayloads)
            << "Buffer size [" << n << "] is less than payloadDescriptorSize [" << length << "]";
        return false;
    }
    *descriptor = std::make_shared<Vp9PayloadDescriptor>();
    *withoutDescriptor = data->Slice(length);
    return true;
}

bool Vp9PayloadFragmentationStrategy::TryExtractPayloadDescriptorFirstLastFlags(
    const std::shared_ptr<const memory::IBuffer>& data, pipeline::MediaMarker marker, bool* beginsFrame,
    bool* endsFrame) const {
    const size_t n = data->GetSize();
    if (n == 0) {
        TAVRIN_DROP_INPUT(vp9FragmentationTruncatedPayloads) << "Buffer size [" << n << "] must not be zero";
        return false;
    }
    const uint8_t b0 = data->GetUInt8(0);
    *beginsFrame = (b0 & kB) != 0;
    *endsFrame = (b0 & kE) != 0;
    if (*endsFrame != (marker == pipeline::MediaMarker::kLastPacketInFrame)) {
        TAVRIN_DROP_INPUT(vp9FragmentationMarkerMismatches)
            << "VP9 last RTP fragment marker does not match payload's MediaMarker";
    }
    return true;
}

bool Vp9PayloadFragmentationStrategy::IsFirstFragmentOfKeyFrame(
    const std::shared_ptr<const memory::IBuffer>& data) const {
    const size_t n = data->GetSize();
    if (n == 0) {
        TAVRIN_DROP_INPUT(vp9FragmentationTruncatedPayloads) << "Buffer size [" << n << "] must not be zero";
        return false;
    }
    if ((data->GetUInt8(0) & kB) == 0) {
        return false;
    }
    size_t length = 0;
    if (!MeasureDescriptor(data, &length)) {
        return false;
    }
    if (n <= length) {
        TAVRIN_DROP_INPUT(vp9FragmentationTruncatedPayloads)
            << "Buffer size [" << n << "] must be greater than [" << length << "]";
        return false;
    }
    const auto frame = memory::BufferUtilities::GetDirectPointerOrAllocateCopy(data, length, n - length);
    pipeline::video::VideoPayloadInfo info;
    return SharedInfoReader().TryGetVideoInfo(frame, &info) &&
           info.marker == pipeline::video::VideoMediaMarker::kKeyFrame;
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
