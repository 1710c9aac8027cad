#include "Media/Video/GolombCodeReader.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/IBitDecoder.h"

namespace tavrin {
namespace media {
namespace video {

boost::optional<uint32_t> GolombCodeReader::ReadCodeNumber(const uint8_t* data, size_t* bitOffset,
                                                           size_t bitLength) const {
    size_t n = 1;
    for (;;) {
        if (*bitOffset >= bitLength) {
            return boost::none;
        }
        const int bit = decoder_->ReadBitOrReturnNegative1(data, bitOffset, bitLength);
        if (bit < 0) {
            return boost::none;
        }
        if (bit == 1) {
            break;
        }
        ++n;
    }
    if (n >= 32) {
        TAVRIN_LOG(logger_, Info) << "Failed to decode Golomb code. Either too large, or invalid syntax.";
        return boost::none;
    }
    if (*bitOffset + (n - 1) > bitLength) {
        TAVRIN_LOG(logger_, Info) << "Failed to decode Golomb code. Buffer is too small, or invalid syntax.";
        return boost::none;
    }
    uint32_t value = 1u << (n - 1);
    for (size_t i = n - 1; i > 0; --i) {
        const int bit = decoder_->ReadBitOrReturnNegative1(data, bitOffset, bitLength);
        // An emulation-prevention byte skipped near the end leaves fewer bits than counted.
        if (bit < 0) {
            return boost::none;
        }
        if (bit == 1) {
            value |= 1u << (i - 1);
        }
    }
    return value;
}

boost::optional<uint32_t> GolombCodeReader::ReadUnsigned(const uint8_t* data, size_t* bitOffset,
                                                         size_t bitLength) const {
    const auto codeNumber = ReadCodeNumber(data, bitOffset, bitLength);
    if (!codeNumber) {
        return boost::none;
    }
    return *codeNumber - 1;
}

boost::optional<int32_t> GolombCodeReader::ReadSigned(const uint8_t* data, size_t* bitOffset, size_t bitLength) const {
    const auto k = ReadCodeNumber(data, bitOffset, bitLength);
    if (!k) {
        return boost::none;
    }
    const auto magnitude = static_cast<int32_t>(*k >> 1);
    return (*k & 1) != 0 ? -magnitude : magnitude;
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
