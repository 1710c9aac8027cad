// The header-extension ids of a remote description's sections (extmap lines, RFC 8285): whatever the
// reader accepts gives a map in which each id names at most one kind and each bound kind its id.
#include "Common/Disposable/DisposableFactory.h"
#include "Protocol/Rtp/Parsing/RtpHeaderExtensionMap.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Sdp/SdpObjectFactory.h"
#include "Rtp/RtpHeaderExtensionMapFromSdp.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace {

using namespace tavrin::protocol;

// Built once: the factories cost more than reading a description.
const sdp::SdpObjectFactory& Factory() {
    static const auto disposables = std::make_shared<tavrin::disposable::DisposableFactory>();
    static const sdp::SdpObjectFactory factory(
        std::make_shared<const sdp::SdpBuilderFactory>(disposables),
        std::make_shared<const sdp::SdpMediaBuilderFactory>(disposables), std::make_shared<const sdp::SdpLineFactory>(),
        std::make_shared<tavrin::logging::Logger>("SdpFuzz", boost::none, false));
    return factory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::shared_ptr<sdp::Sdp> description;
    if (!Factory().GetStringReaderWriter()->TryFromString(std::string_view(reinterpret_cast<const char*>(data), size),
                                                          &description)) {
        return 0;
    }
    for (const auto& media : description->GetSdpMedias()) {
        const auto map = rtp::RtpHeaderExtensionMapFromSdp::Create(media);
        for (unsigned id = 0; id <= 255; ++id) {
            sdp::HeaderExtensionElementDataType kind;
            if (!map->TryGetKind(static_cast<uint8_t>(id), &kind)) {
                continue;
            }
            uint8_t back = 0;
            if (!map->TryGetId(kind, &back) || back != id) {
                std::abort();
            }
        }
    }
    return 0;
}
