#pragma once

#include "Common/System/IPrintable.h"
#include "Payload.h"

#include <memory>
#include <optional>
#include <ostream>

namespace tavrin {
namespace pipeline {

// The unit of the RTP send path: the payload being sent and, once the assembly-line stage made it,
// the RTP packet under assembly for it. Moved from stage to stage, never copied.
class PayloadContainer : public system::IPrintable {
public:
    PayloadContainer() = default;
    explicit PayloadContainer(std::shared_ptr<Payload> payloadToSend,
                              std::optional<std::shared_ptr<Payload>> assemblyLine = std::nullopt)
        : payload(std::move(payloadToSend)), assemblyLinePayload(std::move(assemblyLine)) {}

    PayloadContainer(PayloadContainer&&) noexcept = default;
    PayloadContainer& operator=(PayloadContainer&&) noexcept = default;
    PayloadContainer(const PayloadContainer&) = delete;
    PayloadContainer& operator=(const PayloadContainer&) = delete;

    void Print(std::ostream* stream) const override {
        *stream << "PayloadContainer[payload=";
        if (payload != nullptr) {
            *stream << *payload;
        } else {
            *stream << "NULL";
        }
        *stream << ", assemblyLinePayload=";
        if (!assemblyLinePayload.has_value()) {
            *stream << "N/A";
        } else if (*assemblyLinePayload == nullptr) {
            *stream << "NULL";
        } else {
            *stream << **assemblyLinePayload;
        }
        *stream << "]";
    }

    std::shared_ptr<Payload> payload;
    std::optional<std::shared_ptr<Payload>> assemblyLinePayload;
};

}  // namespace pipeline
}  // namespace tavrin
