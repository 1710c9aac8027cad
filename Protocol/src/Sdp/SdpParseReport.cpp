/*
 * Counts each refusal of outside input and logs those the site's throttle lets pass.
 */
#include "Sdp/SdpParseReport.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/LoggerSingleton.h"
#include "Common/System/InputDropCounter.h"

namespace tavrin {
namespace protocol {
namespace sdp {
namespace {

system::InputDropCounter refusedDrops("sdp-refused");

}  // namespace

// dropped_ has to stay declared before active_, whose initializer may let TryPass write to it.
SdpParseReport::SdpParseReport(system::DebugAssertSite& site, const char* file, int line)
    : file_(file),
      line_(line),
      active_(!system::TavrinDebugAssert::throttleLogging.load(std::memory_order_relaxed) || site.TryPass(&dropped_)) {
    refusedDrops.CountOnly();
    if (active_) {
        message_.emplace();
    }
}

void SdpParseReport::Finish() {
    // Clearing active_ ends the loop of TAVRIN_SDP_PARSE_REPORT after one pass and makes a second
    // call do nothing.
    if (active_) {
        active_ = false;
        TAVRIN_LOG(logging::LoggerSingleton::singletonLogger_, Warn)
            << system::TavrinDebugAssert::ComposeLine(message_->str(), file_, line_, dropped_);
    }
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
