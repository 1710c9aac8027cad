#include "Stun/StunStreamFramer.h"

#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/Buffer2ViewAccessor.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tavrin {
namespace protocol {
namespace stun {

namespace {

constexpr uint8_t kMagicCookie[4] = {0x21, 0x12, 0xA4, 0x42};

}  // namespace

StunStreamFramer::StunStreamFramer(std::shared_ptr<const memory::BufferFactory> bufferFactory)
    : bufferFactory_(std::move(bufferFactory)) {}

size_t StunStreamFramer::ProbeSize(uint8_t firstByte) {
    switch (firstByte >> 6) {
        case 0:
            // Type and length, then the magic cookie that tells a STUN header from noise.
            return 8;
        case 1:
            return kChannelDataHeaderSize;
        default:
            return 0;
    }
}

std::optional<StunStreamFramer::FrameSize> StunStreamFramer::ReadFrameSize(const uint8_t* header) {
    const size_t length = static_cast<size_t>(header[2]) << 8 | header[3];
    if ((header[0] >> 6) == 0) {
        if (length % 4 != 0 || std::memcmp(header + 4, kMagicCookie, sizeof(kMagicCookie)) != 0) {
            return std::nullopt;
        }
        return FrameSize{kStunHeaderSize + length, kStunHeaderSize + length};
    }
    const size_t message = kChannelDataHeaderSize + length;
    return FrameSize{(message + 3) & ~size_t{3}, message};
}

bool StunStreamFramer::Read(memory::Buffer2&& received, const MessageHandlerType& onMessage) {
    using View = memory::Buffer2View<const uint8_t*>;
    const View view(received);
    const size_t total = view.GetSize();
    size_t offset = 0;
    while (offset < total) {
        if (frame_) {
            const size_t taken = std::min(frameSize_.frame - frameFilled_, total - offset);
            memory::Buffer2ViewAccessor::ReadBytes(view, frame_->GetFragment(0).GetBytes() + frameFilled_, offset,
                                                   taken);
            frameFilled_ += taken;
            offset += taken;
            if (frameFilled_ == frameSize_.frame) {
                memory::Buffer2 frame = std::move(*frame_);
                frame_.reset();
                onMessage(frameSize_.message == frameSize_.frame
                              ? std::move(frame)
                              : memory::Buffer2(View(frame).Slice(0, frameSize_.message)));
            }
            continue;
        }
        if (probeSize_ == 0) {
            uint8_t first = 0;
            memory::Buffer2ViewAccessor::ReadBytes(view, &first, offset, 1);
            const size_t needed = ProbeSize(first);
            if (needed == 0) {
                return Fail();
            }
            if (total - offset >= needed) {
                uint8_t header[sizeof(probe_)];
                memory::Buffer2ViewAccessor::ReadBytes(view, header, offset, needed);
                const auto size = ReadFrameSize(header);
                if (!size) {
                    return Fail();
                }
                if (total - offset >= size->frame) {
                    // Whole within this piece: no copy.
                    onMessage(memory::Buffer2(view.Slice(offset, size->message)));
                    offset += size->frame;
                    continue;
                }
                StartFrame(*size, nullptr, 0);
                continue;
            }
        }
        // Too few bytes to size the frame: gather its header.
        if (probeSize_ == 0) {
            memory::Buffer2ViewAccessor::ReadBytes(view, probe_, offset, 1);
            probeSize_ = 1;
            ++offset;
        }
        const size_t probe = ProbeSize(probe_[0]);
        const size_t taken = std::min(probe - probeSize_, total - offset);
        memory::Buffer2ViewAccessor::ReadBytes(view, probe_ + probeSize_, offset, taken);
        probeSize_ += taken;
        offset += taken;
        if (probeSize_ < probe) {
            break;
        }
        const auto size = ReadFrameSize(probe_);
        if (!size) {
            return Fail();
        }
        StartFrame(*size, probe_, probeSize_);
        probeSize_ = 0;
        if (frameFilled_ == frameSize_.frame) {
            memory::Buffer2 frame = std::move(*frame_);
            frame_.reset();
            onMessage(memory::Buffer2(View(frame).Slice(0, frameSize_.message)));
        }
    }
    return true;
}

void StunStreamFramer::StartFrame(const FrameSize& size, const uint8_t* header, size_t headerSize) {
    frameSize_ = size;
    frame_ = bufferFactory_->CreateBuffer2ForOverwrite(size.frame, bufferFactory_->CalculateBufferCapacity(size.frame));
    if (headerSize != 0) {
        std::memcpy(frame_->GetFragment(0).GetBytes(), header, headerSize);
    }
    frameFilled_ = headerSize;
}

void StunStreamFramer::Reset() {
    probeSize_ = 0;
    frame_.reset();
    frameFilled_ = 0;
}

bool StunStreamFramer::Fail() {
    Reset();
    return false;
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
