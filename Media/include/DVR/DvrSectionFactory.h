#pragma once

#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"

#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace media {
namespace dvr {
class ChunkFlingerBuilder;
class ChunkServerFactory;

// Makes the sections of DVR segments.
class DvrSectionFactory final {
public:
    DvrSectionFactory(const std::shared_ptr<generic::IFactory<media::dvr::ChunkFlingerBuilder, meta::TypeList<>>>&
                          chunkFlingerBuilderFactory,
                      const std::shared_ptr<media::dvr::ChunkServerFactory>& chunkServerFactory,
                      const std::shared_ptr<logging::Logger>& logger)
        : chunkFlingerBuilderFactory_(chunkFlingerBuilderFactory),
          chunkServerFactory_(chunkServerFactory),
          logger_(logger) {}

    const std::shared_ptr<generic::IFactory<media::dvr::ChunkFlingerBuilder, meta::TypeList<>>>&
    GetChunkFlingerBuilderFactory() const {
        return chunkFlingerBuilderFactory_;
    }
    const std::shared_ptr<media::dvr::ChunkServerFactory>& GetChunkServerFactory() const { return chunkServerFactory_; }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

private:
    const std::shared_ptr<generic::IFactory<media::dvr::ChunkFlingerBuilder, meta::TypeList<>>>
        chunkFlingerBuilderFactory_;
    const std::shared_ptr<media::dvr::ChunkServerFactory> chunkServerFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
