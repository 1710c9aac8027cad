#pragma once

#include "Protocol/Dtls/Parsing/DtlsHelloExtensionType.h"
#include "Protocol/Dtls/Parsing/IDtlsHelloExtensionReader.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// A new reader per extension: use_srtp has its own, every other type the default one. Stateless.
class DtlsHelloExtensionReaderFactory {
public:
    std::shared_ptr<IDtlsHelloExtensionReader> CreateHelloExtensionReader(DtlsHelloExtensionType type) const;
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
