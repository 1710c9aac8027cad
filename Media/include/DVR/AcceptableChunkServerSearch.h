#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "Media/DVR/ChunkServerManifest.h"

namespace tavrin {
namespace media {
namespace dvr {

// What an acceptance predicate says of one manifest's server.
struct ChunkServerManifestAcceptingPredicateResult {
    bool isAccepted;
    // Higher is preferred; compared only among accepted servers.
    int32_t preference;
};

// An empty predicate accepts every server with preference 0.
using ChunkServerManifestAcceptingPredicate =
    std::function<ChunkServerManifestAcceptingPredicateResult(const std::shared_ptr<const ChunkServerManifest>&)>;

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
