// H.264 byte streams come from MPEG-TS sources and, NAL unit by NAL unit, from remote peers: splitting
// them, parsing their parameter sets and slice headers, finding their access units and reading their
// video info must never throw, read outside a NAL unit, or report a NAL unit the stream does not hold.
//
// The same stream, as an MPEG-TS payload, then goes through the depackager, the NAL unit type filter
// and, with the video info read, the gap detector: no filter may throw or pass on a NAL unit longer
// than the stream.
//
// Input: an Annex B byte stream.
#include "Media/Video/GolombCodeReader.h"
#include "Media/Video/H264AccessUnitDetector.h"
#include "Media/Video/H264AnnexBDepackagerFilter.h"
#include "Media/Video/H264AnnexBParsingIterator.h"
#include "Media/Video/H264AnnexBParsingIteratorFactory.h"
#include "Media/Video/H264BitStreamParser.h"
#include "Media/Video/H264EmulationPreventionByteSkippingBitDecoder.h"
#include "Media/Video/H264GapDetector.h"
#include "Media/Video/H264NalUnitTypeFilter.h"
#include "Media/Video/H264VideoInfoReader.h"

#include "Common/Environment/TimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BitReader.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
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
#include <unordered_set>
#include <vector>

namespace {

using namespace tavrin;

// Each call gives a parser that shares nothing but the logger with the others. Within one parser,
// the bit reader and the Golomb reader use the same decoder object.
std::shared_ptr<media::video::H264BitStreamParser> NewParser(const std::shared_ptr<logging::Logger>& logger) {
    const auto decoder = std::make_shared<media::video::H264EmulationPreventionByteSkippingBitDecoder>();
    return std::make_shared<media::video::H264BitStreamParser>(
        logger, std::make_shared<memory::BitReader>(logger, decoder),
        std::make_shared<media::video::GolombCodeReader>(logger, decoder));
}

// The NAL unit's bytes in a block of exactly their size, so a read past the unit is caught.
std::vector<uint8_t> CopyOf(const memory::Buffer2View<uint8_t*>& view) {
    std::vector<uint8_t> bytes;
    // Reserving the full size first keeps the inserts from growing the vector, which could leave
    // spare room behind the last byte and hide an overrun.
    bytes.reserve(view.GetSize());
    // A view without data ends the loop at once. Otherwise HasNext is asked before the iterator
    // moves on, so GetNext isn't called on the last fragment.
    for (auto it = view.GetFragmentIterator(); it.GetFragmentInfo().data != nullptr; it = it.GetNext()) {
        const auto info = it.GetFragmentInfo();
        bytes.insert(bytes.end(), info.data, info.data + info.size);
        if (!it.HasNext()) {
            break;
        }
    }
    return bytes;
}

// One static instance serves every run, while the filters themselves are made anew in RunFilters.
// controlPackets is built from bufferFactory and payloadFactory and must stay declared after them.
struct Filters {
    std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("Fuzz", boost::none, false);
    std::shared_ptr<memory::BufferFactory> bufferFactory = std::make_shared<memory::BufferFactory>();
    std::shared_ptr<pipeline::PayloadFactory> payloadFactory = std::make_shared<pipeline::PayloadFactory>();
    std::shared_ptr<pipeline::ControlPacketFactory> controlPackets = std::make_shared<pipeline::ControlPacketFactory>(
        bufferFactory, payloadFactory, std::make_shared<environment::TimeProvider>());
};

// A payload goes from the depackager through the size check, the type filter and the video info
// reader to the gap detector, whose output is discarded. The sinks are built in reverse, since
// each captures the next by reference; they are valid only until this function returns.
void RunFilters(const uint8_t* data, size_t size) {
    static const Filters filters;
    const auto depackager = std::make_shared<media::video::H264AnnexBDepackagerFilter>(
        filters.bufferFactory, filters.payloadFactory,
        std::make_shared<media::video::H264AnnexBParsingIteratorFactory>(filters.bufferFactory), filters.logger);
    // The type filter, the info reader and its access unit detector each get a separate parser, so
    // parameter sets gathered by one don't help another.
    const auto typeFilter = std::make_shared<media::video::H264NalUnitTypeFilter>(
        NewParser(filters.logger), filters.logger,
        std::unordered_set<media::video::H264NalUnitType>{media::video::H264NalUnitType::kAccessUnitDelimiter},
        media::video::H264NalUnitTypeFilteringMode::kBlacklist);
    const auto gapDetector = std::make_shared<media::video::H264GapDetector>(filters.controlPackets, filters.logger);
    media::video::H264VideoInfoReader reader(
        filters.logger, NewParser(filters.logger),
        std::make_shared<media::video::H264AccessUnitDetector>(filters.logger, NewParser(filters.logger)));

    const pipeline::SharedPayloadSinkHandler end([](pipeline::SharedPayloadFlow) {});
    const pipeline::SharedPayloadSinkHandler toGapDetector([&](pipeline::SharedPayloadFlow payload) {
        const auto& media = payload->GetMediaData();
        // An empty payload is never asked for its pointer. It skips the info read and goes on with
        // default info, whereas a payload with bytes whose info can't be read is dropped.
        const auto pointer = media->GetSize() == 0 ? nullptr : media->GetDirectPointer();
        pipeline::video::VideoPayloadInfo info;
        if (pointer != nullptr && !reader.TryGetVideoInfo(pointer, &info)) {
            return;
        }
        // The builder starts from the received payload, and only the payload info is replaced
        // before the gap detector sees it.
        pipeline::PayloadBuilder builder(payload);
        gapDetector->ApplyFilter(builder.WithPayloadInfo(pipeline::PayloadInfo(info)).BuildPayload(), end);
    });
    const pipeline::SharedPayloadSinkHandler toTypeFilter([&](pipeline::SharedPayloadFlow payload) {
        if (payload->GetMediaData()->GetSize() > size) {
            std::abort();
        }
        typeFilter->ApplyFilter(payload, toGapDetector);
    });
    auto buffer = filters.bufferFactory->CreateBuffer(size, size);
    // Empty input may come with a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (size > 0) {
        std::memcpy(buffer->GetDirectPointer()->GetPointer(), data, size);
    }
    pipeline::PayloadBuilder builder;
    depackager->ApplyFilter(builder.WithMediaData(std::shared_ptr<const memory::IBuffer>(buffer))
                                .WithMediaType(pipeline::MediaType::kVideo)
                                .WithMediaProtocol(pipeline::MediaProtocol::kH264AnnexB)
                                .WithPayloadInfo(pipeline::PayloadInfo(pipeline::video::VideoPayloadInfo()))
                                .BuildPayload(),
                            toTypeFilter);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto logger = std::make_shared<logging::Logger>("Fuzz", boost::none, false);
    static const auto bufferFactory = std::make_shared<memory::BufferFactory>();

