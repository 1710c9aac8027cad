// A stream URI as a room member lists it: whatever parses must write a text that parses back to the same
// stream id and parameters, and compare equal to it; the printed form shows "***" for every stream token.
#include "Api/Express/KovraStreamUri.h"

#include <boost/log/core/core.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

using tavrin::sdk::api::express::KovraStreamUri;
using tavrin::sdk::api::express::KovraStreamUriParameter;

constexpr KovraStreamUriParameter kKovraStreamUriFuzzParameters[] = {
    KovraStreamUriParameter::kStreamToken,
    KovraStreamUriParameter::kStreamTokenForBroadcastStream,
    KovraStreamUriParameter::kStreamTokenForLiveStream,
    KovraStreamUriParameter::kStreamTokenForLiveStreamWithDrmOpenAccess,
    KovraStreamUriParameter::kStreamTokenForLiveStreamWithDrmHollywood,
    KovraStreamUriParameter::kCapabilities,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        boost::log::core::get()->set_logging_enabled(false);
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto parsed = KovraStreamUri::TryParse(text);
    if (!parsed) {
        return 0;
    }
    const std::string written = parsed->ToUri().GetText();
    const auto again = KovraStreamUri::TryParse(written);
    if (!again || !(*again == *parsed) || again->streamId != parsed->streamId) {
        std::abort();
    }
    for (const auto parameter : kKovraStreamUriFuzzParameters) {
        if (again->TryGetParameter(parameter) != parsed->TryGetParameter(parameter)) {
            std::abort();
        }
    }
    // The printed form is the written one with "***" for every token.
    std::ostringstream printed;
    printed << *parsed;
    const auto shown = KovraStreamUri::TryParse(printed.str());
    if (!shown || shown->streamId != parsed->streamId) {
        std::abort();
    }
    for (const auto parameter : kKovraStreamUriFuzzParameters) {
        const auto value = parsed->TryGetParameter(parameter);
        const auto printedValue = shown->TryGetParameter(parameter);
        const bool isToken = parameter != KovraStreamUriParameter::kCapabilities;
        if (value.is_initialized() != printedValue.is_initialized() ||
            (value && *printedValue != (isToken ? std::string("***") : *value))) {
            std::abort();
        }
    }
    return 0;
}
