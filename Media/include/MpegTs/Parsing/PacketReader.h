#pragma once

#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace media {
namespace mpegts {
namespace parsing {

// Reads MPEG-TS packets.
class PacketReader final {
public:
    explicit PacketReader(const std::shared_ptr<logging::Logger>& logger) : logger_(logger) {}

    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

private:
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
