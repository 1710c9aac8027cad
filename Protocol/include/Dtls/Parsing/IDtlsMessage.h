#pragma once

#include "Common/System/IPrintable.h"
#include "Protocol/Dtls/Parsing/DtlsContentType.h"
#include "Protocol/Dtls/Parsing/DtlsHandshakeMessageType.h"
#include "Protocol/Dtls/Parsing/DtlsMessageHeader.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// One decoded DTLS record.
class IDtlsMessage : public system::IPrintable {
public:
    ~IDtlsMessage() override = default;

    // The record's size, header included.
    virtual uint64_t GetLength() const = 0;
    virtual DtlsContentType GetContentType() const = 0;
    // True, with the type, when the record carries one whole handshake message.
    virtual bool TryGetHandshakeMessageType(DtlsHandshakeMessageType* type) const = 0;
    // True when the record carries a fragment of a handshake message.
    virtual bool IsFragment() const = 0;
    virtual std::shared_ptr<DtlsMessageHeader> GetMessageHeader() const = 0;
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
