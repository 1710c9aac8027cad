/*
 * Steps through a datagram record by record, to find handshake content or to cut the datagram at
 * record borders. Both public methods take their steps from RecordSizeAt, whose 0 means that no
 * whole record starts at the offset; one stops there, the other passes the remaining bytes on.
 */
#include "Dtls/DtlsDatagramRecords.h"

#include "Common/Memory/BufferUtilities.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace {

constexpr size_t kLengthOffset = 11;

}  // namespace

size_t DtlsDatagramRecords::RecordSizeAt(const memory::Buffer2View<const uint8_t*>& datagram, size_t offset) {
    const size_t size = datagram.GetSize();
    // The offset is compared first because the unsigned subtraction would wrap past the end. With
    // 20 bytes and offset 13, 7 remain, fewer than a header, so the result is 0.
    if (offset > size || size - offset < kRecordHeaderSize) {
        return 0;
    }
    uint16_t length = 0;
    memory::BufferUtilities::GetUnsignedValue(datagram, offset + kLengthOffset, sizeof(length), &length);
    const size_t recordSize = kRecordHeaderSize + length;
    return recordSize <= size - offset ? recordSize : 0;
}

bool DtlsDatagramRecords::CarriesHandshake(const memory::Buffer2View<const uint8_t*>& datagram) {
    size_t offset = 0;
    // Even a record with an empty body has 13 bytes, so each pass moves on.
    for (size_t recordSize = RecordSizeAt(datagram, offset); recordSize != 0;
         offset += recordSize, recordSize = RecordSizeAt(datagram, offset)) {
        uint8_t contentType = 0;
        memory::BufferUtilities::GetUnsignedValue(datagram, offset, sizeof(contentType), &contentType);
        if (contentType == kHandshake || contentType == kChangeCipherSpec) {
            return true;
        }
    }
    return false;
}

std::vector<DtlsDatagramRecords::Range> DtlsDatagramRecords::SplitAtRecords(
    const memory::Buffer2View<const uint8_t*>& datagram, size_t maximumSize) {
    std::vector<Range> ranges;
    const size_t size = datagram.GetSize();
    Range current{0, 0};
    size_t offset = 0;
    while (offset < size) {
        size_t recordSize = RecordSizeAt(datagram, offset);
        if (recordSize == 0) {
            // Not a whole record: the rest goes as it is.
            recordSize = size - offset;
        }
        // With maximumSize 1200, records of 600, 500 and 300 bytes give the ranges {0, 1100} and
        // {1100, 300}. The test for a non-empty run keeps an oversized first record from leaving
        // an empty range before it.
        if (current.size != 0 && current.size + recordSize > maximumSize) {
            ranges.push_back(current);
            current = Range{offset, 0};
        }
        current.size += recordSize;
        offset += recordSize;
    }
    if (current.size != 0) {
        ranges.push_back(current);
    }
    return ranges;
}

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
