#include "Rtp/AbsoluteSendTimeStamper.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/LoggingUtilities.h"
#include "Pipeline/PayloadDeriver.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/PayloadRewriter.h"
#include "Rtp/Parsing/RtpHeaderExtensionBuilder.h"
#include "Rtp/Parsing/RtpHeaderExtensionReaderFactory.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <utility>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

constexpr int64_t kMicrosecondsFrom1900To1970 = 2208988800LL * 1000000LL;
constexpr size_t kSendTimeLength = 3;
// Blocks up to this size are stamped in a copy on the stack.
constexpr size_t kLargestCopiedBlock = 256;
// Blocks up to this size take the stamped copy from the stamper's own pool.
constexpr size_t kPooledBlockCapacity = 64;
constexpr size_t kKeptPooledBytes = 8 * 1024;

// Appends to `joined` the bytes of data behind its first `size` bytes, which lie in its first
// fragment, sharing their storage; false, leaving it as it was, when that takes more fragments than
// a buffer holds.
bool TryAppendBehind(const memory::Buffer2& data, size_t size, memory::Buffer2* joined) {
    const size_t count = data.GetNumberOfFragments();
    const memory::BufferFragment& first = data.GetFragment(0);
    const bool firstHasMore = first.size > size;
    size_t index = joined->GetNumberOfFragments();
    if (index + count - (firstHasMore ? 0 : 1) > memory::Buffer2::kMaxNumberOfFragments) {
        return false;
    }
    if (firstHasMore) {
        joined->InsertFragment(
            index++, memory::BufferFragment(first.data, first.capacity, first.size - size, first.offset + size));
    }
    for (size_t fragment = 1; fragment < count; ++fragment) {
        const memory::BufferFragment& next = data.GetFragment(fragment);
        joined->InsertFragment(index++, memory::BufferFragment(next.data, next.capacity, next.size, next.offset));
    }
    return true;
}

// The element form and the size of the element area of a block whose length word gives its size,
// with elements of one or two bytes' headers; false for any other block.
bool TryReadElementArea(const uint8_t* block, size_t size, parsing::RtpHeaderExtensionElementForm* form,
                        size_t* areaSize) {
    if (size < 4) {
        return false;
    }
    *form = parsing::GetRtpHeaderExtensionElementForm(static_cast<uint16_t>(block[0] << 8 | block[1]));
    *areaSize = 4 * static_cast<size_t>(block[2] << 8 | block[3]);
    return *areaSize + 4 == size && *form != parsing::RtpHeaderExtensionElementForm::kOpaque;
}

// The offset in the block of the data of its abs-send-time element (id `id`, 3 bytes), when reading
// the block and writing it back with a new value would give the same bytes with only those three
// changed: the block is read whole (its size is the one its length word gives), the first element
// of that id is 3 bytes long and stands before any end of the element list, and the block does not
// end in a word or more of padding. Otherwise 0.
size_t FindSendTimeData(const parsing::RtpHeaderExtensionElementScanner& scanner, const uint8_t* block, size_t size,
                        uint8_t id) {
    parsing::RtpHeaderExtensionElementForm form;
    size_t areaSize = 0;
    if (!TryReadElementArea(block, size, &form, &areaSize)) {
        return 0;
    }
    const uint8_t* const area = block + 4;
    size_t found = 0;
    size_t padding = 0;
    size_t offset = 0;
    while (offset < areaSize) {
        if (area[offset] == 0) {
            ++padding;
            ++offset;
            continue;
        }
        padding = 0;
        parsing::RtpHeaderExtensionElement element;
        size_t next = 0;
        switch (scanner.TryReadHeader(form, area, areaSize, offset, &element, &next)) {
            case parsing::RtpHeaderExtensionElementScanner::Result::kEnd:
                // The rest is kept as it stands.
                return found;
            case parsing::RtpHeaderExtensionElementScanner::Result::kMalformed:
                return 0;
            case parsing::RtpHeaderExtensionElementScanner::Result::kElement:
                break;
        }
        if (element.id == id && found == 0) {
            if (element.length != kSendTimeLength) {
                return 0;
            }
            found = 4 + element.dataOffset;
        }
        offset = next;
    }
    return padding < 4 ? found : 0;
}

}  // namespace

AbsoluteSendTimeStamper::AbsoluteSendTimeStamper(
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const parsing::ExtendedPayloadBuilderFactory>& payloadBuilderFactory,
    const std::shared_ptr<logging::Logger>& logger, std::shared_ptr<const parsing::RtpHeaderExtensionMap> extensionMap)
    : timeProvider_(timeProvider),
      payloadBuilderFactory_(payloadBuilderFactory),
      extensionMap_(extensionMap ? std::move(extensionMap) : parsing::RtpHeaderExtensionMap::CreateDefault()),
      headerExtensionReader_(parsing::RtpHeaderExtensionReaderFactory(extensionMap_).GetHeaderExtensionReader()),
      elementScanner_(extensionMap_),
      logger_(logger),
      blocks_(kPooledBlockCapacity, kKeptPooledBytes) {
    if (!extensionMap_->TryGetId(sdp::HeaderExtensionElementDataType::kAbsoluteSendTime, &sendTimeId_)) {
        sendTimeId_ = 0;
    }
}

uint32_t AbsoluteSendTimeStamper::ToAbsoluteSendTime(std::chrono::microseconds steadyTime) {
    const int64_t ntpMicroseconds = steadyTime.count() + kMicrosecondsFrom1900To1970;
    const int64_t seconds = ntpMicroseconds / 1000000;
    const int64_t remainder = ntpMicroseconds - seconds * 1000000;
    const double fraction = std::round((static_cast<double>(remainder) / 1000000.0) * 4294967296.0);
    const uint32_t fractionBits = fraction >= 4294967295.0 ? 0xffffffffu
                                  : fraction <= 0.0        ? 0u
                                                           : static_cast<uint32_t>(fraction);
    const uint64_t ntp = (static_cast<uint64_t>(static_cast<uint32_t>(seconds)) << 32) | fractionBits;
    return static_cast<uint32_t>((ntp >> 14) & 0xffffffu);
}

