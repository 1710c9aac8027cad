/*
 * Reduces the call for a list of media sections to the one for a single section, using the first
 * and ignoring the rest.
 */
#include "Protocol/Rtcp/IDtlsContextRetrieverFactory.h"

#include "Common/System/Checks.h"
#include "Rtp/NullDtlsContextRetriever.h"

namespace tavrin {
namespace protocol {
namespace rtcp {

std::shared_ptr<protocol::crypto::IDtlsContextRetriever> IDtlsContextRetrieverFactory::CreateDtlsContextRetriever(
    const std::shared_ptr<const dtls::IDtlsContextManager>& dtlsContextManager,
    const std::vector<std::shared_ptr<sdp::SdpMedia>>& sdpMedias) const {
    // The empty test must come first, as front() on an empty vector is undefined. Callers still
    // get a retriever object, not null.
    if (sdpMedias.empty() || sdpMedias.front() == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "Trying to create dtls context retriever with no SDPs");
        return std::make_shared<rtp::NullDtlsContextRetriever>();
    }
    return CreateDtlsContextRetriever(dtlsContextManager, sdpMedias.front());
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
