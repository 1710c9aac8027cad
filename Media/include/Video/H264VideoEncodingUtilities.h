#pragma once

#include "Media/Video/H264NalUnitType.h"
#include "Media/Video/IH264VideoEncodingStrategy.h"
#include "Pipeline/MediaMarker.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include <boost/optional.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class Buffer;
class BufferFactory;
}  // namespace memory
namespace pipeline {
class Payload;
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace video {

class H264NaluParserFactory;

// Turns the NAL units a software encoder writes into output payloads: one payload per NAL unit,
// with the latest parameter sets sent in front of every IDR slice. Stateless.
class H264VideoEncodingUtilities final {
public:
    struct NalUnit {
        H264NalUnitType type;
        uint64_t offset;
        uint64_t size;
        // The NAL unit without its start code, copied out of the encoder's buffer.
        std::shared_ptr<const memory::Buffer> buffer;
    };
    using ParameterSet = boost::optional<std::shared_ptr<const memory::Buffer>>;

    H264VideoEncodingUtilities(const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                               const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                               const std::shared_ptr<logging::Logger>& logger,
                               const std::shared_ptr<H264NaluParserFactory>& naluParserFactory);

    // One NAL unit in Annex B form, running to the end of the data; nothing (and a warning) for data
    // without a start code (three bytes or fewer included) or with an unreadable header.
    boost::optional<NalUnit> TryCreateNalUnit(const uint8_t* data, size_t length) const;
    void MaybeFillSpsOrPpsBuffer(const NalUnit& nalUnit, ParameterSet* sps, ParameterSet* pps) const;
    void ProcessEncodedFrame(const std::shared_ptr<pipeline::Payload>& payload,
                             const pipeline::video::VideoPayloadInfo& videoInfo, const NalUnit& nalUnit,
                             const ParameterSet& sps, const ParameterSet& pps,
                             const IH264VideoEncodingStrategy::EncodedOutputCallback& callback) const;
    void SendPayloadToCallback(const std::shared_ptr<pipeline::Payload>& payload,
                               const std::shared_ptr<const memory::Buffer>& buffer,
                               const pipeline::video::VideoPayloadInfo& videoInfo, pipeline::MediaMarker marker,
                               const IH264VideoEncodingStrategy::EncodedOutputCallback& callback) const;

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<H264NaluParserFactory> naluParserFactory_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
