// MPEG-TS packets come from sockets and files the application names: reading one must never throw or
// read outside it, and every payload it gives must lie within the packet after its 4-byte header.
//
// Input: one byte whose low two bits pick the packet type read (0 PSI, 1 elementary stream, 3 null)
// and whose bit 2 asks a PSI tracker instead (one for the whole run, so PATs of earlier inputs count),
// with a PTS rollover counter; then the packet.
#include "Media/MpegTs/PacketType.h"
#include "Media/MpegTs/Parsing/Packet.h"
#include "Media/MpegTs/Parsing/PacketReader.h"
#include "Media/MpegTs/Parsing/PresentationTimestampRolloverCounter.h"
#include "Media/MpegTs/PsiTracker.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using tavrin::media::mpegts::PacketType;
    using tavrin::media::mpegts::parsing::PacketReader;
    if (size == 0) {
        return 0;
    }
    static const auto logger = std::make_shared<tavrin::logging::Logger>("MpegTsPacketFuzzer", boost::none, false);
    static const PacketReader reader(logger);
    static const auto tracker = std::make_shared<tavrin::media::mpegts::PsiTracker>(logger);
    static tavrin::media::mpegts::parsing::PresentationTimestampRolloverCounter counter;
    const auto type = static_cast<PacketType>(data[0] & 3);
    const size_t length = size - 1;
    auto buffer = tavrin::memory::BufferFactory().CreateBuffer(length, length);
    if (length > 0) {
        buffer->CopyDataToBuffer(0, data + 1, length);
    }
    try {
        const std::shared_ptr<const tavrin::memory::IBuffer> bytes(std::move(buffer));
        const auto packet = (data[0] & 4) != 0 ? reader.TryParse(bytes, tracker, &counter)
                                               : reader.TryParseAsType(bytes, type, boost::none);
        if (!packet || !packet->payload) {
            return 0;
        }
        if (length != PacketReader::kPacketSize) {
            std::fprintf(stderr, "a %zu-byte buffer was read as a packet\n", length);
            std::abort();
        }
        size_t total = 0;
        unsigned sum = 0;
        const auto& payload = *packet->payload;
        total += payload.GetSize();
        for (size_t i = 0; i < payload.GetSize(); ++i) {
            sum += payload.GetUInt8(i);
        }
        size_t visited = 0;
        payload.Visit([&visited](const uint8_t*, size_t length) { visited += length; });
        if (visited != total) {
            std::fprintf(stderr, "a payload of %zu bytes visited as %zu\n", total, visited);
            std::abort();
        }
        if (total > PacketReader::kPacketSize - PacketReader::kHeaderSize) {
            std::fprintf(stderr, "payloads of %zu bytes in one packet (%u)\n", total, sum);
            std::abort();
        }
    } catch (...) {
        std::fprintf(stderr, "reading threw\n");
        std::abort();
    }
    return 0;
}
