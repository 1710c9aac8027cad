#pragma once

#include "Media/Video/H264NalUnitType.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class BitReader;
}  // namespace memory
namespace media {
namespace video {

class GolombCodeReader;

// Parses the parameter sets and slice headers of an H.264 bit stream. Parsers made for one stream
// share their bit reader and Golomb code reader.
class H264BitStreamParser final {
public:
    H264BitStreamParser(const std::shared_ptr<logging::Logger>& logger,
                        const std::shared_ptr<memory::BitReader>& bitReader,
                        const std::shared_ptr<GolombCodeReader>& golombCodeReader)
        : logger_(logger), bitReader_(bitReader), golombCodeReader_(golombCodeReader) {}

    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }
    const std::shared_ptr<memory::BitReader>& GetBitReader() const { return bitReader_; }
    const std::shared_ptr<GolombCodeReader>& GetGolombCodeReader() const { return golombCodeReader_; }

    // The type of a NAL unit header byte; nothing (and a rate-limited line) when its
    // forbidden_zero_bit is set. Keeps no state: safe from any thread.
    boost::optional<H264NalUnitType> TryGetNalUnitType(uint8_t headerByte) const;

private:
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<memory::BitReader> bitReader_;
    const std::shared_ptr<GolombCodeReader> golombCodeReader_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
