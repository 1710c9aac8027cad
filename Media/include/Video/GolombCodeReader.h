#pragma once

#include <boost/optional.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class IBitDecoder;
}  // namespace memory
namespace media {
namespace video {

// Reads Exp-Golomb coded numbers of H.264 bit streams through a bit decoder.
class GolombCodeReader final {
public:
    GolombCodeReader(const std::shared_ptr<logging::Logger>& logger,
                     const std::shared_ptr<memory::IBitDecoder>& decoder)
        : logger_(logger), decoder_(decoder) {}

    const std::shared_ptr<memory::IBitDecoder>& GetBitDecoder() const { return decoder_; }

    // The code number plus one; nothing when the code runs past bitLength or has 31 or more
    // leading zero bits. Never throws.
    boost::optional<uint32_t> ReadCodeNumber(const uint8_t* data, size_t* bitOffset, size_t bitLength) const;
    // ue(v).
    boost::optional<uint32_t> ReadUnsigned(const uint8_t* data, size_t* bitOffset, size_t bitLength) const;
    // se(v): code numbers 0, 1, 2, 3, 4 give 0, 1, -1, 2, -2.
    boost::optional<int32_t> ReadSigned(const uint8_t* data, size_t* bitOffset, size_t bitLength) const;

private:
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<memory::IBitDecoder> decoder_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
