/*
 * Creates the media context from a set of options. A value found in the environment variable
 * replaces the options passed in code; the two are not merged.
 */
#include "Media/MediaContext.h"

#include "Common/Environment/EnvironmentVariable.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>

#include <string>
#include <utility>

namespace tavrin {
namespace media {
namespace {

std::set<MediaContextOption> ParseOptions(const std::string& names) {
    std::set<MediaContextOption> options;
    // Without this return, split would yield one empty name for an empty string and log a warning.
    if (names.empty()) {
        return options;
    }
    std::vector<std::string> parts;
    boost::algorithm::split(parts, names, boost::algorithm::is_any_of(","));
    // Unknown names are logged and skipped, and repeats collapse in the set:
    // "RequireDeviceRendering,x,RequireDeviceRendering" gives one option and one warning.
    for (const auto& name : parts) {
        if (const auto option = TryParseMediaContextOption(name)) {
            options.insert(*option);
        } else {
            // Built at the first unknown name and reused afterwards.
            static const auto logger = std::make_shared<logging::Logger>("MediaContext", boost::none, false);
            TAVRIN_LOG(logger, Warn) << "Found unknown MediaContext option [" << name << "]";
        }
    }
    return options;
}

}  // namespace

std::shared_ptr<MediaContext> MediaContext::CreateMediaContext(const std::vector<MediaContextOption>& options) {
    std::string names;
    if (environment::EnvironmentVariable(kOptionsEnvironmentVariable).TryGet(&names, true)) {
        return std::make_shared<MediaContext>(ParseOptions(names), true);
    }
    return std::make_shared<MediaContext>(std::set<MediaContextOption>(options.begin(), options.end()), true);
}

MediaContext::MediaContext(std::set<MediaContextOption> options, bool deviceRenderingAvailable)
    : options_(std::move(options)), deviceRenderingAvailable_(deviceRenderingAvailable) {}

}  // namespace media
}  // namespace tavrin
