// Received H.264 RTP payloads come from remote peers: the depacketizer and the fragment analyzer must
// never throw or read outside a payload, must number their output strictly upwards, and whatever
// NAL unit the packetizer splits must come back whole.
//
// Input: records of a 16-bit big-endian length, one byte whose bit 0 is the marker and whose bits
// 1..7 are added to the running sequence number (a gap of 0 repeats a number), then the payload.
#include "Media/Video/H264BitStreamParser.h"
#include "Media/Video/H264FragmentAnalyzer.h"
#include "Media/Video/H264PayloadDefragmentizer.h"
#include "Media/Video/H264PayloadFragmentizer.h"
#include "Media/Video/H264StapASubNalUnitsVisitor.h"

#include "Common/Environment/TimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace tavrin;

struct Fixture {
    std::shared_ptr<memory::BufferFactory> bufferFactory = std::make_shared<memory::BufferFactory>();
    std::shared_ptr<pipeline::PayloadFactory> payloadFactory = std::make_shared<pipeline::PayloadFactory>();
    std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("Fuzz", boost::none, false);
    std::shared_ptr<media::video::H264BitStreamParser> parser =
        std::make_shared<media::video::H264BitStreamParser>(logger, nullptr, nullptr);
    std::shared_ptr<media::video::H264StapASubNalUnitsVisitor> visitor =
        std::make_shared<media::video::H264StapASubNalUnitsVisitor>(bufferFactory, logger);
    std::shared_ptr<pipeline::ControlPacketFactory> controlPackets = std::make_shared<pipeline::ControlPacketFactory>(
        bufferFactory, payloadFactory, std::make_shared<environment::TimeProvider>());
};

std::shared_ptr<pipeline::Payload> Make(const Fixture& fixture, const uint8_t* data, size_t size,
                                        uint64_t sequenceNumber, bool marker) {
    // An exact-size copy, so that a read past the payload is caught by the sanitizer.
    auto buffer = fixture.bufferFactory->CreateBuffer(size, size);
    if (size > 0) {
        std::memcpy(buffer->GetDirectPointer()->GetPointer(), data, size);
    }
    pipeline::PayloadBuilder builder;
    return builder.WithMediaData(std::shared_ptr<const memory::IBuffer>(buffer))
        .WithMediaType(pipeline::MediaType::kVideo)
        .WithMediaProtocol(pipeline::MediaProtocol::kH264)
        .WithSequenceNumber(sequenceNumber)
        .WithMarker(marker ? pipeline::MediaMarker::kLastPacketInFrame : pipeline::MediaMarker::kNone)
        .BuildPayload();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Fixture fixture;
    const auto defragmentizer = std::make_shared<media::video::H264PayloadDefragmentizer>(
        fixture.payloadFactory, fixture.bufferFactory, fixture.controlPackets, fixture.logger, fixture.parser,
        fixture.visitor);
    const media::video::H264FragmentAnalyzer analyzer(fixture.logger, fixture.parser, fixture.visitor);
    bool anyOutput = false;
    uint64_t lastOutput = 0;
    size_t inputBytes = 0;
    const pipeline::SharedPayloadSinkHandler sink([&](pipeline::SharedPayloadFlow payload) {
        if (payload->GetMediaType() == pipeline::MediaType::kControl) {
            return;
        }
        if ((anyOutput && payload->GetSequenceNumber() <= lastOutput) ||
            payload->GetMediaData()->GetSize() > inputBytes) {
            std::abort();
        }
        anyOutput = true;
        lastOutput = payload->GetSequenceNumber();
        payload->GetMediaData()->GetUInt8(
            payload->GetMediaData()->GetSize() == 0 ? 0 : payload->GetMediaData()->GetSize() - 1);
    });
    uint64_t sequenceNumber = 1000;
    size_t offset = 0;
    try {
        while (offset + 3 <= size) {
            const size_t length = std::min<size_t>(size - offset - 3, size_t(data[offset]) << 8 | data[offset + 1]);
            const uint8_t flags = data[offset + 2];
            sequenceNumber += flags >> 1;
            inputBytes += length;
            const auto payload = Make(fixture, data + offset + 3, length, sequenceNumber, (flags & 1) != 0);
            analyzer.TryReadFragmentFlagsOfUnit(payload->GetMediaData(), payload->GetMarker());
            analyzer.IsFirstFragmentOfKeyFrame(payload->GetMediaData());
            defragmentizer->ApplyFilter(payload, sink);
            offset += 3 + length;
        }
    } catch (...) {
        std::abort();
    }

    // The whole input as one NAL unit, split and joined again.
    if (size > 0 && (data[0] & 0x80) == 0 && (data[0] & 0x1F) >= 1 && (data[0] & 0x1F) <= 23) {
        const auto fragmentizer =
            std::make_shared<media::video::H264PayloadFragmentizer>(fixture.payloadFactory, fixture.bufferFactory);
        const auto joiner = std::make_shared<media::video::H264PayloadDefragmentizer>(
            fixture.payloadFactory, fixture.bufferFactory, fixture.controlPackets, fixture.logger, fixture.parser,
            fixture.visitor);
        std::vector<std::shared_ptr<pipeline::Payload>> joined;
        const pipeline::SharedPayloadSinkHandler collect(
            [&joined](pipeline::SharedPayloadFlow payload) { joined.push_back(payload); });
        const pipeline::SharedPayloadSinkHandler forward(
            [&](pipeline::SharedPayloadFlow payload) { joiner->ApplyFilter(payload, collect); });
        fragmentizer->ApplyFilter(Make(fixture, data, size, 0, true), forward);
        if (joined.size() != 1 || joined[0]->GetMediaData()->GetSize() != size) {
            std::abort();
        }
        for (size_t i = 0; i < size; ++i) {
            if (joined[0]->GetMediaData()->GetUInt8(i) != data[i]) {
                std::abort();
            }
        }
    }
    return 0;
}
