#pragma once

#include "Protocol/Dtls/Parsing/DtlsHandshakeHeader.h"
#include "Protocol/Dtls/Parsing/IDtlsContent.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// The content of a handshake record: a whole message or a fragment of one.
class IDtlsHandshakeContent : public IDtlsContent {
public:
    ~IDtlsHandshakeContent() override = default;

    virtual const DtlsHandshakeHeader& GetHandshakeHeader() const = 0;
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
