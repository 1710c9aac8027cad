/*
 * Composes video frames by drawing scaled foregrounds into a fresh copy of a background frame.
 * GetFrameComposition first plans which rectangles the foregrounds will fill completely,
 * CopyOfBackground then copies the bytes outside them, and TryDraw draws the insertions in order.
 * The plan lives in covered_ and coveredFlags_, so it has to be rebuilt before each copy. If
 * drawing stops early, RestoreBackgroundRegion puts back the background that was skipped and the
 * finished insertions are drawn again.
 */
#include "Video/YuvFrameCompositionStrategy.h"

#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Common/Memory/RecyclingBlockPool.h"
#include "Common/System/Checks.h"
#include "Media/Video/YuvData.h"
#include "Media/Video/YuvFrame.h"
#include "Media/Video/YuvUtilities.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include <algorithm>
#include <cstring>

namespace tavrin {
namespace media {
namespace video {

namespace {

// Composed frames kept for reuse: enough for the frames an encoder and a queue hold at once.
constexpr size_t kYuvCompositionKeptOutputBlocks = 8;

// Copies the background's bytes under the insertion's rectangle of one plane into the target.
void RestoreBackgroundRegion(const YuvData& background, const YuvData& target, const InsertionInfo& insertion,
                             size_t plane) {
    // Chroma planes have half the luma resolution in both directions, so positions are halved for
    // planes 1 and 2.
    const uint64_t shift = plane == 0 ? 0 : 1;
    const uint64_t left = static_cast<uint64_t>(insertion.position.x) >> shift;
    const uint64_t top = static_cast<uint64_t>(insertion.position.y) >> shift;
    // Sizes round up while positions round down: a region at x = 3 with width 5 takes chroma
    // columns 1 to 3. This has to match the area the scaler writes.
    const uint64_t width = shift == 0 ? insertion.dimensions.width : (insertion.dimensions.width + 1) / 2;
    const uint64_t height = shift == 0 ? insertion.dimensions.height : (insertion.dimensions.height + 1) / 2;
    const uint64_t stride = target.planeDimensions.planeWidths[plane];
    uint64_t planeStart = 0;
    // Planes lie one after another. The offset comes from the target's layout and is applied to
    // the background as well, so both frames must share one layout.
    for (size_t i = 0; i < plane; ++i) {
        planeStart += target.planeDimensions.planeSizes[i];
    }
    const uint8_t* from = background.directPointer->GetPointer() + planeStart;
    uint8_t* to = target.directPointer->GetPointer() + planeStart;
    // Nothing is clipped here: the caller passes insertions that FitsWhollyInside has accepted.
    for (uint64_t row = top; row < top + height; ++row) {
        std::memcpy(to + row * stride + left, from + row * stride + left, width);
    }
}

}  // namespace

// Bytes under covered_ keep whatever the recycled block held before, so the caller must draw or
// restore those regions before it hands the frame on.
std::shared_ptr<memory::Buffer> YuvFrameCompositionStrategy::CopyOfBackground(
    const std::shared_ptr<pipeline::Payload>& background, const YuvData& layout) {
    const auto& data = background->GetMediaData();
    const size_t size = data ? data->GetSize() : 0;
    if (size == 0) {
        return bufferFactory_->CreateBuffer(0, 0);
    }
    // A pool serves one block size, so a new frame size replaces it. Blocks still in use keep the
    // old pool alive through their deleters.
    if (!outputBlocks_ || outputBlocks_->GetBlockSize() != size) {
        outputBlocks_ = std::make_shared<memory::RecyclingBlockPool>(size, kYuvCompositionKeptOutputBlocks);
    }
    const auto pool = outputBlocks_;
    // The deleter shares ownership of the pool, so a frame may outlive this strategy and still
    // give its block back.
    const std::shared_ptr<uint8_t> block(static_cast<uint8_t*>(pool->Take()),
                                         [pool](uint8_t* taken) { pool->Give(taken); });
    auto copy = std::make_shared<memory::Buffer>(size, size, block);
    const auto direct = data->GetDirectPointer();
    // Skipping regions needs at least one region, bytes reachable through one pointer, and a
    // buffer as long as the layout. Otherwise the whole buffer is copied, piece by piece as Visit
    // delivers it.
    if (covered_.empty() || !direct->HasData() || layout.planeDimensions.totalSize > size) {
        uint8_t* to = block.get();
        data->Visit([&to](const uint8_t* from, size_t length) {
            std::memcpy(to, from, length);
            to += length;
        });
        return copy;
    }
    // Each plane in bands of rows that the same regions cross: copy what no region will overwrite.
    const uint8_t* from = direct->GetPointer();
    uint8_t* to = block.get();
    size_t planeStart = 0;
    for (size_t plane = 0; plane < 3; ++plane) {
        const uint64_t rows = layout.planeDimensions.planeHeights[plane];
        const uint64_t stride = layout.planeDimensions.planeWidths[plane];
        const uint64_t shift = plane == 0 ? 0 : 1;
        const auto top = [shift](const CoveredRegion& region) { return region.y >> shift; };
        // The height rounds up for chroma as in RestoreBackgroundRegion; a different rounding
        // would leave rows that are neither copied nor drawn.
        const auto bottom = [shift](const CoveredRegion& region) {
            return (region.y >> shift) + (shift == 0 ? region.height : (region.height + 1) / 2);
        };
        // Region edges cut the plane into bands. With 1080 rows and one region at y = 100 of
        // height 200, the edges 0, 100, 300 and 1080 give the bands 0-99, 100-299 and 300-1079.
        bandEdges_.clear();
        bandEdges_.push_back(0);
        bandEdges_.push_back(rows);
        for (const auto& region : covered_) {
            bandEdges_.push_back(std::min(top(region), rows));
            bandEdges_.push_back(std::min(bottom(region), rows));
        }
        std::sort(bandEdges_.begin(), bandEdges_.end());
        // Regions that share an edge, or touch the plane's border, add the same value twice;
        // removing duplicates leaves no empty band.
        bandEdges_.erase(std::unique(bandEdges_.begin(), bandEdges_.end()), bandEdges_.end());
        for (size_t band = 0; band + 1 < bandEdges_.size(); ++band) {
            const uint64_t first = bandEdges_[band];
            const uint64_t last = bandEdges_[band + 1];
            rowSpans_.clear();
            for (const auto& region : covered_) {
                // Testing the band's first row is enough, because no region starts or ends inside
                // a band.
                if (top(region) <= first && first < bottom(region)) {
                    const uint64_t left = region.x >> shift;
                    rowSpans_.emplace_back(left, left + (shift == 0 ? region.width : (region.width + 1) / 2));
                }
            }
            // The sweep below goes from left to right, so the spans must be ordered by their left
            // edge.
            std::sort(rowSpans_.begin(), rowSpans_.end());
            for (uint64_t row = first; row < last; ++row) {
                const size_t rowStart = planeStart + row * stride;
                // Column is the first byte not yet dealt with. With a stride of 640 and spans
                // 100-200 and 150-300 (ends exclusive), bytes 0-99 and 300-639 are copied.
                uint64_t column = 0;
                for (const auto& span : rowSpans_) {
                    if (span.first > column) {
                        std::memcpy(to + rowStart + column, from + rowStart + column, span.first - column);
                    }
                    // The maximum matters when a span lies inside an earlier one: taking its end
                    // directly would move the sweep backwards and copy covered bytes.
                    column = std::max(column, span.second);
                }
                if (column < stride) {
                    std::memcpy(to + rowStart + column, from + rowStart + column, stride - column);
                }
            }
        }
        planeStart += layout.planeDimensions.planeSizes[plane];
    }
    // Bytes behind the last plane belong to no region but are still part of the buffer, so they
    // are carried over.
    if (planeStart < size) {
        std::memcpy(to + planeStart, from + planeStart, size - planeStart);
    }
    return copy;
}

// Either mismatch reaches the shared assertion and ends the check, while a matching frame moves on
// to the next. An empty list passes.
bool YuvFrameCompositionStrategy::ValidatePayloads(
    const std::vector<std::shared_ptr<pipeline::Payload>>& frames) const {
    for (const auto& frame : frames) {
        if (frame->GetMediaType() != pipeline::MediaType::kVideo) {
            TAVRIN_DEBUG_ASSERT(false, "Cannot process non-Video packets, received: [" << frame->GetMediaType() << "]");
        } else if (frame->GetMediaProtocol() != pipeline::MediaProtocol::kI420) {
            TAVRIN_DEBUG_ASSERT(false, "Input format cannot be processed: [" << frame->GetMediaProtocol() << "]. Only ["
                                                                             << pipeline::MediaProtocol::kI420
                                                                             << "] supported");
        } else {
            continue;
        }
        TAVRIN_DEBUG_ASSERT(false, "YuvFrameCompositionStrategy validation failed for input payload");
        return false;
    }
    return true;
}

std::shared_ptr<pipeline::Payload> YuvFrameCompositionStrategy::GetFrameComposition(
    const std::vector<std::shared_ptr<pipeline::Payload>>& frames) {
    if (!ValidatePayloads(frames)) {
        // The list has at least one element here, since an empty one passes validation.
        return frames.front();
    }
    const auto background = getForegroundBackgroundFramesStrategy_->GetBackgroundFrame(frames);
    const auto foregrounds = getForegroundBackgroundFramesStrategy_->GetForegroundFrames(frames);
    const auto insertions = insertionInfoStrategy_->GetInsertionsInfo(
        background->GetPayloadInfo().GetVideoInfo().displayDimensions, foregrounds);

    // Foregrounds wholly inside the frame, up to the first that has no size, overwrite the background
    // under them: it is not copied there.
    const YuvData backgroundLayout(background, nullptr);
    // The vectors still hold the previous call's plan, though their capacity is worth keeping.
    covered_.clear();
    coveredFlags_.assign(insertions.size(), false);
    for (size_t i = 0; i < insertions.size(); ++i) {
        const auto& insertion = insertions[i];
        // The drawing loop stops at the same condition. Marking a later insertion as covered would
        // leave a hole that nothing draws.
        if (insertion.dimensions.width == 0 || insertion.dimensions.height == 0) {
            break;
        }
        if (YuvUtilities::FitsWhollyInside(backgroundLayout, insertion.dimensions, insertion.position)) {
            // Insertions that cross the frame's edge get no entry in covered_, so the two lists
            // can differ in length; the flags keep the link to the insertion's index.
            coveredFlags_[i] = true;
            covered_.push_back(CoveredRegion{static_cast<uint64_t>(insertion.position.x),
                                             static_cast<uint64_t>(insertion.position.y), insertion.dimensions.width,
                                             insertion.dimensions.height});
        }
    }

    pipeline::PayloadBuilder builder(background);
    // The builder starts from the background payload and has its media data replaced, so the
    // output takes its other properties from there.
    const auto output = builder.WithMediaData(CopyOfBackground(background, backgroundLayout)).BuildPayload();
    const YuvData target(output, nullptr);

    size_t drawn = 0;
    // Order matters: where two insertions overlap, the later one ends up on top.
    while (drawn < insertions.size() && insertions[drawn].dimensions.width != 0 &&
           insertions[drawn].dimensions.height != 0 && TryDraw(insertions[drawn], target)) {
        ++drawn;
    }
    // Drawing stopped early: the background goes back under the regions left uncopied, and what was
    // drawn is drawn again over it (the same bytes), so the frame is as if fully copied first.
    bool restored = false;
    // With three insertions and a failure at the second, drawn is 1: the second and third regions
    // are restored if flagged, then the first is drawn again.
    for (size_t i = drawn; i < insertions.size(); ++i) {
        if (coveredFlags_[i]) {
            for (size_t plane = 0; plane < 3; ++plane) {
                RestoreBackgroundRegion(backgroundLayout, target, insertions[i], plane);
            }
            restored = true;
        }
    }
    if (restored) {
        for (size_t i = 0; i < drawn; ++i) {
            TryDraw(insertions[i], target);
        }
    }
    return output;
}

// Tries the direct path first. What that path refuses, such as a frame crossing the edge, is
// scaled into scratch_ and then inserted with clipping.
bool YuvFrameCompositionStrategy::TryDraw(const InsertionInfo& insertion, const YuvData& target) {
    const YuvData source(insertion.payload, nullptr);
    // A frame wholly inside the target is scaled in place: same bytes, one copy less.
    if (YuvUtilities::TryScaleYuvFrameIntoRegion(source, target, insertion.dimensions, insertion.position)) {
        return true;
    }
    const auto scaledSize =
        static_cast<size_t>(YuvFrame::CalculateYuv420PlaneDimensions(
                                pipeline::MediaProtocol::kI420, insertion.dimensions.width, insertion.dimensions.height)
                                .totalSize);
    const size_t sourceSize = source.directPointer ? source.directPointer->GetLength() : 0;
    // Grown, never shrunk: twice the largest source seen, or the largest scaled frame when upscaling
    // asks for more, so steady input allocates nothing here.
    if (!scratch_ || scratch_->GetLength() < sourceSize || scratch_->GetLength() < scaledSize) {
        // A source of 1000 bytes scaled to 1500 gets 2000 bytes of scratch; scaled to 3000 it gets
        // 3000.
        const size_t size = std::max(2 * sourceSize, scaledSize);
        const std::shared_ptr<const memory::IBuffer> block =
            bufferFactory_->CreateBufferForOverwrite(size, bufferFactory_->CalculateBufferCapacity(size));
        scratch_ = block->GetDirectPointer();
    }
    // Scratch may be longer than this frame's layout; the scaler merely requires that it is not
    // shorter.
    const YuvData scaled(insertion.dimensions, nullptr, scratch_);
    if (!YuvUtilities::TryScaleYuvFrame(source, scaled) || scaled.mediaProtocol != pipeline::MediaProtocol::kI420 ||
        target.mediaProtocol != pipeline::MediaProtocol::kI420) {
        // Nothing has been inserted from scratch into the target at this point.
        return false;
    }
    for (size_t plane = 0; plane < 3; ++plane) {
        YuvUtilities::InsertYuvPlane(scaled, target, insertion.position, plane);
    }
    return true;
}

void YuvFrameCompositionStrategy::Print(std::ostream* stream) const {
    *stream << "YuvFrameCompositionStrategy[insertionInfoStrategy=";
    insertionInfoStrategy_->Print(stream);
    *stream << ", getForegroundBackgroundFramesStrategy=";
    getForegroundBackgroundFramesStrategy_->Print(stream);
    *stream << "]";
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
