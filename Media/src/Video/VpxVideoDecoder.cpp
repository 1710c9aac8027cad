/*
 * Runs compressed frames through one libvpx decoder context and sends the pictures on as packed
 * I420. ApplyFilter() compares sequence numbers and the key-frame state to choose between
 * decoding, requesting a key frame, or both; Decode() feeds libvpx and moves the state on errors;
 * Emit() copies each picture out. The context, the state and the last sequence number change
 * without any lock, so calls must not overlap.
 */
#include "VpxVideoDecoder.h"

#include "VpxUtilities.h"

#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferUtilities.h"
#include "Common/System/Checks.h"
#include "Pipeline/PayloadBuilder.h"

#include <ostream>
#include <string>

namespace tavrin {
namespace media {
namespace video {
namespace {

// Packs the rows of one plane at the offset: one copy when libvpx's rows are already packed.
void CopyPlane(memory::Buffer* buffer, size_t offset, const uint8_t* plane, size_t stride, size_t width,
               size_t height) {
    // With a stride of 704 and a width of 640, the loop below copies 640 bytes per row and skips
    // the 64 after them. Equal values leave no gap, so the whole plane is one block.
    if (stride == width) {
        buffer->CopyDataToBuffer(offset, plane, width * height);
        return;
    }
    for (size_t row = 0; row < height; ++row) {
        buffer->CopyDataToBuffer(offset + row * width, plane + row * stride, width);
    }
}

}  // namespace

VpxVideoDecoder::VpxVideoDecoder(const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                                 const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                                 const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                                 const std::shared_ptr<const IVpxVideoCodecStrategy>& strategy)
    : bufferFactory_(bufferFactory), payloadFactory_(payloadFactory), timeProvider_(timeProvider), strategy_(strategy) {
    Initialize();
}

VpxVideoDecoder::~VpxVideoDecoder() {
    vpx_codec_destroy(&context_);
}

void VpxVideoDecoder::Initialize() {
    vpx_codec_iface_t* iface = const_cast<vpx_codec_iface_t*>(strategy_->GetDecoderInterface());
    // Asking first matters because libvpx refuses to initialize with
    // VPX_CODEC_USE_ERROR_CONCEALMENT when the interface lacks that capability.
    const vpx_codec_caps_t caps = vpx_codec_get_caps(iface);
    // libvpx builds without error concealment are used as they are: the key-frame states keep the
    // decoder from references it does not have.
    const bool concealment = (caps & VPX_CODEC_CAP_ERROR_CONCEALMENT) != 0;
    vpx_codec_dec_cfg_t config{};
    config.threads = 1;
    // Zero means the size is unknown; libvpx takes it from the stream's key frames.
    config.w = 0;
    config.h = 0;
    const vpx_codec_flags_t flags = concealment ? VPX_CODEC_USE_ERROR_CONCEALMENT : 0;
    const vpx_codec_err_t result = vpx_codec_dec_init_ver(&context_, iface, &config, flags, VPX_DECODER_ABI_VERSION);
    if (result != VPX_CODEC_OK) {
        std::string text;
        VpxUtilities::FormatErrorCode(result, &text);
        TAVRIN_CHECK_AT_LEVEL(false, ::tavrin::logging::LogLevel::Warn,
                              "VPX Decoder Codec Initialization Error, error code is " << text);
    }
}

// Builds the request from the incoming payload but replaces its data with an empty buffer and its
// type with control. Both time stamps come from one clock reading, so they are equal.
std::shared_ptr<pipeline::Payload> VpxVideoDecoder::MakeKeyFrameRequest(pipeline::SharedPayloadFlow payload) const {
    const pipeline::Payload::TimeStamp now = timeProvider_->GetSteadyClockTimePoint().time_since_epoch();
    std::shared_ptr<const memory::IBuffer> empty =
        bufferFactory_->CreateBuffer(0, bufferFactory_->CalculateBufferCapacity(0));
    pipeline::PayloadBuilder builder(payload);
    builder.WithMediaData(std::move(empty))
        .WithMediaType(pipeline::MediaType::kControl)
        .WithMediaProtocol(pipeline::MediaProtocol::kTavrin)
        .WithPayloadInfo(pipeline::PayloadInfo(
            pipeline::control::ControlPayloadInfo(pipeline::control::ControlPayloadType::kRequiresKeyFrame)))
        .WithLocalTimeStamp(now)
        .WithSegmentStartTimeStamp(now)
        .WithMarker(pipeline::MediaMarker::kNone)
        .WithExtendedMarker(pipeline::ExtendedMediaMarker::kNone);
    return builder.BuildPayloadWithMoving();
}

void VpxVideoDecoder::ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaProtocol() != strategy_->GetMediaProtocol()) {
        sink(payload);
        return;
    }
    // The last number starts at UINT64_MAX, so adding one wraps to 0 and a stream starting at 0
    // counts as contiguous. That alone does not start decoding, as the state still waits for a key
    // frame.
    const bool contiguous = payload->GetSequenceNumber() == lastInputSequenceNumber_ + 1;
    lastInputSequenceNumber_ = payload->GetSequenceNumber();
    if (contiguous && keyFrameState_ == kDecoding) {
        Decode(payload, sink);
        return;
    }
    if (!contiguous && keyFrameState_ == kDecoding) {
        // A gap only downgrades a running decoder. A decoder still waiting for its first key frame
        // stays in that state, where frames are dropped.
        keyFrameState_ = kRecovering;
    }
    const auto marker = static_cast<uint8_t>(payload->GetPayloadInfo().GetVideoInfo().marker);
    // The marker is tested as a bit, so a key frame is recognized even when other marker bits are
    // set. It ends both waiting and recovering, whether or not a gap came before it.
    if ((marker & static_cast<uint8_t>(pipeline::video::VideoMediaMarker::kKeyFrame)) != 0) {
        keyFrameState_ = kDecoding;
        Decode(payload, sink);
        return;
    }
    // The request goes out before the frame is decoded, so it reaches the sink even if decoding
    // then fails.
    sink(MakeKeyFrameRequest(payload));
    if (keyFrameState_ == kRecovering) {
        Decode(payload, sink);
    }
}

void VpxVideoDecoder::Decode(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) {
    const auto& data = payload->GetMediaData();
    // Holds the bytes, direct or copied, until libvpx has read them; it must outlive the decode
    // call.
    const auto frame = memory::BufferUtilities::GetDirectPointerOrAllocateCopy(data, 0, data->GetSize());
    const vpx_codec_err_t result =
        vpx_codec_decode(&context_, frame->GetPointer(), static_cast<unsigned int>(frame->GetLength()), nullptr, 1);
    // The context is rebuilt from scratch and so has lost its reference frames. Hence the state
    // goes back to waiting rather than recovering: later frames are dropped until a key frame
    // comes.
    if (result == VPX_CODEC_UNSUP_BITSTREAM) {
        vpx_codec_destroy(&context_);
        Initialize();
        keyFrameState_ = kWaitingForKeyFrame;
        return;
    }
    if (result != VPX_CODEC_OK) {
        // Set before the assertion so that the next frame triggers a key-frame request even if it
        // is contiguous.
        keyFrameState_ = kRecovering;
        std::string text;
        VpxUtilities::FormatErrorCode(result, &text);
        TAVRIN_DEBUG_ASSERT(false, "Vpx Decode Error: [" << text << "]");
        return;
    }
    // A null iterator starts the enumeration. One input may give no picture at all, in which case
    // nothing is sent.
    vpx_codec_iter_t iterator = nullptr;
    while (const vpx_image_t* image = vpx_codec_get_frame(&context_, &iterator)) {
        Emit(*image, payload, sink);
    }
}

void VpxVideoDecoder::Emit(const vpx_image_t& image, pipeline::SharedPayloadFlow payload,
                           const pipeline::SharedPayloadSinkHandler& sink) {
    if (image.fmt != VPX_IMG_FMT_I420) {
        TAVRIN_DEBUG_ASSERT(false, "VPX Decoder Error - Unsupported Protocol [" << static_cast<int>(image.fmt) << "]");
        return;
    }
    // The stored width is w, which may exceed the visible d_w, while the rows stop at the visible
    // d_h. For w 640 and d_h 360, luma takes 230400 bytes, each chroma plane 320 x 180 = 57600,
    // and the total is 345600.
    const size_t width = image.w;
    const size_t height = image.d_h;
    const size_t chromaWidth = (width + 1) / 2;
    const size_t chromaHeight = (height + 1) / 2;
    const size_t lumaSize = width * height;
    const size_t chromaSize = chromaWidth * chromaHeight;
    const size_t total = lumaSize + 2 * chromaSize;
    // libvpx's rows are usually wider than the picture (alignment and borders): rows narrower than
    // the picture cannot be read, wider ones are packed row by row.
    if (image.stride[0] < 0 || static_cast<size_t>(image.stride[0]) < width) {
        TAVRIN_DEBUG_ASSERT(false,
                            "Y plane's stride [" << image.stride[0] << "] not valid, expected [" << width << "]");
        return;
    }
    // The sign is tested before the cast, since a negative stride would turn into a huge size_t
    // and pass the width comparison.
    if (image.stride[1] < 0 || static_cast<size_t>(image.stride[1]) < chromaWidth) {
        TAVRIN_DEBUG_ASSERT(false,
                            "U plane's stride [" << image.stride[1] << "] not valid, expected [" << chromaWidth << "]");
        return;
    }
    if (image.stride[2] < 0 || static_cast<size_t>(image.stride[2]) < chromaWidth) {
        TAVRIN_DEBUG_ASSERT(false,
                            "V plane's stride [" << image.stride[2] << "] not valid, expected [" << chromaWidth << "]");
        return;
    }
    auto buffer = bufferFactory_->CreateBufferForOverwrite(total, bufferFactory_->CalculateBufferCapacity(total));
    // The three copies fill the buffer exactly, without gaps: in the 640 x 360 case Y starts at 0,
    // U at 230400 and V at 288000.
    CopyPlane(buffer.get(), 0, image.planes[0], static_cast<size_t>(image.stride[0]), width, height);
    CopyPlane(buffer.get(), lumaSize, image.planes[1], static_cast<size_t>(image.stride[1]), chromaWidth, chromaHeight);
    CopyPlane(buffer.get(), lumaSize + chromaSize, image.planes[2], static_cast<size_t>(image.stride[2]), chromaWidth,
              chromaHeight);

    pipeline::video::VideoPayloadInfo info;
    info.displayDimensions = {static_cast<uint16_t>(image.d_w), static_cast<uint16_t>(image.d_h)};
    info.storageDimensions = {static_cast<uint16_t>(image.w), static_cast<uint16_t>(image.d_h)};
    info.frameNumber = -1;
    // Output frames are numbered by their own counter, because inputs and pictures need not match
    // one to one; dropped or failed inputs leave no gap in it.
    pipeline::PayloadBuilder builder(payload);
    builder.WithMediaData(std::shared_ptr<const memory::IBuffer>(std::move(buffer)))
        .WithMediaProtocol(pipeline::MediaProtocol::kI420)
        .WithSequenceNumber(outputSequenceNumber_++)
        .WithMarker(pipeline::MediaMarker::kNone)
        .WithPayloadInfo(pipeline::PayloadInfo(info));
    sink(builder.BuildPayloadWithMoving());
}

void VpxVideoDecoder::Print(std::ostream* stream) const {
    *stream << "VpxVideoDecoder[" << strategy_->GetMediaProtocol() << "]";
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
