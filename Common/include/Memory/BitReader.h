#pragma once

#include "Common/Logging/Logger.h"
#include "Common/Memory/IBitDecoder.h"

#include <cstddef>
#include <cstdint>
#include <memory>

#include <boost/optional.hpp>

namespace tavrin {
namespace memory {

// Reads fixed-width bit fields, most significant bit first, through a bit decoder.
class BitReader {
public:
    BitReader(const std::shared_ptr<logging::Logger>& logger, const std::shared_ptr<IBitDecoder>& decoder);

    const std::shared_ptr<IBitDecoder>& GetDecoder() const { return decoder_; }

    // The next count bits as an unsigned number (the last 32 read when count exceeds 32); empty when
    // the field does not fit before bitLimit.
    boost::optional<uint32_t> TryReadBits(const uint8_t* data, size_t* bitPosition, size_t bitLimit,
                                          size_t count) const;

private:
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<IBitDecoder> decoder_;
};

}  // namespace memory
}  // namespace tavrin
