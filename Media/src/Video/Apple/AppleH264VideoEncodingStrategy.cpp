#include "Video/Apple/AppleH264VideoEncodingStrategy.h"

#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/System/Checks.h"
#include "Platform/Apple/BlockBuffer.h"
#include "Platform/Apple/PlatformStatus.h"
#include "Platform/Apple/SampleBuffer.h"
#include "Platform/Apple/VideoFormatDescription.h"

#include <cstdint>
#include <cstring>

namespace tavrin {
namespace media {
namespace video {
namespace apple {
namespace platform = ::tavrin::media::platform::apple;
namespace {

constexpr size_t kLengthFieldSize = 4;

}  // namespace

AppleH264VideoEncodingStrategy::AppleH264VideoEncodingStrategy(
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<const environment::IDeviceInfoProvider>& deviceInfoProvider,
    const std::shared_ptr<const IPayloadToNativeFrameConverterStrategy>& payloadToNativeFrameConverter,
    const std::shared_ptr<logging::Logger>& logger)
    : bufferFactory_(bufferFactory),
      payloadFactory_(payloadFactory),
      deviceInfoProvider_(deviceInfoProvider),
      payloadToNativeFrameConverter_(payloadToNativeFrameConverter),
      logger_(logger) {}

std::vector<std::shared_ptr<memory::Buffer>> AppleH264VideoEncodingStrategy::GetNalUnitsFromSampleBuffer(
    const platform::SampleBuffer* sampleBuffer) const {
    std::vector<std::shared_ptr<memory::Buffer>> nalUnits;
    const platform::BlockBuffer* dataBuffer = sampleBuffer != nullptr ? sampleBuffer->GetDataBuffer() : nullptr;
    if (dataBuffer == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "CMSampleBufferGetDataBuffer() returned null");
        return nalUnits;
    }

    size_t offset = 0;
    size_t totalLength = 0;
    do {
        size_t lengthAtOffset = 0;
        const uint8_t* data = nullptr;
        const auto status = dataBuffer->GetDataPointer(offset, &lengthAtOffset, &totalLength, &data);
        if (status != platform::kNoError) {
            TAVRIN_DEBUG_ASSERT(false, "CMBlockBufferGetDataPointer failed for offset ["
                                           << offset << "], status code [" << platform::DescribeStatus(status) << "]");
            return nalUnits;
        }
        if (lengthAtOffset <= kLengthFieldSize) {
            TAVRIN_DEBUG_ASSERT(false, "CoreMedia encoded buffer size too small for AVCC: [" << lengthAtOffset << "]");
            return nalUnits;
        }
        const uint32_t length = (static_cast<uint32_t>(data[0]) << 24) | (static_cast<uint32_t>(data[1]) << 16) |
                                (static_cast<uint32_t>(data[2]) << 8) | static_cast<uint32_t>(data[3]);
        // A record claiming more bytes than its region holds is dropped rather than read past it.
        const size_t available = lengthAtOffset - kLengthFieldSize;
        if (length > available) {
            TAVRIN_DEBUG_ASSERT(false, "AVCC NAL unit of [" << length << "] bytes at offset [" << offset
                                                            << "] runs past its [" << available << "] bytes");
            return nalUnits;
        }
        nalUnits.push_back(CopyIntoNewBuffer(data + kLengthFieldSize, length));
        offset += static_cast<uint32_t>(length + kLengthFieldSize);
    } while (offset < totalLength);
    return nalUnits;
}

boost::optional<std::shared_ptr<memory::Buffer>>
AppleH264VideoEncodingStrategy::TryGetParameterSetAtIndexFromSampleBuffer(const platform::SampleBuffer* sampleBuffer,
                                                                          size_t index) const {
    const platform::VideoFormatDescription* description =
        sampleBuffer != nullptr ? sampleBuffer->GetFormatDescription() : nullptr;
    if (description == nullptr) {
        TAVRIN_DEBUG_ASSERT(false,
                            "CMSampleBufferGetFormatDescription() returned null in "
                            "TryGetParameterSetAtIndexFromSampleBuffer()");
        return boost::none;
    }
    const uint8_t* parameterSet = nullptr;
    size_t size = 0;
    const auto status = description->GetH264ParameterSetAtIndex(index, &parameterSet, &size);
    if (status != platform::kNoError) {
        TAVRIN_DEBUG_ASSERT(false, "Failed to get Parameter Set at index [" << index << "], status ["
                                                                            << platform::DescribeStatus(status) << "]");
        return boost::none;
    }
    return CopyIntoNewBuffer(parameterSet, size);
}

std::shared_ptr<memory::Buffer> AppleH264VideoEncodingStrategy::CopyIntoNewBuffer(const uint8_t* data,
                                                                                  size_t size) const {
    auto buffer = bufferFactory_->CreateBufferForOverwrite(size, bufferFactory_->CalculateBufferCapacity(size));
    if (size > 0) {
        std::memcpy(buffer->GetDirectPointer()->GetPointer(), data, size);
    }
    buffer->SetSize(size);
    return buffer;
}

}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
