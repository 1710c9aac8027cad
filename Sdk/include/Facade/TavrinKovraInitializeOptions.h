/*
 * Carries two independent settings from the application to session initialisation, with plain
 * unsynchronised getters and setters.
 */
#pragma once

#include "Sdk/Facade/TavrinStreamingSourceMapping.h"

#include <memory>

#include <utility>

namespace tavrin {
namespace facade {

// How the session initialises, as the application sets it.
class TavrinKovraInitializeOptions {
public:
    bool enableProcessTerminationSignalHandling() const { return enableProcessTerminationSignalHandling_; }
    void setEnableProcessTerminationSignalHandling(bool enable) { enableProcessTerminationSignalHandling_ = enable; }
    // Refers to the member itself, so a later set changes what the caller sees; copy the pointer
    // to keep the mapping.
    const std::shared_ptr<TavrinStreamingSourceMapping>& streamingSourceMapping() const {
        return streamingSourceMapping_;
    }
    // Shares ownership with the caller; null clears the mapping.
    void setStreamingSourceMapping(std::shared_ptr<TavrinStreamingSourceMapping> mapping) {
        streamingSourceMapping_ = std::move(mapping);
    }

private:
    // Both defaults match initialising with absent options.
    bool enableProcessTerminationSignalHandling_ = true;
    std::shared_ptr<TavrinStreamingSourceMapping> streamingSourceMapping_;
};

}  // namespace facade
}  // namespace tavrin
