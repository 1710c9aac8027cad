#pragma once

#include "Media/Video/H264NalUnitType.h"
#include "Media/Video/PictureParameterSet.h"
#include "Media/Video/SequenceParameterSet.h"
#include "Media/Video/SliceHeader.h"

#include <boost/optional.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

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
// share their bit reader and Golomb code reader; each keeps its own stores of parameter sets, so a
// parser object serves one stream on one thread at a time.
//
// The parse operations take the bytes after the NAL unit header, emulation-prevention bytes still
// in, and their length in bits. Malformed input writes one Info line and gives nothing.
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

    // Parses a sequence parameter set up to the crop offsets and stores it under its id.
    boost::optional<SequenceParameterSet> TryParseSequenceParameterSetData(const uint8_t* data, size_t bitLength);
    // Parses the leading fields of a picture parameter set and stores it under its id.
    boost::optional<PictureParameterSet> TryParsePictureParameterSetData(const uint8_t* data, size_t bitLength);
    // Parses a slice header up to delta_pic_order_cnt with the stored parameter sets it refers to.
    boost::optional<SliceHeader> TryParseSliceHeader(const uint8_t* data, size_t bitLength,
                                                     H264NalUnitType nalUnitType) const;

    const SequenceParameterSet* GetSequenceParameterSetForId(uint32_t id) const;
    const PictureParameterSet* GetPictureParameterSetForId(uint32_t id) const;

private:
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<memory::BitReader> bitReader_;
    const std::shared_ptr<GolombCodeReader> golombCodeReader_;
    std::unordered_map<uint32_t, SequenceParameterSet> sequenceParameterSets_;
    std::unordered_map<uint32_t, PictureParameterSet> pictureParameterSets_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
