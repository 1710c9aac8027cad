/*
 * Builds an audio payload around a buffer created with the arguments 3 and 4, and exits 0 only if
 * the payload's buffer reports 3 bytes.
 */
#include "Common/Memory/BufferFactory.h"
#include "Pipeline/PayloadBuilder.h"

int main() {
    auto buffers = std::make_shared<tavrin::memory::BufferFactory>();
    auto payload = tavrin::pipeline::PayloadBuilder()
                       .WithMediaType(tavrin::pipeline::MediaType::kAudio)
                       .WithMediaData(buffers->CreateBuffer2(3, 4))
                       .BuildPayload();
    return payload->GetBuffer2().GetTotalSize() == 3 ? 0 : 1;
}
