#include "Http/PocoDeflateEncodingStrategy.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace http {

PocoDeflateEncodingStrategy::PocoDeflateEncodingStrategy(EncodingType encoding, std::ostream& target)
    : stream_(target, GetPocoEncodingStrategy(encoding), kCompressionLevel) {}

PocoDeflateEncodingStrategy::~PocoDeflateEncodingStrategy() {
    try {
        stream_.close();
    } catch (const std::exception& exception) {
        // The target is left in a failed state, which the request turns into a failed attempt.
        TAVRIN_DEBUG_ASSERT(false, "Cannot finish the compressed body [" << exception.what() << "]");
    }
}

Poco::DeflatingStreamBuf::StreamType PocoDeflateEncodingStrategy::GetPocoEncodingStrategy(
    const EncodingType& encoding) {
    switch (encoding) {
        case EncodingType::gzip:
            return Poco::DeflatingStreamBuf::STREAM_GZIP;
        case EncodingType::deflate:
            return Poco::DeflatingStreamBuf::STREAM_ZLIB;
        case EncodingType::None:
            break;
    }
    TAVRIN_FAIL("Attemping to initialize Poco encoding with an unsupported compression type: [" << encoding << "]");
}

}  // namespace http
}  // namespace tavrin
