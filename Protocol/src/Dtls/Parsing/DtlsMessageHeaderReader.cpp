#include "Protocol/Dtls/Parsing/DtlsMessageHeaderReader.h"

#include "Common/Memory/BufferUtilities.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {
namespace {

constexpr size_t kVersionOffset = 1;
constexpr size_t kEpochOffset = 3;
constexpr size_t kSequenceNumberOffset = 5;
constexpr size_t kDtlsMessageHeaderReaderLengthOffset = 11;
constexpr uint8_t kFirstContentType = 20;
constexpr uint8_t kLastContentType = 24;

}  // namespace

bool DtlsMessageHeaderReader::TryParse(const memory::Buffer2View<const uint8_t*>& view,
                                       std::shared_ptr<DtlsMessageHeader>* header) const {
    if (view.GetSize() < DtlsMessageHeader::kSize) {
        TAVRIN_DROP_DETAIL() << "Incoming buffer size [" << view.GetSize() << "] isn't big enough for a header ["
                             << DtlsMessageHeader::kSize << "]";
        return false;
    }
    uint8_t contentType = 0;
    memory::BufferUtilities::GetUnsignedValue(view, 0, sizeof(contentType), &contentType);
    if (contentType < kFirstContentType || contentType > kLastContentType) {
        TAVRIN_DROP_DETAIL() << "Unable to cast value [" << static_cast<uint32_t>(contentType)
                             << "] to DtlsContentType";
        return false;
    }
    DtlsProtocolVersion version;
    memory::BufferUtilities::GetUnsignedValue(view, kVersionOffset, 1, &version.major);
    memory::BufferUtilities::GetUnsignedValue(view, kVersionOffset + 1, 1, &version.minor);
    system::Uint48_t sequenceNumber;
    memory::BufferUtilities::GetUnsignedValue(view, kSequenceNumberOffset, 6, &sequenceNumber);
    uint16_t epoch = 0;
    memory::BufferUtilities::GetUnsignedValue(view, kEpochOffset, sizeof(epoch), &epoch);
    uint16_t length = 0;
    memory::BufferUtilities::GetUnsignedValue(view, kDtlsMessageHeaderReaderLengthOffset, sizeof(length), &length);
    *header = std::make_shared<DtlsMessageHeader>(static_cast<DtlsContentType>(contentType), version, epoch,
                                                  sequenceNumber, length);
    return true;
}

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
