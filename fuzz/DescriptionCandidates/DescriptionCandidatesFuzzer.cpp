// The candidate lines of a remote description become ICE connection information: whatever the
// reader accepts, the parser either refuses or gives at most one connection per candidate line of
// each active section, each with an endpoint, without a crash or a read past the input.
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Network/EndpointFactory.h"
#include "Common/Network/IpAddressFactory.h"
#include "Protocol/Sdp/ConnectionCandidateParser.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Sdp/SdpObjectFactory.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace {

using namespace tavrin::protocol::sdp;

// Built once: the factories cost more than reading a description.
struct Setup {
    std::shared_ptr<tavrin::disposable::DisposableFactory> disposables =
        std::make_shared<tavrin::disposable::DisposableFactory>();
    SdpObjectFactory factory{std::make_shared<const SdpBuilderFactory>(disposables),
                             std::make_shared<const SdpMediaBuilderFactory>(disposables),
                             std::make_shared<const SdpLineFactory>(),
                             std::make_shared<tavrin::logging::Logger>("SdpFuzz", boost::none, false)};
    ConnectionCandidateParser parser{std::make_shared<tavrin::network::IpAddressFactory>(),
                                     std::make_shared<tavrin::network::EndpointFactory>()};
};

const Setup& Once() {
    static const Setup setup;
    return setup;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Setup& setup = Once();
    std::shared_ptr<Sdp> sdp;
    if (!setup.factory.GetStringReaderWriter()->TryFromString(
            std::string_view(reinterpret_cast<const char*>(data), size), &sdp)) {
        return 0;
    }
    std::vector<SdpMediaAndCandidates> out;
    setup.parser.TryGetConnectionCandidates(sdp, &out);
    for (const auto& entry : out) {
        if (entry.media == nullptr) {
            std::abort();
        }
        const auto* lines = entry.media->FindAttributeLines(SdpAttributeValueType::kCandidate);
        const size_t announced = lines == nullptr ? 0 : lines->size();
        if (entry.candidates.size() > announced) {
            std::abort();
        }
        for (const auto& candidate : entry.candidates) {
            if (candidate.GetEndpoint() == nullptr) {
                std::abort();
            }
        }
    }
    return 0;
}
