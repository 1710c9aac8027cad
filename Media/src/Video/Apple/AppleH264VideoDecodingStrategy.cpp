/*
 * Decodes H.264 NAL units through a VideoToolbox decompression session. DecodeFrame sorts each
 * unit by type: parameter sets are stored, a PPS makes TrySetup build the session, and slices wait
 * until the one marked last in its frame sends them to DecodeCollatedSlices. The session answers
 * through OnPicture, which hands the caller either a copied picture or a key-frame request. mutex_
 * guards decoding, flushing and background changes, and is held while waiting for pending
 * pictures, so OnPicture must not take it.
 */
#include "Video/Apple/AppleH264VideoDecodingStrategy.h"

#include "Common/Disposable/IDisposable.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferUtilities.h"
#include "Common/Memory/IBuffer.h"
#include "Common/OS/Event/IApplicationStatusChangeNotifier.h"
#include "Common/Observable/Subscriber.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Media/Video/H264BitStreamParser.h"
#include "Media/Video/H264NalUnitType.h"
#include "Media/Video/YuvFrame.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"
#include "Platform/Apple/DecompressionSession.h"
#include "Platform/Apple/PixelBuffer.h"
#include "Platform/Apple/PlatformStatus.h"
#include "Platform/Apple/VideoFormatDescription.h"
#include "Video/Apple/AppleNativeFrameHelper.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <limits>

