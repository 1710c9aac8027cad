/*
 * Binds one DTLS context manager to a general retriever factory, so that a caller holding only
 * media sections can get a retriever.
 */
#include "Rtcp/ConnectionDtlsContextRetrieverFactory.h"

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
    // The list goes on whole and unchecked; which section counts, and what an empty list gives, is
    // up to the wrapped factory.
    return factory_->CreateDtlsContextRetriever(dtlsContextManager_, media);
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
