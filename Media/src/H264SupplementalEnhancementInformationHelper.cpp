#include "H264SupplementalEnhancementInformationHelper.h"

#include "Common/System/InputDropCounter.h"

namespace tavrin {
namespace media {

namespace {

constexpr uint8_t kFieldContinues = 0xFF;
constexpr uint8_t kRbspStopBitByte = 0x80;

// SEI messages whose type, size or payload runs past the unit: they and the rest of the unit are
// not taken.
system::InputDropCounter seiHelperTruncatedMessages("h264-sei-truncated");

// more_rbsp_data() of H.264 7.2: false when what remains from offset is the stop bit alone,
// followed by nothing but zero bytes (or nothing at all).
bool MoreRbspData(const memory::IBuffer& buffer, size_t offset) {
    size_t last = buffer.GetSize();
    while (last > offset && buffer.GetUInt8(last - 1) == 0) {
        --last;
    }
    if (last == offset) {
        return false;
    }
    return !(last - 1 == offset && buffer.GetUInt8(offset) == kRbspStopBitByte);
}

}  // namespace

bool H264SupplementalEnhancementInformationHelper::TryReadField(const memory::IBuffer& buffer, size_t* offset,
                                                                uint64_t* value) {
    const size_t size = buffer.GetSize();
    uint64_t sum = 0;
    while (*offset < size) {
        const uint8_t byte = buffer.GetUInt8((*offset)++);
        sum += byte;
        if (byte != kFieldContinues) {
            *value = sum;
            return true;
        }
    }
    *value = sum;
    return false;
}

std::vector<std::shared_ptr<const memory::IBuffer>>
H264SupplementalEnhancementInformationHelper::SliceRbspBufferIntoSeiMessages(
    const std::shared_ptr<const memory::IBuffer>& buffer) {
    std::vector<std::shared_ptr<const memory::IBuffer>> messages;
    const size_t size = buffer->GetSize();
    size_t start = 0;
    // Each message, the first too, only where data remain before the trailing bits.
    while (MoreRbspData(*buffer, start)) {
        size_t offset = start;
        uint64_t payloadType = 0;
        uint64_t payloadSize = 0;
        if (!TryReadField(*buffer, &offset, &payloadType) || !TryReadField(*buffer, &offset, &payloadSize) ||
            payloadSize > size - offset) {
            TAVRIN_DROP_INPUT(seiHelperTruncatedMessages) << "Dropping an SEI message cut short: [" << size - start
                                                          << "] byte(s) left at offset [" << start << "] announce more";
            break;
        }
        const size_t end = offset + static_cast<size_t>(payloadSize);
        messages.push_back(buffer->Slice(start, end - start));
        start = end;
    }
    return messages;
}

}  // namespace media
}  // namespace tavrin
