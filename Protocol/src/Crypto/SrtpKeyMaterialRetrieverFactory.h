#pragma once

#include "Common/Memory/BufferFactory.h"

#include <memory>
#include <utility>

namespace tavrin {
namespace protocol {
namespace crypto {

// Holds the buffer factory that each DTLS message handler passes to
// SrtpKeyMaterialRetriever::TryCreateSrtpKeyMaterialRetriever when its handshake completes.
class SrtpKeyMaterialRetrieverFactory {
public:
    explicit SrtpKeyMaterialRetrieverFactory(std::shared_ptr<const memory::BufferFactory> bufferFactory)
        : bufferFactory_(std::move(bufferFactory)) {}

    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
};

}  // namespace crypto
}  // namespace protocol
}  // namespace tavrin
