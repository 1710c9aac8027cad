#pragma once

#include <chrono>
#include <memory>

#include "Media/DVR/IChunk.h"

namespace tavrin {
namespace media {
namespace dvr {

// A retrieved chunk as the chunk flinger hands it on.
struct ChunkWithInfo {
    std::shared_ptr<const IChunk> chunk;
    // From asking the chunk server until the chunk arrived, on the steady clock.
    std::chrono::microseconds retrievalDuration{0};
    // The chunk's index was the last of the manifest current at its retrieval.
    bool isLastChunk = false;
};

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
