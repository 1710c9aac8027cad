#include "Rtcp/ConnectionDtlsContextRetrieverFactory.h"

#include "Common/System/Checks.h"
#include "Rtcp/NullDtlsContextRetriever.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace rtcp {

ConnectionDtlsContextRetrieverFactory::ConnectionDtlsContextRetrieverFactory(
    std::shared_ptr<const IDtlsContextRetrieverFactory> factory,
    std::shared_ptr<const dtls::IDtlsContextManager> dtlsContextManager)
    : factory_(std::move(factory)), dtlsContextManager_(std::move(dtlsContextManager)) {}

std::shared_ptr<protocol::crypto::IDtlsContextRetriever>
ConnectionDtlsContextRetrieverFactory::CreateDtlsContextRetriever(
    const std::vector<std::shared_ptr<sdp::SdpMedia>>& media) const {
    if (media.empty() || media.front() == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "Trying to create dtls context retriever with no SDPs");
        return std::make_shared<NullDtlsContextRetriever>();
    }
    return factory_->CreateDtlsContextRetriever(dtlsContextManager_, media.front());
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
