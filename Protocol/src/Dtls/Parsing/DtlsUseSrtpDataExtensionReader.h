#pragma once

#include "Protocol/Dtls/Parsing/DtlsFieldElementTypes.h"
#include "Protocol/Dtls/Parsing/DtlsVariableLengthFieldReader.h"
#include "Protocol/Dtls/Parsing/IDtlsHelloExtensionReader.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// The use_srtp extension (RFC 5764, section 4.1.1):
//
//   uint16 extension length | uint16 profiles length | profiles (2 bytes each) | uint8 MKI length | MKI
//
// The profile list is kept whole, as bytes.
class DtlsUseSrtpDataExtensionReader : public IDtlsHelloExtensionReader {
public:
    static constexpr size_t kExtensionLengthSize = 2;

    int Parse(const memory::Buffer2View<const uint8_t*>& view) override;
    uint32_t GetLength() const override { return length_; }
    void Print(std::ostream* stream) const override;

private:
    DtlsVariableLengthFieldReader<unsigned short, SrtpProtectionProfileType> srtpProtectionProfiles_;
    DtlsVariableLengthFieldReader<unsigned char, unsigned char> srtpMki_;
    uint32_t length_ = 0;
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
