#pragma once

#include "Media/IFragmentAnalyzer.h"

#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace media {
namespace video {

class H264BitStreamParser;
class H264StapASubNalUnitsVisitor;

// Reads received H.264 RTP payloads: whether a packet holds the first and last piece of its NAL
// unit, and whether it starts a key frame (a sequence parameter set, alone or in a STAP-A). Never
// throws on what the network sends.
class H264FragmentAnalyzer final : public IFragmentAnalyzer {
public:
    H264FragmentAnalyzer(const std::shared_ptr<logging::Logger>& logger,
                         const std::shared_ptr<const H264BitStreamParser>& parser,
                         const std::shared_ptr<const H264StapASubNalUnitsVisitor>& stapAVisitor);

    void Print(std::ostream* stream) const override;
    boost::optional<FragmentFlags> TryReadFragmentFlagsOfUnit(const std::shared_ptr<const memory::IBuffer>& data,
                                                              const pipeline::MediaMarker& marker) const override;
    bool IsFirstFragmentOfKeyFrame(const std::shared_ptr<const memory::IBuffer>& data) const override;
    pipeline::MediaProtocol GetMediaProtocol() const override;

private:
    bool DoesStapAContainKeyframe(const std::shared_ptr<const memory::IBuffer>& data) const;

    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<const H264BitStreamParser> parser_;
    const std::shared_ptr<const H264StapASubNalUnitsVisitor> stapAVisitor_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
