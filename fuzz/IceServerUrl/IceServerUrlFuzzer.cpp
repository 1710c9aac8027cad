// ICE server URLs come from the application and the backend: parsing must either refuse a text and
// leave the output alone, or give a scheme, transport and a non-empty address taken from the text.
#include "Webrtc/RtcIceServerUtilities.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    tavrin::webrtc::RtcIceServerUrl url;
    url.socketAddress = "untouched";
    if (!tavrin::webrtc::RtcIceServerUtilities::TryParseUrl(text, &url)) {
        if (url.socketAddress != "untouched") {
            std::abort();
        }
        return 0;
    }
    if (url.socketAddress.empty() || text.find(url.socketAddress) == std::string_view::npos ||
        static_cast<unsigned>(url.scheme) > 3) {
        std::abort();
    }
    return 0;
}
