/*
 * Passes one owner's start and stop on to the shared source, with a guard in front of its claim
 * count.
 */
#include "AutoStoppingMediaSourceClaim.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"

#include <exception>

namespace tavrin {
namespace media {

AutoStoppingMediaSourceClaim::~AutoStoppingMediaSourceClaim() {
    try {
        Stop();
    } catch (const std::exception& failure) {
        // A destructor must not throw; the failure is reported instead.
        logging::Logger logger("AutoStoppingMediaSourceClaim", boost::none, false);
        TAVRIN_LOG(&logger, Warn) << "Stopping the shared source failed: " << failure.what();
    }
}

std::shared_ptr<IMediaSourceControl> AutoStoppingMediaSourceClaim::GetControls() const {
    // In a const method shared_from_this yields a pointer to const, hence the cast.
    return std::const_pointer_cast<AutoStoppingMediaSourceClaim>(shared_from_this());
}

MediaStatus AutoStoppingMediaSourceClaim::Start() {
    guard_.GuardedStartAndWait([this] { startResult_ = shared_->StartClaim(); });
    return startResult_;
}

MediaStatus AutoStoppingMediaSourceClaim::Stop() {
    // The guard matters because StopClaim lowers a shared count: an unguarded second stop would
    // withdraw another owner's claim.
    guard_.GuardedStopAndWait([this] { stopResult_ = shared_->StopClaim(); });
    return stopResult_;
}

}  // namespace media
}  // namespace tavrin
