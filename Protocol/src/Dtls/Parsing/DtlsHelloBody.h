#pragma once

#include "Dtls/Parsing/DtlsFieldSequence.h"
#include "Protocol/Dtls/Parsing/DtlsProtocolVersion.h"
#include "Protocol/Dtls/Parsing/DtlsRandom.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// The version and random that open both hello messages (RFC 5246, section 7.4.1.2).
class DtlsHelloBody {
public:
    static constexpr size_t kVersionSize = 2;
    static constexpr size_t kGmtUnixTimeSize = 4;
    static constexpr size_t kRandomSize = 32;

    // The version's two bytes as they arrived.
    static bool TryReadVersion(DtlsFieldSequence* fields, DtlsProtocolVersion* version) {
        if (fields->GetRest().GetSize() < kVersionSize) {
            TAVRIN_DEBUG_ASSERT(false, "Incoming buffer size [" << fields->GetRest().GetSize()
                                                                << "] isn't big enough for a DtlsProtocolVersion ["
                                                                << kVersionSize << "]");
            return false;
        }
        return fields->TryReadNumber(&version->major) && fields->TryReadNumber(&version->minor);
    }

    // The time, then the 28 bytes, which keep sharing the datagram's storage.
    static bool TryReadRandom(DtlsFieldSequence* fields, DtlsRandom* random) {
        const auto& rest = fields->GetRest();
        if (rest.GetSize() < kGmtUnixTimeSize) {
            TAVRIN_DEBUG_ASSERT(false, "Incoming buffer size [" << rest.GetSize()
                                                                << "] isn't big enough for a random_.gmtUnixTime ["
                                                                << kGmtUnixTimeSize << "]");
            return false;
        }
        if (!DtlsViewCursor::HasBytes(rest, kRandomSize)) {
            return false;
        }
        memory::BufferUtilities::GetUnsignedValue(rest, 0, kGmtUnixTimeSize, &random->gmtUnixTime);
        random->randomBytes = memory::Buffer2(rest.Slice(kGmtUnixTimeSize, kRandomSize - kGmtUnixTimeSize));
        return fields->TrySkip(kRandomSize);
    }
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
