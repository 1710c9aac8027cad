#pragma once

#include "Common/System/IPrintable.h"
#include "Common/System/Uint48_t.h"
#include "Protocol/Dtls/Parsing/DtlsContentType.h"
#include "Protocol/Dtls/Parsing/DtlsProtocolVersion.h"

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// The 13-byte header of a DTLS record (RFC 6347, section 4.1):
//
//    0        1        2        3        4        5 ...   10       11       12
//   +--------+--------+--------+--------+--------+----------------+--------+--------+
//   | type   | major  | minor  |      epoch      | sequence number (48 bits) |     length      |
//   +--------+--------+--------+--------+--------+----------------+--------+--------+
//
// Multi-byte fields are big-endian on the wire and held in host order; the length counts the body
// bytes after the header.
class DtlsMessageHeader : public system::IPrintable {
public:
    static constexpr size_t kSize = 13;

    DtlsMessageHeader(DtlsContentType contentType, DtlsProtocolVersion version, uint16_t epoch,
                      system::Uint48_t sequenceNumber, uint16_t length)
        : contentType_(contentType),
          version_(version),
          epoch_(epoch),
          sequenceNumber_(sequenceNumber),
          length_(length) {}

    DtlsContentType GetContentType() const { return contentType_; }
    DtlsProtocolVersion GetVersion() const { return version_; }
    uint16_t GetEpoch() const { return epoch_; }
    system::Uint48_t GetSequenceNumber() const { return sequenceNumber_; }
    uint16_t GetLength() const { return length_; }

    void Print(std::ostream* stream) const override;

private:
    const DtlsContentType contentType_;
    const DtlsProtocolVersion version_;
    const uint16_t epoch_;
    const system::Uint48_t sequenceNumber_;
    const uint16_t length_;
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
