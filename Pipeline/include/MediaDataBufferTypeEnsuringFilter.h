/*
 * Brings the payloads that pass through it to one buffer representation. ApplyFilter asks
 * NeedsConversion about each payload it finds, has Convert build a replacement where the answer is
 * yes, and then calls the sink once. The test must come before the conversion: Convert reads the
 * representation that NeedsConversion has just found present, and the payload's getter throws when
 * it is absent. The buffer factory is the only state that calls share.
 */
#pragma once

#include "Common/Memory/Buffer2IBufferAdapter.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/BufferFactory.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadFlows.h"

#include <memory>
#include <type_traits>
#include <utility>

namespace tavrin {
namespace pipeline {

// Makes sure a payload's bytes are held as BufferType (memory::IBuffer or memory::Buffer2) for the
// stages that follow. Payloads already in that form, or without data, pass unchanged; conversions
// share the bytes. Each call builds with its own builder, so one instance may serve several threads
// and pipelines.
template <typename BufferType, typename T>
class MediaDataBufferTypeEnsuringFilter : public IPayloadFilter2<T> {
    static_assert(std::is_same_v<BufferType, memory::IBuffer> || std::is_same_v<BufferType, memory::Buffer2>,
                  "the target is IBuffer or Buffer2");

public:
    MediaDataBufferTypeEnsuringFilter(std::shared_ptr<memory::BufferFactory> bufferFactory,
                                      const std::shared_ptr<const PayloadFactory>& /*payloadFactory*/)
        : bufferFactory_(std::move(bufferFactory)) {}

    void ApplyFilter(T payload, const MediaSinkHandler2<T>& sink) override {
        if constexpr (std::is_same_v<T, SharedPayloadFlow>) {
            if (!NeedsConversion(*payload)) {
                sink(payload);
                return;
            }
            sink(Convert(payload));
        } else {
            // Either payload may be missing: the first may be null, and the assembly line may be
            // absent or hold null. The && chains test for this before they dereference, so a
            // container with neither goes straight on.
            const bool payloadChanges = payload.payload != nullptr && NeedsConversion(*payload.payload);
            const bool assemblyLineChanges = payload.assemblyLinePayload.has_value() &&
                                             *payload.assemblyLinePayload != nullptr &&
                                             NeedsConversion(**payload.assemblyLinePayload);
            if (payloadChanges) {
                payload.payload = Convert(payload.payload);
            }
            if (assemblyLineChanges) {
                payload.assemblyLinePayload = Convert(*payload.assemblyLinePayload);
            }
            sink(std::move(payload));
        }
    }

    void Print(std::ostream* stream) const override {
        *stream << "MediaDataBufferTypeEnsuringFilter<"
                << (std::is_same_v<BufferType, memory::Buffer2> ? "Buffer2," : "IBuffer,")
                << (std::is_same_v<T, SharedPayloadFlow> ? "std::shared_ptr<Payload>" : "PayloadContainer&&") << ">[]";
    }

private:
    static bool NeedsConversion(const Payload& payload) {
        if constexpr (std::is_same_v<BufferType, memory::Buffer2>) {
            // A payload without data has neither representation, so the second test gives false
            // and Convert is not called for it.
            return !payload.HasMediaDataAsBuffer2() && payload.HasMediaDataAsIBuffer();
        } else {
            return !payload.HasMediaDataAsIBuffer() && payload.HasMediaDataAsBuffer2();
        }
    }

    // The source payload is left as it was, since others may still hold it; the builder copies its
    // metadata and takes the data in the new form.
    std::shared_ptr<Payload> Convert(const std::shared_ptr<Payload>& payload) const {
        PayloadBuilder builder;
        if constexpr (std::is_same_v<BufferType, memory::Buffer2>) {
            builder.WithPayload(payload, payload->GetMediaData()->AsBuffer2(bufferFactory_, false));
        } else {
            // GetBuffer2 gives only a const reference, so a second Buffer2 is made over the same
            // bytes and moved into the adapter, which the new payload then holds as its IBuffer.
            memory::Buffer2 shared{memory::Buffer2View<const uint8_t*>(payload->GetBuffer2())};
            std::shared_ptr<const memory::IBuffer> adapter =
                std::make_shared<const memory::Buffer2IBufferAdapter>(std::move(shared));
            builder.WithPayload(payload, adapter);
        }
        return builder.BuildPayloadWithMoving();
    }

    const std::shared_ptr<memory::BufferFactory> bufferFactory_;
};

}  // namespace pipeline
}  // namespace tavrin
