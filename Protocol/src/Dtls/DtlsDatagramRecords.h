#pragma once

#include "Common/Memory/Buffer2View.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavrin {
namespace protocol {
namespace dtls {

// Walks the DTLS records of a datagram by their headers (RFC 6347, section 4.1): content type at
// offset 0, body length at offsets 11 and 12, 13 bytes in all. Every length is checked against the
// bytes present; nothing beyond the datagram is read.
class DtlsDatagramRecords {
public:
    static constexpr size_t kRecordHeaderSize = 13;
    static constexpr uint8_t kChangeCipherSpec = 20;
    static constexpr uint8_t kHandshake = 22;

    // A part of a datagram: offset and size.
    struct Range {
        size_t offset;
        size_t size;
    };

    // Whether a record of the datagram carries handshake or change-cipher-spec content.
    static bool CarriesHandshake(const memory::Buffer2View<const uint8_t*>& datagram);

    // The datagram cut into runs of whole records of at most maximumSize bytes each; a record larger
    // than that, and bytes that are no whole record, go out as they are, in a run of their own.
    static std::vector<Range> SplitAtRecords(const memory::Buffer2View<const uint8_t*>& datagram, size_t maximumSize);

private:
    // The size of the whole record at offset, header included; 0 when no whole record starts there.
    static size_t RecordSizeAt(const memory::Buffer2View<const uint8_t*>& datagram, size_t offset);
};

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
