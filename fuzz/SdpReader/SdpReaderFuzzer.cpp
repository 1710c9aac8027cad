// Session descriptions come from remote peers. Whatever the reader accepts must be written, read
// back and written again to the same text; nothing may crash, hang or read past the input.
#include "Common/Disposable/DisposableFactory.h"
#include "Protocol/Sdp/SdpObjectFactory.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace {

const tavrin::protocol::sdp::SdpObjectFactory& Factory() {
    using namespace tavrin::protocol::sdp;
    static const auto disposableFactory = std::make_shared<tavrin::disposable::DisposableFactory>();
    static const SdpObjectFactory factory(std::make_shared<const SdpBuilderFactory>(disposableFactory),
                                          std::make_shared<const SdpMediaBuilderFactory>(disposableFactory),
                                          std::make_shared<const SdpLineFactory>(),
                                          std::make_shared<tavrin::logging::Logger>("SdpFuzz", boost::none, false));
    return factory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& codec = *Factory().GetStringReaderWriter();
    std::shared_ptr<tavrin::protocol::sdp::Sdp> sdp;
    if (!codec.TryFromString(std::string_view(reinterpret_cast<const char*>(data), size), &sdp)) {
        return 0;
    }
    std::string written;
    if (!codec.TryToString(*sdp, &written)) {
        std::abort();
    }
    std::shared_ptr<tavrin::protocol::sdp::Sdp> again;
    std::string rewritten;
    if (!codec.TryFromString(written, &again) || !codec.TryToString(*again, &rewritten) || rewritten != written) {
        std::abort();
    }
    return 0;
}
