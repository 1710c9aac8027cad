#pragma once

#include "Media/MediaContextOption.h"

#include <memory>
#include <set>
#include <vector>

namespace tavrin {
namespace media {

// The process-wide options of the media layer, fixed when the context is made.
class MediaContext final {
public:
    static constexpr const char* kOptionsEnvironmentVariable = "TAVRIN_MEDIA_CONTEXT_OPTIONS";

    // A context holding options, or, when TAVRIN_MEDIA_CONTEXT_OPTIONS is set, the options its
    // comma-separated names give instead (case is ignored; unknown names are logged and skipped).
    static std::shared_ptr<MediaContext> CreateMediaContext(const std::vector<MediaContextOption>& options);

    MediaContext(std::set<MediaContextOption> options, bool deviceRenderingAvailable);

    const std::set<MediaContextOption>& GetOptions() const { return options_; }
    bool HasOption(MediaContextOption option) const { return options_.count(option) != 0; }
    bool IsDeviceRenderingAvailable() const { return deviceRenderingAvailable_; }

private:
    const std::set<MediaContextOption> options_;
    const bool deviceRenderingAvailable_;
};

}  // namespace media
}  // namespace tavrin
