#pragma once

#include "Sdk/Kovra/StreamingSourceMapping.h"

#include <chrono>
#include <ostream>

namespace tavrin {
namespace kovra {

// How a session initialises.
struct KovraInitializeOptions {
    bool EnableProcessTerminationSignalHandling = true;
    bool ConfigureLogging = true;
    kovra::StreamingSourceMapping StreamingSourceMapping;
    // Zero keeps the session's own time-out.
    std::chrono::seconds ConnectionTimeout{0};
};

inline std::ostream& operator<<(std::ostream& stream, const KovraInitializeOptions& options) {
    return stream << "KovraInitializeOptions=[EnableProcessTerminationSignalHandling="
                  << options.EnableProcessTerminationSignalHandling << ", ConfigureLogging=" << options.ConfigureLogging
                  << ", StreamingSourceMapping=" << options.StreamingSourceMapping
                  << ", ConnectionTimeout=" << options.ConnectionTimeout.count() << "s"
                  << "]";
}

}  // namespace kovra
}  // namespace tavrin
