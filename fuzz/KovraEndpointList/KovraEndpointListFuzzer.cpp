// An endpoint list as the backend answers it: split into candidates, each candidate and the list itself
// checked as a WebSocket answer. The pieces must hold no comma and give back the list with every run of
// commas made one.
#include "Api/Kovra/KovraEndpointResolver.h"

#include <boost/log/core/core.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using tavrin::sdk::api::kovra::KovraEndpointResolver;

std::string WithSingleCommas(const std::string& text) {
    std::string result;
    for (const char c : text) {
        if (c != ',' || result.empty() || result.back() != ',') {
            result += c;
        }
    }
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        boost::log::core::get()->set_logging_enabled(false);
        return true;
    }();
    (void)quiet;
    const std::string body(reinterpret_cast<const char*>(data), size);
    const auto candidates = KovraEndpointResolver::SplitCandidates(body);
    if (candidates.empty()) {
        std::abort();
    }
    std::string joined;
    for (size_t index = 0; index < candidates.size(); ++index) {
        if (candidates[index].find(',') != std::string::npos) {
            std::abort();
        }
        joined += (index == 0 ? "" : ",") + candidates[index];
        KovraEndpointResolver::IsSecureWebSocketUri(candidates[index]);
    }
    if (joined != WithSingleCommas(body)) {
        std::abort();
    }
    KovraEndpointResolver::IsSecureWebSocketUri(body);
    return 0;
}