namespace tavrin {
namespace media {
namespace video {
namespace apple {
namespace {

namespace native = ::tavrin::media::platform::apple;

// Size of the length field written before each slice. The format description is created with the
// same number, so the two have to change together.
constexpr int kLengthPrefixSize = 4;
// Compared with the mode after its cast to int32_t; ModeText gives the same value the text "Off".
constexpr int32_t kAppleH264VideoDecodingStrategyModeOff = 2;
// 5 s in microseconds. LogDecodeFailure also reports an interval of 5 s in its throttle decision,
// so change both at once.
constexpr int64_t kDecodeFailureIntervalMicroseconds = 5000000;

// One rate state for the decode-failure warning, shared by every decoder of the process.
std::atomic<int64_t> lastDecodeFailureLogMicroseconds{std::numeric_limits<int64_t>::min()};
// Warnings held back since the last one written; the next writer takes the count and sets it to
// zero.
std::atomic<uint64_t> droppedDecodeFailureLogs{0};

// Received NAL units the decoder cannot use: an unreadable header, parameter sets the platform
// refuses, a delimiter inside a picture, slices before any session, a PPS without its SPS.
system::InputDropCounter appleH264DecodingUnreadableHeaders("h264-decoder-unreadable-nal-header");
system::InputDropCounter appleH264DecodingRefusedParameterSets("h264-decoder-refused-parameter-sets");
system::InputDropCounter appleH264DecodingDelimitersMidPicture("h264-decoder-delimiter-mid-picture");
system::InputDropCounter appleH264DecodingSlicesWithoutSession("h264-decoder-no-session");
// A PPS before any SPS: no format description, so the platform refuses the session.
system::InputDropCounter appleH264DecodingPpsWithoutSps("h264-decoder-pps-without-sps");

const char* ModeText(int32_t mode) {
    switch (mode) {
        case 0:
            return "Automatic";
        case 1:
            return "On";
        case 2:
            return "Off";
        default:
            return "Unknown";
    }
}

// Makes a copy the decoder owns. Parameter sets are needed again long after their payload is gone,
// whenever TrySetup rebuilds the session.
std::shared_ptr<memory::Buffer> CopyOf(const memory::BufferFactory& factory, const uint8_t* data, size_t size) {
    auto buffer = factory.CreateBuffer(size, size);
    std::memcpy(buffer->GetDirectPointer()->GetPointer(), data, size);
    return buffer;
}

}  // namespace

AppleH264VideoDecodingStrategy::AppleH264VideoDecodingStrategy(
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusNotifier,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<logging::Logger>& logger, const std::shared_ptr<H264BitStreamParser>& bitStreamParser,
    bool resetWhenBackgrounded, const HardwareAcceleratedDecodingMode& mode)
    : bufferFactory_(bufferFactory),
      payloadFactory_(payloadFactory),
      controlPacketFactory_(controlPacketFactory),
      applicationStatusNotifier_(applicationStatusNotifier),
      timeProvider_(timeProvider),
      logger_(logger),
      bitStreamParser_(bitStreamParser),
      resetWhenBackgrounded_(resetWhenBackgrounded),
      decodingMode_(static_cast<int32_t>(mode)) {}

// No lock is needed: a picture in flight holds a shared reference through its lambda, and the
// background handler must first lock a weak one, so neither can be inside the object now.
AppleH264VideoDecodingStrategy::~AppleH264VideoDecodingStrategy() {
    TearDown();
}

// Subscribes to the background state when the decoder was created to follow it. Without a
// subscription backgrounded_ stays false, so DecodeFrame keeps decoding. The object must already
// be owned by a shared_ptr, since shared_from_this is called.
void AppleH264VideoDecodingStrategy::Initialize() {
    if (!resetWhenBackgrounded_) {
        TAVRIN_LOG(logger_, Info) << "H264Decode: Will not reset decoder when backgrounded";
        return;
    }
    // The decoder owns the subscription, and the subscription owns this lambda. A strong reference
    // here would form a cycle and keep the decoder from being destroyed.
    const std::weak_ptr<AppleH264VideoDecodingStrategy> weak = shared_from_this();
    const auto backgrounded =
        applicationStatusNotifier_ ? applicationStatusNotifier_->GetObservableIsBackgroundedStatus() : nullptr;
    if (!backgrounded) {
        TAVRIN_LOG(logger_, Warn) << "H264Decode: No background state to follow; decoding regardless";
        return;
    }
    backgroundSubscription_ = backgrounded->Subscribe(observable::Subscriber<bool, std::exception>(
        [weak](const bool& isBackgrounded) {
            if (const auto self = weak.lock()) {
                self->OnAppIsBackgroundedStateChanged(isBackgrounded);
            }
        },
        [] {},
        [](const std::exception& error) {
            TAVRIN_DEBUG_ASSERT(false, "Ignorning observable error [" << error.what() << "]");
        }));
}

// Clearing the flag keeps a later return to the foreground from rebuilding a session nobody wants
// any more. The stored parameter sets stay.
void AppleH264VideoDecodingStrategy::Deinitialize() {
    std::lock_guard<std::mutex> guard(mutex_);
    TearDown();
    tornDownForBackground_ = false;
}

// Runs under mutex_, so a change of state waits for a DecodeFrame call in progress and the session
// cannot vanish in the middle of one.
void AppleH264VideoDecodingStrategy::OnAppIsBackgroundedStateChanged(bool isBackgrounded) {
    std::lock_guard<std::mutex> guard(mutex_);
    backgrounded_ = isBackgrounded;
    if (isBackgrounded) {
        // Nothing was running, so there is nothing to restore: the flag stays down and the return
        // to the foreground leaves setup to the next PPS.
        if (!session_) {
            tornDownForBackground_ = false;
            return;
        }
        TAVRIN_LOG(logger_, Info) << "H264Decode: Cleaning up decoder due to app backgrounding";
        tornDownForBackground_ = true;
        TearDown();
        return;
    }
    if (!tornDownForBackground_) {
        return;
    }
    TAVRIN_LOG(logger_, Info) << "H264Decode: Attempting to re-setup decoder after foregrounding";
    // Works without new data from the stream, because TearDown keeps the SPS and PPS and TrySetup
    // reads them again.
    if (!TrySetup()) {
        TAVRIN_DEBUG_ASSERT(false, "Failed to re-setup VTDecompressionSession after app was foregrounding");
    }
    tornDownForBackground_ = false;
    // Payloads were dropped in the background, so slices gathered before it have lost the rest of
    // their picture. Left in place, they would be joined to the front of the next one.
    accumulatedSlices_.clear();
}

// Makes the session deliver the pictures it still holds and returns after they have reached the
// callback. Taking lastPicture_ means a second call does nothing until another picture is
// submitted. The callback must not call DecodeFrame or Flush on this decoder, because mutex_ is
// held during the wait and is not recursive.
void AppleH264VideoDecodingStrategy::Flush(const OutputCallback& callback) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!session_ || !lastPicture_) {
        return;
    }
    const auto payload = std::move(lastPicture_);
    lastPicture_.reset();
    const auto self = shared_from_this();
    session_->FinishDelayedFrames(
        [self, callback, payload](native::OsStatus status, uint32_t /*flags*/,
                                  const std::shared_ptr<native::PixelBuffer>& image, int64_t /*presentation*/,
                                  int64_t /*duration*/) { self->OnPicture(status, image.get(), payload, callback); });
    session_->WaitForAsynchronousFrames();
}

// The callback is not kept. A picture that fails to decode is reported through the output callback
// instead, as a control packet asking for a key frame.
void AppleH264VideoDecodingStrategy::SetErrorCallback(const boost::optional<ErrorCallback>& /*callback*/) {}

// Waits before invalidating, so pictures already submitted still reach their callbacks. The format
// description goes too, because TrySetup later reads a null one as a missing parameter set.
// Calling this without a session is harmless.
void AppleH264VideoDecodingStrategy::TearDown() {
    if (session_) {
        session_->WaitForAsynchronousFrames();
        session_->Invalidate();
        session_.reset();
    }
    formatDescription_.reset();
}

// Takes one NAL unit without a start code: the first byte is read as the NAL header. While the
// application is in the background every payload is dropped, parameter sets included, so the
// rebuild afterwards uses the sets stored before.
void AppleH264VideoDecodingStrategy::DecodeFrame(const std::shared_ptr<pipeline::Payload>& payload,
                                                 const OutputCallback& callback) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (backgrounded_) {
        TAVRIN_LOG_THROTTLED(logger_, Info, std::chrono::seconds(5))
            << "H264Decode: No decode session available due to app being backgrounded, will drop payload [" << *payload
            << "]";
        return;
    }
    const auto& data = payload->GetMediaData();
    // A payload without media data counts as size 0. The check has to come before the header read,
    // since nal[0] needs at least one byte.
    const size_t size = data ? data->GetSize() : 0;
    if (size == 0) {
        for (logging::LogStatement statement(*logger_, logging::LogLevel::Warn, emptyUnitThrottle_.Pass()); statement;
             statement.Push()) {
            statement.Stream() << "Dropping an empty NAL unit: payload [" << *payload << "]";
        }
        return;
    }
    const auto direct = memory::BufferUtilities::GetDirectPointerOrAllocateCopy(data, 0, size);
    const uint8_t* nal = direct->GetPointer();
    const auto type = bitStreamParser_->TryGetNalUnitType(nal[0]);
    if (!type) {
        TAVRIN_DROP_INPUT_TO(logger_, appleH264DecodingUnreadableHeaders)
            << "Errors during sequence NAL unit header parsing";
        return;
    }
    switch (static_cast<uint8_t>(*type)) {
        // Types 1 and 5 are coded slices, of an ordinary and of an IDR picture. Each is stored
        // with its length in front, as the session expects.
        case 1:
        case 5: {
            auto slice = bufferFactory_->CreateBuffer(size + kLengthPrefixSize, size + kLengthPrefixSize);
            uint8_t* out = slice->GetDirectPointer()->GetPointer();
            // The length goes in big-endian order and leaves out the prefix itself: a slice of 300
            // bytes is written as 0, 0, 1, 44 and takes 304 bytes in all.
            out[0] = static_cast<uint8_t>(size >> 24);
            out[1] = static_cast<uint8_t>(size >> 16);
            out[2] = static_cast<uint8_t>(size >> 8);
            out[3] = static_cast<uint8_t>(size);
            std::memcpy(out + kLengthPrefixSize, nal, size);
            accumulatedSlices_.push_back(std::move(slice));
            // Only the marker ends a picture. Three slices with the marker on the third are joined
            // into one buffer and decoded in one call.
            if (payload->GetMarker() == pipeline::MediaMarker::kLastPacketInFrame) {
                const auto picture = bufferFactory_->CreateBuffer(accumulatedSlices_);
                DecodeCollatedSlices(payload, picture, callback);
                // Cleared whether or not the session accepted the picture, so a refused one cannot
                // leak into the next.
                accumulatedSlices_.clear();
            }
            break;
        }
        case 6:
            // An SEI unit needs its header byte and at least one more, because nal[1] is read for
            // the log line. The content is otherwise unused.
            if (size < 2) {
                for (logging::LogStatement statement(*logger_, logging::LogLevel::Warn, shortSeiThrottle_.Pass());
                     statement; statement.Push()) {
                    statement.Stream() << "Dropping an SEI NAL unit without a payload type: payload [" << *payload
                                       << "]";
                }
                break;
            }
            TAVRIN_LOG(logger_, Info) << "Ignoring SEI payload type [" << static_cast<unsigned>(nal[1]) << "]";
            break;
        case 7:
            // Only stored. The running session keeps its old format until TrySetup runs again,
            // normally on the PPS that follows.
            sequenceParameterSet_ = CopyOf(*bufferFactory_, nal, size);
            break;
        // The PPS triggers the setup, so the SPS has to arrive first. Each PPS replaces the
        // session, after pending pictures have been delivered.
        case 8:
            pictureParameterSet_ = CopyOf(*bufferFactory_, nal, size);
            if (!TrySetup()) {
                TAVRIN_LOG(logger_, Error) << "Decoder setup failed";
            }
            break;
        case 9:
            // A delimiter opens a new picture. Slices still waiting belong to one whose marked
            // last packet did not arrive, and they must not be mixed with what follows.
            if (!accumulatedSlices_.empty()) {
                TAVRIN_DROP_INPUT_TO(logger_, appleH264DecodingDelimitersMidPicture)
                    << "Received Access Unit Delimiter, but we still have accumulated slices in the current frame";
                accumulatedSlices_.clear();
            }
            break;
        default:
            TAVRIN_LOG(logger_, Info) << "Ignoring unknown payload type [" << *type << "]";
            break;
    }
}

// Replaces the session with one built from the stored parameter sets and returns whether that
// worked. Call it with mutex_ held, as the callers here do. On failure session_ is empty, and
// DecodeCollatedSlices drops pictures until a later setup succeeds.
bool AppleH264VideoDecodingStrategy::TrySetup() {
    TearDown();
    if (sequenceParameterSet_ && pictureParameterSet_) {
        const uint8_t* sets[] = {sequenceParameterSet_->GetDirectPointer()->GetPointer(),
                                 pictureParameterSet_->GetDirectPointer()->GetPointer()};
        const size_t sizes[] = {sequenceParameterSet_->GetSize(), pictureParameterSet_->GetSize()};
        const auto status = native::VideoFormatDescription::CreateFromH264ParameterSets(
            sets, sizes, 2, kLengthPrefixSize, &formatDescription_);
        if (status != native::kNoError) {
            TAVRIN_DROP_INPUT_TO(logger_, appleH264DecodingRefusedParameterSets)
                << "H264Decode: failed to setup video format, status = [" << status << "]";
            return false;
        }
    }
    // A decoder made by AppleH264StrategyFactory does not enter here, since the factory sends this
    // mode to the OpenH264 one; it takes direct construction with that mode.
    if (decodingMode_ == kAppleH264VideoDecodingStrategyModeOff) {
        TAVRIN_DEBUG_ASSERT(false,
                            "Attempted to intialize AppleH264VideoDecodingStrategy with "
                            "hardwareAcceleratedDecodingMode set to ["
                                << ModeText(decodingMode_)
                                << " ]. Non-Mac products do not support this so it will be left enabled.");
    }
    // The NV12 format requested here has to match kOutputPixelFormat, which OnPicture uses to lay
    // out the copy and label the payload.
    const auto status =
        native::DecompressionSession::Create(formatDescription_, native::kPixelFormatNv12VideoRange, &session_);
    if (status == native::kNoError) {
        return true;
    }
    TAVRIN_LOG(logger_, Info) << "Failed session format dimensions: ["
                              << (formatDescription_ ? formatDescription_->GetWidth() : 0) << "x"
                              << (formatDescription_ ? formatDescription_->GetHeight() : 0) << "]";
    // Refused parameter sets have already returned above, so a null description here means one of
    // the sets was missing. That is a fault of the input and is counted as such, while a failure
    // with a valid description asserts.
    if (!formatDescription_) {
        TAVRIN_DROP_INPUT_TO(logger_, appleH264DecodingPpsWithoutSps)
            << "H264Decode: failed to create decode session, status = [" << status << "]";
        return false;
    }
    TAVRIN_DEBUG_ASSERT(false, "H264Decode: failed to create decode session, status = [" << status << "]");
    return false;
}

// Submits one complete picture, with mutex_ held by DecodeFrame. The lambda keeps the decoder and
// the payload alive until the session answers. It ignores the times the session reports, because
// OnPicture builds its output from the captured payload.
void AppleH264VideoDecodingStrategy::DecodeCollatedSlices(const std::shared_ptr<pipeline::Payload>& payload,
                                                          const std::shared_ptr<const memory::IBuffer>& picture,
                                                          const OutputCallback& callback) {
    if (!session_) {
        TAVRIN_DROP_INPUT_TO(logger_, appleH264DecodingSlicesWithoutSession)
            << "H264Decode: decode session is not initialized";
        return;
    }
    const size_t size = picture->GetSize();
    const auto block = memory::BufferUtilities::GetDirectPointerOrAllocateCopy(picture, 0, size);
    const auto self = shared_from_this();
    // Remembered for Flush, which needs a payload to build its output from.
    lastPicture_ = payload;
    const auto status =
        session_->DecodeFrame(block->GetPointer(), size, 0,
                              [self, callback, payload](native::OsStatus pictureStatus, uint32_t /*flags*/,
                                                        const std::shared_ptr<native::PixelBuffer>& image,
                                                        int64_t /*presentation*/, int64_t /*duration*/) {
                                  self->OnPicture(pictureStatus, image.get(), payload, callback);
                              });
    // The platform can invalidate a session at any time. A new one is built at once for the
    // pictures that follow; this one is not submitted again.
    if (status == native::kInvalidSessionError) {
        if (!TrySetup()) {
            TAVRIN_DEBUG_ASSERT(false, "Failed to re-setup VTDecompressionSession after it became invalid");
        }
    } else if (status != native::kNoError) {
        TAVRIN_DEBUG_ASSERT(
            false,
            "H264Decode: failed to VTDecompressionSessionDecodeFrameWithOutputHandler, status = [" << status << "]");
    }
}

// Writes at most one warning per 5 s for the whole process and counts the rest. The clock's ticks
// are compared directly with the constant, so they must be microseconds. With the last warning at
// 10000000, a failure at 14999999 is only counted and one at 15000000 is written.
void AppleH264VideoDecodingStrategy::LogDecodeFailure(const pipeline::Payload& payload, int32_t status) const {
    const int64_t now = timeProvider_->GetSteadyClockTimePoint().time_since_epoch().count();
    int64_t last = lastDecodeFailureLogMicroseconds.load();
    // The first failure of the process is always written.
    const bool due = last == std::numeric_limits<int64_t>::min() || now - last >= kDecodeFailureIntervalMicroseconds;
    // When several threads find the warning due together, the exchange succeeds for one of them.
    // The others see a changed value and count their warning as dropped.
    if (!due || !lastDecodeFailureLogMicroseconds.compare_exchange_strong(last, now)) {
        droppedDecodeFailureLogs.fetch_add(1);
        return;
    }
    logging::ThrottleDecision decision;
    decision.dropped = droppedDecodeFailureLogs.exchange(0);
    decision.interval = std::chrono::seconds(5);
    for (logging::LogStatement statement(*logger_, logging::LogLevel::Warn, decision); statement; statement.Push()) {
        statement.Stream() << "H264Decode: failed to decode frame payload [" << payload << "], status [" << status
                           << "]. Requesting keyframe.";
    }
}

// Receives every result, from normal decoding and from Flush alike. Success without an image
// counts as a failure too. It relies only on its arguments and on members set at construction,
// which is why it can run without mutex_.
void AppleH264VideoDecodingStrategy::OnPicture(int32_t status, native::PixelBuffer* image,
                                               const std::shared_ptr<pipeline::Payload>& payload,
                                               const OutputCallback& callback) {
    if (status != native::kNoError || image == nullptr) {
        LogDecodeFailure(*payload, status);
        callback(controlPacketFactory_->CreatePacket(
            pipeline::control::ControlPayloadInfo(pipeline::control::ControlPayloadType::kRequiresKeyFrame),
            pipeline::PayloadIdentifier(0)));
        return;
    }
    // Sizes are narrowed to 16 bits, so a picture side must not exceed 65535.
    const auto width = static_cast<uint16_t>(image->GetWidth());
    const auto height = static_cast<uint16_t>(image->GetHeight());
    if (image->LockBaseAddress(0) != native::kNoError) {
        TAVRIN_DEBUG_ASSERT(false, "CVPixelBufferLockBaseAddress failed");
        return;
    }
    // Unlocks on every way out, including the early return below. It is created only after the
    // lock succeeded, and the flags must be the same 0 that locked the buffer.
    struct Unlock {
        native::PixelBuffer* image;
        ~Unlock() { image->UnlockBaseAddress(0); }
    } unlock{image};

    const auto layout = YuvFrame::CalculateYuv420PlaneDimensions(kOutputPixelFormat, width, height);
    const auto total = static_cast<size_t>(layout.totalSize);
    // The picture is copied into a buffer of our own because the pixel buffer's memory may be read
    // only while it is locked, and the payload lives on after that.
    auto buffer = bufferFactory_->CreateBufferForOverwrite(total, bufferFactory_->CalculateBufferCapacity(total));
    if (!AppleNativeFrameHelper::TryCopyPlanarPixelBuffer(buffer->GetDirectPointer()->GetPointer(), layout,
                                                          kOutputPixelFormat, *image)) {
        TAVRIN_DEBUG_ASSERT(false, "Failed to copy pixel buffer. Last payload: " << *payload);
        return;
    }
    buffer->SetSize(total);

    pipeline::video::VideoPayloadInfo info;
    info.marker = pipeline::video::VideoMediaMarker::kNone;
    info.displayDimensions = {width, height};
    info.storageDimensions = {width, height};
    info.frameNumber = -1;
    // Starting from the input payload ties the picture to the unit that completed it; only the
    // fields set below are replaced.
    pipeline::PayloadBuilder builder(payload);
    builder.WithMediaData(std::shared_ptr<const memory::IBuffer>(std::move(buffer)))
        .WithMediaType(pipeline::MediaType::kVideo)
        .WithMediaProtocol(kOutputPixelFormat)
        .WithMarker(pipeline::MediaMarker::kNone)
        .WithPayloadInfo(pipeline::PayloadInfo(info));
    callback(builder.BuildPayloadWithMoving());
}

}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
