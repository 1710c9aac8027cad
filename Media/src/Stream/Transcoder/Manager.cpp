#include "Media/Stream/Transcoder/Manager.h"

#include "Common/System/Checks.h"
#include "Common/System/TavrinException.h"
#include "Media/Stream/Transcoder/Factory.h"
#include "Webrtc/IStreamManager.h"
#include "Webrtc/IStreamOrigin.h"

namespace tavrin {
namespace media {
namespace stream {
namespace transcoder {

Identifier Manager::CreateTranscoder() {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "CreateTranscoder");
    // Past 4294967295 the counter wraps; it skips 0 and the identifiers still in use.
    while (nextIdentifier_ == 0 || transcoders_.count(Identifier(nextIdentifier_)) != 0) {
        ++nextIdentifier_;
    }
    const Identifier identifier(nextIdentifier_++);
    transcoders_.emplace(identifier, boost::none);
    return identifier;
}

bool Manager::TryDeleteTranscoder(const Identifier& identifier) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "TryDeleteTranscoder");
    return transcoders_.erase(identifier) != 0;
}

bool Manager::TryInitializeTranscoder(const Identifier& identifier,
                                      const std::shared_ptr<webrtc::IStreamOrigin>& origin,
                                      const std::shared_ptr<Options>& options) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "TryInitializeTranscoder");
    const auto entry = transcoders_.find(identifier);
    if (entry == transcoders_.end() || entry->second) {
        return false;
    }
    try {
        const auto output = factory_->ConvertStream(origin, *options);
        streamManager_->InsertStream(output);
        transcoders_[identifier] = std::make_shared<IManager::Data>(IManager::Data{origin, output, options});
    } catch (const system::TavrinException& error) {
        TAVRIN_DEBUG_ASSERT(
            false, "Failed to initialize transcoder [" << identifier << "] with exception [" << error.what() << "]");
        return false;
    }
    return true;
}

bool Manager::TryGetTranscoder(const Identifier& identifier, boost::optional<std::shared_ptr<IManager::Data>>* data) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "TryGetTranscoder");
    const auto entry = transcoders_.find(identifier);
    if (entry == transcoders_.end()) {
        return false;
    }
    *data = entry->second;
    return true;
}

}  // namespace transcoder
}  // namespace stream
}  // namespace media
}  // namespace tavrin
