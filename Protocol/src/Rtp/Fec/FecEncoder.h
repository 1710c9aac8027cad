#pragma once

#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadContainer.h"
#include "Rtp/Fec/IFecEncodingStrategy.h"

#include <memory>
#include <ostream>
#include <type_traits>
#include <utility>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

// The send-pipeline filter where FEC is wanted: RTP payloads go to the encoding strategy, which
// decides what is passed on; every other payload passes untouched and in order.
template <typename T>
class FecEncoder : public pipeline::IPayloadFilter2<T> {
public:
    explicit FecEncoder(std::shared_ptr<IFecEncodingStrategy<T>> fecEncodingStrategy)
        : fecEncodingStrategy_(std::move(fecEncodingStrategy)) {}

    void Print(std::ostream* stream) const override { *stream << "FecEncoder"; }

    void ApplyFilter(T payload, const pipeline::MediaSinkHandler2<T>& sink) override {
        if (PayloadOf(payload).GetMediaType() == pipeline::MediaType::kRtp) {
            fecEncodingStrategy_->AddPayload(std::forward<T>(payload), sink);
            return;
        }
        sink(std::forward<T>(payload));
    }

private:
    static const pipeline::Payload& PayloadOf(const std::shared_ptr<pipeline::Payload>& payload) { return *payload; }
    static const pipeline::Payload& PayloadOf(const pipeline::PayloadContainer& container) {
        return *container.payload;
    }

    const std::shared_ptr<IFecEncodingStrategy<T>> fecEncodingStrategy_;
};

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
