/*
 * Keeps one process-wide pointer to the URI source options, which Set replaces and Get hands out;
 * Set has to run first.
 */
#include "Media/UriMediaSourceOptionsProvider.h"

#include "Common/System/TavrinException.h"

#include <mutex>
#include <string>
#include <utility>

namespace tavrin {
namespace media {
namespace {

// Stored while the SDK options are assembled, read by source builders on other threads.
std::mutex& StoredMutex() {
    // Created on first use, so it is ready however early a caller arrives.
    static std::mutex mutex;
    return mutex;
}

}  // namespace

std::shared_ptr<const UriMediaSourceCommandLineOptions::Options> UriMediaSourceOptionsProvider::uriMediaSourceOptions_;

std::shared_ptr<const UriMediaSourceCommandLineOptions::Options> UriMediaSourceOptionsProvider::Get() {
    std::shared_ptr<const UriMediaSourceCommandLineOptions::Options> options;
    {
        std::lock_guard<std::mutex> lock(StoredMutex());
        // Copied under the lock, so the caller's options stay alive even if Set replaces them
        // afterwards.
        options = uriMediaSourceOptions_;
    }
    if (!options) {
        throw system::TavrinException(std::string(__PRETTY_FUNCTION__) + ", line " + std::to_string(__LINE__) +
                                          ": UriMediaSourceOptions must be set first",
                                      __FILE__, __LINE__);
    }
    return options;
}

void UriMediaSourceOptionsProvider::Set(std::shared_ptr<const UriMediaSourceCommandLineOptions::Options> options) {
    // A null pointer brings back the unset state, in which Get throws.
    std::lock_guard<std::mutex> lock(StoredMutex());
    uriMediaSourceOptions_ = std::move(options);
}

}  // namespace media
}  // namespace tavrin
