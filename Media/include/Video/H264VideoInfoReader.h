#pragma once

#include "Media/Video/IVideoInfoReader.h"
#include "Media/Video/SequenceParameterSet.h"

#include <boost/optional.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace media {
namespace video {

class H264AccessUnitDetector;
class H264BitStreamParser;

// The video info of each NAL unit of one H.264 stream: the picture size of the sequence parameter
// set in force, KeyFrame on sequence parameter sets, FirstPayloadInAccessUnit from the detector and
// the frame_num of slices. One stream, one thread.
class H264VideoInfoReader final : public IVideoInfoReader {
public:
    H264VideoInfoReader(const std::shared_ptr<logging::Logger>& logger,
                        const std::shared_ptr<H264BitStreamParser>& parser,
                        const std::shared_ptr<H264AccessUnitDetector>& detector);

    bool IsSupported(const pipeline::MediaProtocol& protocol) const override;
    bool TryGetVideoInfo(const std::shared_ptr<const memory::DirectPointer>& nalUnit,
                         pipeline::video::VideoPayloadInfo* info) override;
    bool TryGetVideoInfo(const uint8_t* data, size_t size, pipeline::video::VideoPayloadInfo* info);

private:
    boost::optional<SequenceParameterSet> HandleSlice(const uint8_t* data, size_t size, uint8_t type,
                                                      int64_t* frameNumber);
    boost::optional<SequenceParameterSet> HandleSequenceParameterSet(const uint8_t* data, size_t size);
    boost::optional<SequenceParameterSet> HandlePictureParameterSet(const uint8_t* data, size_t size);

    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<H264BitStreamParser> parser_;
    const std::shared_ptr<H264AccessUnitDetector> detector_;
    boost::optional<SequenceParameterSet> lastSequenceParameterSet_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
