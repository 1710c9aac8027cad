#include "Http/PocoInflateDecodingStrategy.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace http {

PocoInflateDecodingStrategy::PocoInflateDecodingStrategy(EncodingType encoding, std::istream& source)
    : stream_(source, GetPocoDecodingStrategy(encoding)) {}

Poco::InflatingStreamBuf::StreamType PocoInflateDecodingStrategy::GetPocoDecodingStrategy(
    const EncodingType& encoding) {
    switch (encoding) {
        case EncodingType::gzip:
            return Poco::InflatingStreamBuf::STREAM_GZIP;
        case EncodingType::deflate:
            return Poco::InflatingStreamBuf::STREAM_ZLIB;
        case EncodingType::None:
            break;
    }
    TAVRIN_FAIL("Attempting to initialize Poco decoding with an unsupported inflation type: [" << encoding << "]");
}

}  // namespace http
}  // namespace tavrin
