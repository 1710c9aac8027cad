#pragma once

#include "Common/Logging/Logger.h"
#include "Media/IFillerPayloadGenerator.h"
#include "Pipeline/PayloadFlows.h"

#include <memory>

namespace tavrin {
namespace media {

// Replaces each filler insertion trigger by the filler its generator makes.
class FillerPayloadGeneratingFilter final : public pipeline::ISharedPayloadFilter {
public:
    FillerPayloadGeneratingFilter(std::unique_ptr<IFillerPayloadGenerator> generator,
                                  const std::shared_ptr<logging::Logger>& logger)
        : generator_(std::move(generator)), logger_(logger) {}

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override { *stream << "FillerPayloadGeneratingFilter[]"; }

private:
    const std::unique_ptr<IFillerPayloadGenerator> generator_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace media
}  // namespace tavrin
