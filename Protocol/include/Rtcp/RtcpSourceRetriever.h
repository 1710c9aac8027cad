#pragma once

#include "Common/Threading/ThreadAsserter.h"
#include "Protocol/Rtcp/IRtcpSourceRetriever.h"

#include <memory>
#include <unordered_map>

namespace tavrin {
namespace protocol {
namespace rtcp {

// The sources of one connection by SSRC. The first registration of an SSRC stays until its stream
// removes it. Confined to one thread, which it checks (log only).
template <typename T>
class RtcpSourceRetriever final : public IRtcpSourceRetriever<T> {
public:
    RtcpSourceRetriever() { sources_.max_load_factor(1.0f); }

    bool TryGetSource(const rtp::parsing::RtpSsrc& ssrc, std::shared_ptr<T>* source) const override {
        TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "get source");
        const auto found = sources_.find(ssrc);
        if (found == sources_.end()) {
            return false;
        }
        *source = found->second;
        return true;
    }

    void AddSource(const rtp::parsing::RtpSsrc& ssrc, const std::shared_ptr<T>& source) {
        TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "add source");
        sources_.emplace(ssrc, source);
    }

    // Ends the SSRC's registration when it belongs to this source.
    void RemoveSource(const rtp::parsing::RtpSsrc& ssrc, const std::shared_ptr<T>& source) {
        TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "remove source");
        const auto found = sources_.find(ssrc);
        if (found != sources_.end() && found->second == source) {
            sources_.erase(found);
        }
    }

private:
    mutable threading::ThreadAsserter threadAsserter_;
    std::unordered_map<rtp::parsing::RtpSsrc, std::shared_ptr<T>> sources_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
