#include "Dtls/Parsing/DtlsClientKeyExchangeReader.h"

#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Protocol/Dtls/Parsing/DtlsVariableLengthFieldReader.h"
#include "Protocol/Dtls/Parsing/DtlsViewCursor.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

DtlsClientKeyExchangeReader::DtlsClientKeyExchangeReader()
    : preMasterSecretReaders_{std::make_shared<DtlsVariableLengthFieldReader<unsigned short, unsigned char>>(),
                              std::make_shared<DtlsVariableLengthFieldReader<unsigned char, unsigned char>>()} {}

bool DtlsClientKeyExchangeReader::TryParse(const memory::Buffer2View<const uint8_t*>& body) {
    int consumed = 0;
    std::string error;
    for (size_t index = 0; index < preMasterSecretReaders_.size(); ++index) {
        if (preMasterSecretReaders_[index]->TryParse(body, &consumed, &error)) {
            preMasterSecretReaderIndex_ = static_cast<int>(index);
        }
    }
    if (preMasterSecretReaderIndex_ < 0) {
        TAVRIN_DROP_DETAIL() << "Error trying to parse DtlsClientKeyExchangeReader::preMasterSecretReaders_: " << error;
        return false;
    }
    length_ += static_cast<uint64_t>(consumed);
    return DtlsViewCursor::HasBytes(body, length_);
}

void DtlsClientKeyExchangeReader::Print(std::ostream* stream) const {
    *stream << "DtlsClientKeyExchangeReader[";
    if (preMasterSecretReaderIndex_ >= 0) {
        *stream << "PreMasterSecret[" << *preMasterSecretReaders_[static_cast<size_t>(preMasterSecretReaderIndex_)]
                << "]";
    }
    *stream << "]";
}

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
