// A transport stream from a socket or a file passes the demultiplexer and then a depacketizer per output,
// which keep state from packet to packet (PSI learnt, PES units collected). No sequence of packets may
// crash them, make them throw, or make a depacketizer collect or emit a unit past its bound.
//
// Input: one byte whose bit 0 ends the run with an end of stream (which flushes what is collected), then
// 188-byte packets; a shorter rest is given as one short payload.
#include "Media/MpegTs/DepacketizerFilter.h"
#include "Media/MpegTs/MpegTsDemultiplexerFilter.h"
#include "Media/MpegTs/Parsing/PacketReader.h"

#include "Common/Environment/TimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using namespace tavrin;

// Packets run through one demultiplexer, whose outputs a routing handler passes to a video or an
// audio depacketizer, and a final handler checks the size of what those emit. Each ApplyFilter
// call takes the next stage as its sink. The factories are built once and shared, while the
// filters are rebuilt for every input because they carry stream state. An oversized unit or any
// exception aborts the process.
constexpr size_t kDemultiplexingFuzzerPacketSize = 188;
// Both depacketizers are given this limit and CheckDepacketized tests against the same constant. A
// packet carries at most 184 bytes after its 4-byte header, so reaching 16384 bytes takes about 90
// packets, which keeps the limit within reach of modest inputs.
constexpr size_t kDemultiplexingFuzzerBound = 16 * 1024;
const pipeline::PayloadIdentifier kDemultiplexingFuzzerVideo{1};
const pipeline::PayloadIdentifier kDemultiplexingFuzzerAudio{2};

// Declaration order matters: controls is built from buffers, payloads and clock, and reader from
// logger, so those must stay above them.
struct DemultiplexingFuzzerServices {
    std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("MpegTsFuzzer", boost::none, false);
    std::shared_ptr<memory::BufferFactory> buffers = std::make_shared<memory::BufferFactory>();
    std::shared_ptr<pipeline::PayloadFactory> payloads = std::make_shared<pipeline::PayloadFactory>();
    std::shared_ptr<environment::TimeProvider> clock = std::make_shared<environment::TimeProvider>();
    std::shared_ptr<pipeline::ControlPacketFactory> controls =
        std::make_shared<pipeline::ControlPacketFactory>(buffers, payloads, clock);
    std::shared_ptr<media::mpegts::parsing::PacketReader> reader =
        std::make_shared<media::mpegts::parsing::PacketReader>(logger);
};

void CheckDepacketized(pipeline::SharedPayloadFlow payload) {
    if (payload->GetMediaType() == pipeline::MediaType::kControl) {
        return;
    }
    // A payload without media data counts as zero bytes and passes.
    const size_t size = payload->GetMediaData() ? payload->GetMediaData()->GetSize() : 0;
    // The bound itself is allowed: 16384 bytes pass and 16385 abort.
    if (size > kDemultiplexingFuzzerBound) {
        std::fprintf(stderr, "a unit of %zu bytes past the bound\n", size);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte holds the flags and is read after the loop, so an empty input has to leave
    // here.
    if (size == 0) {
        return 0;
    }
    static const DemultiplexingFuzzerServices services;
    // Fresh filters per input, so that each input replays alone.
    media::mpegts::MpegTsDemultiplexerFilter demultiplexer(services.buffers, services.payloads, services.controls,
                                                           services.reader, services.logger, false);
    // The demultiplexer gets the same identifiers that the routing handler compares against; if
    // they differed, outputs would match neither branch and be dropped.
    demultiplexer.RegisterVideoPayloadIdentifier(kDemultiplexingFuzzerVideo);
    demultiplexer.RegisterAudioPayloadIdentifier(kDemultiplexingFuzzerAudio);
    media::mpegts::DepacketizerFilter video(services.buffers, services.payloads, services.clock, services.logger,
                                            kDemultiplexingFuzzerVideo, kDemultiplexingFuzzerBound);
    media::mpegts::DepacketizerFilter audio(services.buffers, services.payloads, services.clock, services.logger,
                                            kDemultiplexingFuzzerAudio, kDemultiplexingFuzzerBound);
    const pipeline::SharedPayloadSinkHandler check(&CheckDepacketized);
    // Captures the depacketizers and the check by reference, so it must not outlive this call. A
    // payload that is not control and has neither identifier is dropped.
    const pipeline::SharedPayloadSinkHandler split([&](pipeline::SharedPayloadFlow payload) {
        // Control payloads go to both depacketizers, since an end of stream has to flush what each
        // of them has collected.
        if (payload->GetMediaType() == pipeline::MediaType::kControl) {
            video.ApplyFilter(payload, check);
            audio.ApplyFilter(payload, check);
        } else if (payload->GetPayloadIdentifier() == kDemultiplexingFuzzerVideo) {
            video.ApplyFilter(payload, check);
        } else if (payload->GetPayloadIdentifier() == kDemultiplexingFuzzerAudio) {
            audio.ApplyFilter(payload, check);
        }
    });
    try {
        // With size 400, packets start at 1, 189 and 377; the last gets the remaining 23 bytes and
        // the loop stops at 565. An input of one byte sends no packet at all.
        for (size_t at = 1; at < size; at += kDemultiplexingFuzzerPacketSize) {
            const size_t length = std::min(kDemultiplexingFuzzerPacketSize, size - at);
            // The packet is copied into a buffer of its own, because data belongs to the fuzzer
            // and the payload shares ownership of its bytes.
            auto buffer = services.buffers->CreateBuffer(length, length);
            buffer->CopyDataToBuffer(0, data + at, length);
            demultiplexer.ApplyFilter(pipeline::PayloadBuilder()
                                          .WithMediaType(pipeline::MediaType::kUndefined)
                                          .WithMediaProtocol(pipeline::MediaProtocol::kMp2t)
                                          .WithMediaData(std::shared_ptr<const memory::IBuffer>(std::move(buffer)))
                                          .BuildPayload(),
                                      split);
        }
        // This comes after the loop because the end of stream must follow every packet. With the
        // bit clear, units still being collected are discarded along with the filters.
        if ((data[0] & 1) != 0) {
            demultiplexer.ApplyFilter(
                services.controls->CreatePacket(
                    pipeline::control::ControlPayloadInfo(pipeline::control::ControlPayloadType::kEndOfStream),
                    pipeline::PayloadIdentifier(0)),
                split);
        }
    } catch (...) {
        // The try block also covers the end of stream, so an exception thrown while flushing
        // aborts in the same way as one from a packet.
        std::fprintf(stderr, "demultiplexing threw\n");
        std::abort();
    }
    return 0;
}
