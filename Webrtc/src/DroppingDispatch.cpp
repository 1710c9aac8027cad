#include "DroppingDispatch.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"

#include <chrono>
#include <exception>

namespace tavrin {
namespace webrtc {

namespace {

logging::Logger& DropLogger() {
    static logging::Logger logger("ThreadDispatchedStream", boost::none, false);
    return logger;
}

}  // namespace

void DroppingDispatch::Dispatch(threading::ThreadsafeDispatcher& dispatcher, std::function<void()>&& work,
                                const char* description, std::atomic<uint64_t>& droppedCount) {
    try {
        dispatcher.Dispatch(std::move(work), description);
    } catch (const std::exception& exception) {
        const uint64_t dropped = droppedCount.fetch_add(1, std::memory_order_relaxed) + 1;
        TAVRIN_LOG_THROTTLED(&DropLogger(), Warn, std::chrono::seconds(5))
            << "Dropped [" << description << "] because the dispatcher refused it (" << exception.what() << "); ["
            << dropped << "] dropped on this stream so far";
    }
}

}  // namespace webrtc
}  // namespace tavrin
