#pragma once

#include "Media/Video/H264NalUnitType.h"
#include "Media/Video/H264NalUnitTypeFilteringMode.h"

#include "Pipeline/PayloadFlows.h"

#include <memory>
#include <unordered_set>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace media {
namespace video {

class H264BitStreamParser;

// Lets H.264 NAL-unit payloads through, or drops them, by NAL unit type: only the types of the set
// (whitelist) or all but those (blacklist). A payload whose header cannot be read always passes.
class H264NalUnitTypeFilter final : public pipeline::ISharedPayloadFilter {
public:
    H264NalUnitTypeFilter(const std::shared_ptr<const H264BitStreamParser>& parser,
                          const std::shared_ptr<logging::Logger>& logger,
                          const std::unordered_set<H264NalUnitType>& types, H264NalUnitTypeFilteringMode mode);

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    bool Passes(H264NalUnitType type) const;

    const std::shared_ptr<const H264BitStreamParser> parser_;
    // The filter's own, so its throttled lines count apart from others'.
    const std::shared_ptr<logging::Logger> logger_;
    const std::unordered_set<H264NalUnitType> types_;
    const H264NalUnitTypeFilteringMode mode_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
