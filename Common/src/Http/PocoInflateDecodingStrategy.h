#pragma once

#include "Common/Http/EncodingType.h"
#include "Common/Http/IDecodingStrategy.h"

#include <Poco/InflatingStream.h>

namespace tavrin {
namespace http {

// Decompresses the body read from the source stream; a body not in the format fails while reading.
class PocoInflateDecodingStrategy final : public IDecodingStrategy {
public:
    PocoInflateDecodingStrategy(EncodingType encoding, std::istream& source);

    std::istream& GetInputStream() override { return stream_; }

    static Poco::InflatingStreamBuf::StreamType GetPocoDecodingStrategy(const EncodingType& encoding);

private:
    Poco::InflatingInputStream stream_;
};

}  // namespace http
}  // namespace tavrin
