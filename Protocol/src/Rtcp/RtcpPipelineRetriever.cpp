/*
 * Holds a pipeline that is set at one point and fetched at another, with both calls asserted to be
 * on the same thread; a fetch writes null and returns false while no pipeline is set.
 */
#include "Protocol/Rtcp/RtcpPipelineRetriever.h"

namespace tavrin {
namespace protocol {
namespace rtcp {

bool RtcpPipelineRetriever::TryGetPipeline(std::shared_ptr<Pipeline>* pipeline) const {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "try get pipeline");
    *pipeline = pipeline_;
    return *pipeline != nullptr;
}

void RtcpPipelineRetriever::SetPipeline(const std::shared_ptr<Pipeline>& pipeline) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "set pipeline");
    pipeline_ = pipeline;
}

void RtcpPipelineRetriever::Print(std::ostream* stream) const {
    *stream << "RtcpPipelineRetriever[]";
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