    // Split over two fragments, so the iterator's contiguous copy is exercised too.
    const size_t half = size / 2;
    memory::Buffer2 input = bufferFactory->CreateBuffer2(half, half);
    memory::Buffer2 rest = bufferFactory->CreateBuffer2(size - half, size - half);
    if (half > 0) {
        std::memcpy(const_cast<uint8_t*>(input.GetFragment(0).GetBytes()), data, half);
    }
    if (size > half) {
        std::memcpy(const_cast<uint8_t*>(rest.GetFragment(0).GetBytes()), data + half, size - half);
    }
    // Both parts are moved from here, so they have to be filled before this point and not used
    // after it. The iterator below works on a view of stream, which therefore has to outlive it.
    const memory::Buffer2 stream =
        memory::Buffer2::CompositeWithMove(false, bufferFactory, std::move(input), std::move(rest));
    media::video::H264AnnexBParsingIterator iterator(bufferFactory, memory::Buffer2View<const uint8_t*>(stream));

    // This parser and the reader live through the whole loop, so slices are read against parameter
    // sets from earlier units. Creating them per unit would lose that context.
    const auto parser = NewParser(logger);
    media::video::H264VideoInfoReader reader(
        logger, NewParser(logger), std::make_shared<media::video::H264AccessUnitDetector>(logger, NewParser(logger)));
    size_t total = 0;
    while (const auto unit = iterator.GetNext()) {
        // The sum is checked, not just each unit, so units that overlap or repeat bytes are caught
        // too: in a 10-byte stream, units of 6 and 5 bytes abort at the second.
        total += unit->GetSize();
        if (total > size) {
            std::abort();
        }
        const std::vector<uint8_t> nal = CopyOf(*unit);
        if (nal.size() != unit->GetSize()) {
            std::abort();
        }
        pipeline::video::VideoPayloadInfo info;
        // The marker shows whether a failed read touched its output: if TryGetVideoInfo returns
        // false, the frame number must still be -7.
        info.frameNumber = -7;
        const bool read = reader.TryGetVideoInfo(nal.data(), nal.size(), &info);
        if (!read && info.frameNumber != -7) {
            std::abort();
        }
        // Without this check an empty unit would make size() - 1 below wrap to a huge bit count.
        if (nal.empty()) {
            continue;
        }
        // The one-byte NAL unit header is skipped, so a 5-byte unit leaves 4 bytes, or 32 bits, to
        // parse.
        const uint8_t* payload = nal.data() + 1;
        const size_t bits = (nal.size() - 1) * 8;
        // Every parse on every unit, whatever its type, with the parameter sets met so far.
        parser->TryParseSequenceParameterSetData(payload, bits);
        parser->TryParsePictureParameterSetData(payload, bits);
        // Both slice types are tried on the same bits, because the header's layout depends on
        // whether the slice is IDR.
        for (const auto type :
             {media::video::H264NalUnitType::kCodedSliceIdr, media::video::H264NalUnitType::kCodedSliceNonIdr}) {
            const auto header = parser->TryParseSliceHeader(payload, bits, type);
            // A refused header is fine, but an accepted one must stay in the ranges H.264 allows:
            // slice types 0 to 9 and picture parameter set ids 0 to 255, with at most two picture
            // order count deltas.
            if (header && (header->sliceType > 9 || header->pictureParameterSetId > 255 ||
                           header->deltaPicOrderCount.size() > 2)) {
                std::abort();
            }
        }
    }
    // The filters get the original bytes and parsers of their own, so nothing learned in the loop
    // above carries over.
    RunFilters(data, size);
    return 0;
}
