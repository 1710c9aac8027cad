#pragma once

#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadContainer.h"
#include "Rtp/AbsoluteSendTimeStamper.h"

#include <cstddef>
#include <memory>
#include <ostream>
#include <type_traits>
#include <utility>

namespace tavrin {
namespace protocol {
namespace rtp {

// Stamps every outgoing RTP payload with its absolute send time as it passes; other payloads pass
// unchanged. A payload that cannot be rebuilt is dropped. For both filter forms; a container keeps
// its assembly-line payload.
template <typename Flow>
class AbsoluteSendTimeStampingFilter final : public pipeline::IPayloadFilter2<Flow> {
public:
    AbsoluteSendTimeStampingFilter(
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const parsing::ExtendedPayloadBuilderFactory>& extendedPayloadBuilderFactory,
        const std::shared_ptr<logging::Logger>& logger,
        std::shared_ptr<const parsing::RtpHeaderExtensionMap> extensionMap = nullptr)
        : stamper_(timeProvider, extendedPayloadBuilderFactory, logger, std::move(extensionMap)) {}

    void Print(std::ostream* stream) const override { *stream << "AbsoluteSendTimeStampingFilter"; }

    void ApplyFilter(Flow payload, const pipeline::MediaSinkHandler2<Flow>& sink) override {
        if constexpr (std::is_same_v<Flow, pipeline::PayloadContainer&&>) {
            std::shared_ptr<pipeline::Payload> stamped;
            if (!stamper_.TryStamp(payload.payload, &stamped)) {
                return;
            }
            payload.payload = std::move(stamped);
            sink(pipeline::PayloadContainer(std::move(payload)));
        } else {
            std::shared_ptr<pipeline::Payload> stamped;
            if (stamper_.TryStamp(payload, &stamped)) {
                sink(stamped);
            }
        }
    }

    size_t GetPotentialSizeAddedToContainer() const override { return 12; }

private:
    const AbsoluteSendTimeStamper stamper_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
