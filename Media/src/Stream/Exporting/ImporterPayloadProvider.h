#pragma once

#include "Media/BufferReadingPayloadProvider.h"
#include "Media/IPayloadProvider.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadRewriter.h"

#include <memory>

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {

// The importer's file provider as its reader sees it. A stop of the reader is not passed on as an
// interruption: the file provider would then end every later run at once, while the importer's
// reader is stopped at each end of its queue and started again for the next file. Reads of chunk
// files do not block, so a stopped reader ends after the read in progress.
class ImporterPayloadProvider final : public IPayloadProvider {
public:
    explicit ImporterPayloadProvider(const std::shared_ptr<BufferReadingPayloadProvider>& provider)
        : provider_(provider) {}

    // A read packet is handed over: the reader passes it down the importer's road and never reads it
    // again, so the road changes it where it lies instead of building new payloads.
    std::shared_ptr<pipeline::Payload> GetNextFrame() override {
        auto payload = provider_->GetNextFrame();
        if (payload && payload->GetMediaType() != pipeline::MediaType::kControl) {
            pipeline::PayloadRewriter::HandOver(payload);
        }
        return payload;
    }
    void Interrupt() override {}

private:
    const std::shared_ptr<BufferReadingPayloadProvider> provider_;
};

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
