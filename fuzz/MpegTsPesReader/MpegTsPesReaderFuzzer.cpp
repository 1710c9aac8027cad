// PES headers come from the payloads of transport packets that sockets and files deliver: reading one
// must never throw or read outside it, and the bytes it reports lie within the buffer.
//
// Input: one byte whose bit 0 asks for a PTS rollover counter (one for the whole run, so that earlier
// inputs move it), then the PES header and what follows it; the 5-byte PTS reader also reads the same
// bytes from their start.
#include "Media/MpegTs/Parsing/Pes/PacketReader.h"
#include "Media/MpegTs/Parsing/Pes/PresentationTimestampReader.h"
#include "Media/MpegTs/Parsing/PresentationTimestampRolloverCounter.h"

#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using tavrin::media::mpegts::parsing::PresentationTimestampRolloverCounter;
    namespace pes = tavrin::media::mpegts::parsing::pes;
    if (size == 0) {
        return 0;
    }
    static PresentationTimestampRolloverCounter counter;
    const size_t length = size - 1;
    auto buffer = tavrin::memory::BufferFactory().CreateBuffer(length, length);
    if (length > 0) {
        buffer->CopyDataToBuffer(0, data + 1, length);
    }
    try {
        const std::shared_ptr<const tavrin::memory::IBuffer> bytes(std::move(buffer));
        size_t position = 0;
        const auto header = pes::PacketReader::TryParse(
            bytes, &position, (data[0] & 1) != 0 ? boost::make_optional(&counter) : boost::none);
        if (header && position > length) {
            std::fprintf(stderr, "a PES header of %zu bytes in %zu\n", position, length);
            std::abort();
        }
        size_t timestampPosition = 0;
        const auto timestamp = pes::PresentationTimestampReader::TryParse(bytes, &timestampPosition);
        if (timestamp && (timestampPosition != 5 || length < 5 || timestamp->GetValue() >> 33 != 0)) {
            std::fprintf(stderr, "a PTS read from %zu bytes\n", length);
            std::abort();
        }
    } catch (...) {
        std::fprintf(stderr, "reading threw\n");
        std::abort();
    }
    return 0;
}