bool AbsoluteSendTimeStamper::TryStamp(const std::shared_ptr<pipeline::Payload>& payload,
                                       std::shared_ptr<pipeline::Payload>* stamped) const {
    if (payload->GetMediaType() != pipeline::MediaType::kRtp) {
        *stamped = payload;
        return true;
    }
    const pipeline::rtp::RtpPayloadInfo& info = payload->GetPayloadInfo().GetRtpInfo();
    const memory::Buffer2& data = payload->GetBuffer2();
    if (data.GetTotalSize() < info.extensionHeaderSize) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, std::chrono::seconds(5))
            << "Unable to build payload with updated header extension. Input payload [" << *payload << "]";
        return false;
    }
    if (TryStampCopyOfBlock(payload, stamped)) {
        return true;
    }
    parsing::RtpHeaderExtensionBuilder builder(extensionMap_);
    uint16_t profile = parsing::kOneByteHeaderExtensionProfile;
    if (info.extensionHeaderSize != 0) {
        parsing::RtpHeaderExtension extension;
        if (headerExtensionReader_.TryRead(memory::Buffer2View<const uint8_t*>(data), info.extensionHeaderSize, nullptr,
                                           &extension)) {
            profile = extension.definedByProfile;
            builder.WithHeaderExtension(std::move(extension));
        } else {
            TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, std::chrono::seconds(5))
                << "Unable to read header extension buffer ["
                << logging::LoggingUtilities::HexByteBuffer2ViewToString(
                       memory::Buffer2View<const uint8_t*>(data, 0, info.extensionHeaderSize))
                << "] from payload [" << *payload << "]";
        }
    }
    if (parsing::GetRtpHeaderExtensionElementForm(profile) == parsing::RtpHeaderExtensionElementForm::kOpaque) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, std::chrono::seconds(5))
            << "Unable to recognize header extension element type [" << profile << "]";
    } else {
        builder.WithElement(sdp::HeaderExtensionElementDataType::kAbsoluteSendTime,
                            ToAbsoluteSendTime(timeProvider_->GetSteadyClockTimePoint().time_since_epoch()));
    }
    parsing::RtpHeaderExtension extension;
    auto payloadBuilder = payloadBuilderFactory_->CreateExtendedPayloadBuilder();
    if (!builder.TryBuildHeaderExtension(&extension) ||
        !payloadBuilder.WithPayload(payload).WithHeaderExtension(extension).TryBuildPayload(stamped)) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, std::chrono::seconds(5))
            << "Unable to build payload with updated header extension. Input payload [" << *payload << "]";
        return false;
    }
    return true;
}

bool AbsoluteSendTimeStamper::TryStampCopyOfBlock(const std::shared_ptr<pipeline::Payload>& payload,
                                                  std::shared_ptr<pipeline::Payload>* stamped) const {
    const size_t size = payload->GetPayloadInfo().GetRtpInfo().extensionHeaderSize;
    const memory::BufferFragment& first = payload->GetBuffer2().GetFragment(0);
    if (sendTimeId_ == 0 || size == 0 || size > kLargestCopiedBlock || first.size < size) {
        return false;
    }
    const size_t data = FindSendTimeData(elementScanner_, first.GetBytes(), size, sendTimeId_);
    if (data == 0) {
        return false;
    }
    const uint32_t time = ToAbsoluteSendTime(timeProvider_->GetSteadyClockTimePoint().time_since_epoch());
    if (pipeline::PayloadRewriter::CanRewrite(payload) && first.data.use_count() == 1) {
        // Pairs with the release of the last other holder's reference to the bytes.
        std::atomic_thread_fence(std::memory_order_acquire);
        // Handed over, and no other buffer shares its bytes: no one else sees the value written where
        // the old one stands.
        WriteSendTime(pipeline::PayloadRewriter(payload).GetMediaData().GetFragment(0).GetBytes() + data, time);
        *stamped = payload;
        return true;
    }
    // Others may hold the payload's bytes: the new value goes into a copy of the block, and the bytes
    // behind it are shared.
    if (size <= kPooledBlockCapacity) {
        memory::Buffer2 joined = blocks_.CreateBuffer2(size);
        uint8_t* const bytes = joined.GetFragment(0).GetBytes();
        std::memcpy(bytes, first.GetBytes(), size);
        WriteSendTime(bytes + data, time);
        if (TryAppendBehind(payload->GetBuffer2(), size, &joined)) {
            *stamped = pipeline::PayloadDeriver::Derive(
                *payload, std::move(joined), payload->GetMediaType(),
                pipeline::PayloadInfo(payload->GetPayloadInfo().GetRtpInfo(), payload->GetMediaType()));
            return true;
        }
    }
    uint8_t block[kLargestCopiedBlock];
    std::memcpy(block, first.GetBytes(), size);
    WriteSendTime(block + data, time);
    return payloadBuilderFactory_->TryBuildPayloadWithHeaderExtensionBlock(*payload, block, size, stamped);
}

void AbsoluteSendTimeStamper::WriteSendTime(uint8_t* bytes, uint32_t time) {
    bytes[0] = static_cast<uint8_t>(time >> 16);
    bytes[1] = static_cast<uint8_t>(time >> 8);
    bytes[2] = static_cast<uint8_t>(time);
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
