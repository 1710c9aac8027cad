#include "Sdp/SdpParseReport.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/LoggerSingleton.h"

namespace tavrin {
namespace protocol {
namespace sdp {

SdpParseReport::SdpParseReport(system::DebugAssertSite& site, const char* file, int line)
    : file_(file),
      line_(line),
      active_(!system::TavrinDebugAssert::throttleLogging.load(std::memory_order_relaxed) || site.TryPass(&dropped_)) {}

void SdpParseReport::Finish() {
    if (active_) {
        active_ = false;
        TAVRIN_LOG(logging::LoggerSingleton::singletonLogger_, Warn)
            << system::TavrinDebugAssert::ComposeLine(message_.str(), file_, line_, dropped_);
    }
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
