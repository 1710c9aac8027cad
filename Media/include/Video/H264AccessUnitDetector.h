#pragma once

#include "Media/Video/H264NalUnitType.h"
#include "Media/Video/SliceHeader.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class DirectPointer;
}  // namespace memory
namespace media {
namespace video {

class H264BitStreamParser;

// Tells, for the NAL units of one stream handed in order, which one begins a new access unit
// (ITU-T H.264 clauses 7.4.1.2.3 and 7.4.1.2.4). The parser is the detector's own: every parameter
// set met is parsed into it. One stream, one thread; never throws on stream content.
class H264AccessUnitDetector final {
public:
    H264AccessUnitDetector(const std::shared_ptr<logging::Logger>& logger,
                           const std::shared_ptr<H264BitStreamParser>& parser);

    // One whole NAL unit, header byte first, no start code, emulation-prevention bytes in.
    void AddNalUnit(const std::shared_ptr<const memory::DirectPointer>& nalUnit);
    void AddNalUnit(const uint8_t* data, size_t size);
    bool IsFirstNalUnitInAccessUnit() const { return firstInAccessUnit_; }

private:
    struct NalUnitHeaders {
        uint8_t nalRefIdc = 0;
        H264NalUnitType nalUnitType = H264NalUnitType::kUnspecified0;
        boost::optional<SliceHeader> sliceHeader;
    };

    boost::optional<NalUnitHeaders> TryParseNalUnitHeaders(const uint8_t* data, size_t size) const;
    void ParseParameterSet(const uint8_t* data, size_t size, H264NalUnitType type);
    bool NalUnitTypeOrderValidInAccessUnit(H264NalUnitType previous, H264NalUnitType current);
    bool StartsNewPicture(const NalUnitHeaders& current) const;

    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<H264BitStreamParser> parser_;
    bool firstInAccessUnit_ = false;
    uint8_t previousNalRefIdc_ = 0;
    H264NalUnitType previousNalUnitType_ = H264NalUnitType::kUnspecified0;
    boost::optional<SliceHeader> previousSliceHeader_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
