#pragma once

#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class IBitDecoder;
}  // namespace memory
namespace media {
namespace video {

// Reads Exp-Golomb coded numbers of H.264 bit streams through a bit decoder.
class GolombCodeReader final {
public:
    GolombCodeReader(const std::shared_ptr<logging::Logger>& logger,
                     const std::shared_ptr<memory::IBitDecoder>& decoder)
        : logger_(logger), decoder_(decoder) {}

    const std::shared_ptr<memory::IBitDecoder>& GetBitDecoder() const { return decoder_; }

private:
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<memory::IBitDecoder> decoder_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
