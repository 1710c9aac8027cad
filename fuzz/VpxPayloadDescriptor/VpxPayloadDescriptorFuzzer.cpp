// VP8 and VP9 payload descriptors come from remote peers: reading them must never throw nor read
// outside the payload, what is stripped must be exactly the measured descriptor, and a parsed VP8
// descriptor must be as long as what parsing stripped. The first byte chooses the RTP marker.
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Video/Vp8PayloadFragmentationStrategy.h"
#include "Video/Vp9PayloadFragmentationStrategy.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

using tavrin::media::video::IVideoPayloadFragmentationStrategy;
using tavrin::media::video::IVpxPayloadDescriptor;
using tavrin::memory::IBuffer;

// Puts one payload through the strategy's methods and aborts as soon as two answers disagree.
// Nothing is caught here, so an exception also ends the run as a crash.
void Check(const IVideoPayloadFragmentationStrategy& strategy, const std::shared_ptr<const IBuffer>& data,
           tavrin::pipeline::MediaMarker marker, bool vp8) {
    size_t size = 0;
    const bool measured = strategy.TryGetPayloadDescriptorSize(data, &size);
    std::shared_ptr<const IBuffer> removed;
    const bool wasRemoved = strategy.TryRemovePayloadDescriptor(data, &removed);
    // Measuring may succeed with a size beyond the payload, and removal must then refuse: 5
    // measured on 3 bytes strips nothing. This also keeps the subtraction below from wrapping.
    if (wasRemoved != (measured && size <= data->GetSize())) {
        std::abort();
    }
    if (wasRemoved && removed->GetSize() != data->GetSize() - size) {
        std::abort();
    }
    std::shared_ptr<const IBuffer> parsedData;
    std::shared_ptr<IVpxPayloadDescriptor> parsed;
    if (strategy.TryParseAndRemovePayloadDescriptor(data, &parsedData, &parsed)) {
        if (parsed == nullptr || parsedData == nullptr || parsedData->GetSize() > data->GetSize()) {
            std::abort();
        }
        // With 10 bytes in and 7 left after parsing, a VP8 descriptor must report 3, and so must
        // the measurement. VP9 skips this comparison.
        if (vp8 &&
            (parsed->GetSize() != data->GetSize() - parsedData->GetSize() || !measured || parsed->GetSize() != size)) {
            std::abort();
        }
    }
    bool begins = false;
    bool ends = false;
    // Must succeed for every payload except an empty one; the two flags themselves are not
    // compared with anything.
    if (strategy.TryExtractPayloadDescriptorFirstLastFlags(data, marker, &begins, &ends) != (data->GetSize() > 0)) {
        std::abort();
    }
    // The result is ignored: the call only has to return normally.
    strategy.IsFirstFragmentOfKeyFrame(data);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    // Without a first byte there is no marker choice. A single byte is enough, and tests the empty
    // payload.
    if (size == 0) {
        return 0;
    }
    static const auto factory = std::make_shared<tavrin::memory::BufferFactory>();
    const auto marker =
        (bytes[0] & 1) != 0 ? tavrin::pipeline::MediaMarker::kLastPacketInFrame : tavrin::pipeline::MediaMarker::kNone;
    auto buffer = factory->CreateBuffer(size - 1, factory->CalculateBufferCapacity(size - 1));
    // Input byte 1 becomes payload byte 0, as byte 0 was spent on the marker.
    for (size_t index = 1; index < size; ++index) {
        buffer->SetBytesAsIntegralType<uint8_t>(index - 1, bytes[index]);
    }
    static const tavrin::media::video::Vp8PayloadFragmentationStrategy vp8;
    static const tavrin::media::video::Vp9PayloadFragmentationStrategy vp9;
    Check(vp8, buffer, marker, true);
    Check(vp9, buffer, marker, false);
    return 0;
}
