/*
 * Adapts a payload fragmentation strategy to the fragment analyzer interface. Every answer comes
 * from the strategy given at construction, which is shared, const and never replaced, so the
 * analyzer keeps no state between payloads and one instance serves one protocol for its whole
 * life. The strategy must not be null, as no method tests it.
 */
#pragma once

#include "Media/IFragmentAnalyzer.h"
#include "Media/Video/IVideoPayloadFragmentationStrategy.h"

#include <memory>

namespace tavrin {
namespace media {
namespace video {

// Reads received VP8 or VP9 RTP payloads through the protocol's fragmentation strategy.
class VpxFragmentAnalyzer final : public IFragmentAnalyzer {
public:
    explicit VpxFragmentAnalyzer(const std::shared_ptr<const IVideoPayloadFragmentationStrategy>& strategy)
        : strategy_(strategy) {}

    void Print(std::ostream* stream) const override;
    boost::optional<FragmentFlags> TryReadFragmentFlagsOfUnit(const std::shared_ptr<const memory::IBuffer>& data,
                                                              const pipeline::MediaMarker& marker) const override;
    bool IsFirstFragmentOfKeyFrame(const std::shared_ptr<const memory::IBuffer>& data) const override {
        return strategy_->IsFirstFragmentOfKeyFrame(data);
    }
    pipeline::MediaProtocol GetMediaProtocol() const override { return strategy_->GetMediaProtocol(); }

private:
    const std::shared_ptr<const IVideoPayloadFragmentationStrategy> strategy_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
