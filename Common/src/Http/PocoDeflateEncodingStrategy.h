#pragma once

#include "Common/Http/EncodingType.h"
#include "Common/Http/IEncodingStrategy.h"

#include <Poco/DeflatingStream.h>

namespace tavrin {
namespace http {

// Compresses the body into the target stream at zlib's fastest level; the destructor writes the trailer.
class PocoDeflateEncodingStrategy final : public IEncodingStrategy {
public:
    static constexpr int kCompressionLevel = 1;

    PocoDeflateEncodingStrategy(EncodingType encoding, std::ostream& target);
    ~PocoDeflateEncodingStrategy() override;

    std::ostream& GetOutputStream() override { return stream_; }

    static Poco::DeflatingStreamBuf::StreamType GetPocoEncodingStrategy(const EncodingType& encoding);

private:
    Poco::DeflatingOutputStream stream_;
};

}  // namespace http
}  // namespace tavrin
