/*
 * Encodes pictures to H.264 with OpenH264 behind a session interface that works asynchronously.
 * The session checks its arguments and hands each frame to a Worker, whose single output thread
 * takes jobs in order, converts the picture to I420, encodes it and calls the frame's handler with
 * a sample of length-prefixed NAL units. Properties may be set before or after the encoder is
 * prepared, which happens on request or with the first frame. One mutex guards the encoder and a
 * second the queue, state and properties; where both are needed the encoder's is taken first.
 * Invalidate ends the thread and drops waiting frames.
 */
#include "Platform/Apple/CompressionSession.h"

#include "Platform/Apple/BlockBuffer.h"
#include "Platform/Apple/PixelBuffer.h"
#include "Platform/Apple/PlatformFaults.h"
#include "Platform/Apple/SampleBuffer.h"
#include "Platform/Apple/VideoFormatDescription.h"

#include <libyuv/convert.h>
#include <wels/codec_api.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace tavrin {
namespace media {
namespace platform {
namespace apple {
namespace {

constexpr uint8_t kSequenceParameterSet = 7;
constexpr uint8_t kPictureParameterSet = 8;
constexpr uint32_t kEncodeInfoAsynchronous = 1U << 0;
constexpr uint32_t kEncodeInfoFrameDropped = 1U << 1;

// The NAL unit without its Annex B start code.
void StripStartCode(const uint8_t*& unit, int& size) {
    // Takes start codes of three and of four bytes: 00 00 00 01 67 leaves the unit at 67 with size
    // 1. A run of zeros alone leaves size 0, which Encode skips.
    while (size > 0 && *unit == 0) {
        ++unit;
        --size;
    }
    if (size > 0 && *unit == 1) {
        ++unit;
        --size;
    }
}

template <typename T>
const T* As(const PropertyValue& value) {
    // The pointer form of boost::get yields null for another kind of value instead of throwing, so
    // callers can test for the kind.
    return boost::get<T>(&value);
}

bool IsPositiveInteger(const PropertyValue& value) {
    const auto* number = As<int32_t>(value);
    return number != nullptr && *number > 0;
}

bool IsCountOrZero(const PropertyValue& value) {
    const auto* number = As<int32_t>(value);
    return number != nullptr && *number >= 0;
}

// kNoError, kSessionParameterError for a value of the wrong kind, kPropertyNotSupportedError for one
// this Baseline encoder cannot honour.
OsStatus Validate(CompressionProperty key, const PropertyValue& value) {
    switch (key) {
        case CompressionProperty::kExpectedFrameRate:
        case CompressionProperty::kAverageBitRate:
            return IsPositiveInteger(value) ? kNoError : kSessionParameterError;
        // Zero is allowed here; PrepareLocked takes a zero key frame interval to mean no periodic
        // key frames.
        case CompressionProperty::kMaxKeyFrameInterval:
        case CompressionProperty::kMaxFrameDelayCount:
            return IsCountOrZero(value) ? kNoError : kSessionParameterError;
        case CompressionProperty::kPixelAspectRatio: {
            if (As<NullValue>(value) != nullptr) {
                return kNoError;
            }
            const auto* ratio = As<PixelAspectRatio>(value);
            return ratio != nullptr && ratio->horizontalSpacing > 0 && ratio->verticalSpacing > 0
                       ? kNoError
                       : kSessionParameterError;
        }
        case CompressionProperty::kAllowFrameReordering:
        case CompressionProperty::kRealTime:
            return As<bool>(value) != nullptr ? kNoError : kSessionParameterError;
        case CompressionProperty::kDataRateLimits: {
            // The list holds pairs of bytes and seconds, hence the even count.
            const auto* limits = As<std::vector<double>>(value);
            if (limits == nullptr || limits->empty() || limits->size() % 2 != 0) {
                return kSessionParameterError;
            }
            for (const double limit : *limits) {
                // Written as a negation so that NaN is refused as well. It also keeps MaxBitRate
                // from dividing by zero.
                if (!(limit > 0)) {
                    return kSessionParameterError;
                }
            }
            return kNoError;
        }
        case CompressionProperty::kProfileLevel: {
            const auto* level = As<std::string>(value);
            if (level == nullptr) {
                return kSessionParameterError;
            }
            return *level == kProfileLevelH264Baseline31 || *level == kProfileLevelH264Baseline42
                       ? kNoError
                       : kPropertyNotSupportedError;
        }
        case CompressionProperty::kH264EntropyMode: {
            const auto* mode = As<std::string>(value);
            if (mode == nullptr) {
                return kSessionParameterError;
            }
            return *mode == kH264EntropyModeCavlc ? kNoError : kPropertyNotSupportedError;
        }
        case CompressionProperty::kFieldCount: {
            const auto* count = As<int32_t>(value);
            if (count == nullptr) {
                return kSessionParameterError;
            }
            return *count == 1 ? kNoError : kPropertyNotSupportedError;
        }
    }
    return kPropertyNotSupportedError;
}

}  // namespace

// The encoder and its output thread. The thread holds the worker, so that a session released from
// a handler on that thread leaves the worker alive until the handler returns.
class CompressionSession::Worker final : public std::enable_shared_from_this<Worker> {
public:
    // Takes ownership of the encoder, which the destructor destroys.
    Worker(int32_t width, int32_t height, ISVCEncoder* encoder) : width_(width), height_(height), encoder_(encoder) {}

    ~Worker() {
        // Only an encoder whose initialisation succeeded is uninitialised; destroying it is due in
        // either case.
        if (prepared_) {
            encoder_->Uninitialize();
        }
        WelsDestroySVCEncoder(encoder_);
    }

    // Separate from the constructor, because shared_from_this needs a shared_ptr that already owns
    // the worker. The thread then holds the worker until Run returns, so dropping the session's
    // pointer alone would not end it: Invalidate must be called.
    void Start() {
        thread_ = std::thread([self = shared_from_this()] { self->Run(); });
        // Kept apart from thread_, whose own id is cleared by detach and join. It is set before
        // Create hands out the session, hence before a handler can compare against it.
        threadId_ = thread_.get_id();
    }

    OsStatus SetProperty(CompressionProperty key, const PropertyValue& value) {
        if (PlatformFaults::refusedProperty.load() == static_cast<int>(key) &&
            PlatformFaults::refusedPropertyStatus.load() != kNoError) {
            return PlatformFaults::refusedPropertyStatus.load();
        }
        // The encoder's mutex comes first, as in Encode, so the two cannot deadlock against each
        // other; it also keeps ApplyLive from touching the encoder while a frame is being encoded.
        std::lock_guard<std::mutex> encoderGuard(encoderMutex_);
        std::lock_guard<std::mutex> guard(mutex_);
        if (invalidated_) {
            return kInvalidSessionError;
        }
        const OsStatus valid = Validate(key, value);
        if (valid != kNoError) {
            return valid;
        }
        // Stored even when the encoder is not prepared yet, since PrepareLocked reads its settings
        // from here.
        properties_[key] = value;
        if (prepared_) {
            ApplyLive(key);
        }
        return kNoError;
    }

    // Needs only mutex_ and so does not wait for a frame being encoded. A property that was not
    // set gives none, even where the encoder runs with a default for it.
    boost::optional<PropertyValue> CopyProperty(CompressionProperty key) const {
        std::lock_guard<std::mutex> guard(mutex_);
        const auto found = properties_.find(key);
        if (found == properties_.end()) {
            return boost::none;
        }
        return found->second;
    }

    // Optional for callers: Encode prepares too, so calling this merely moves the cost ahead of
    // the first frame.
    OsStatus Prepare() {
        std::lock_guard<std::mutex> encoderGuard(encoderMutex_);
        return PrepareLocked();
    }

    OsStatus Submit(const std::shared_ptr<PixelBuffer>& picture, const Time& presentationTime, const Time& duration,
                    bool forceKeyFrame, uint32_t* infoFlags, OutputHandler handler) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (invalidated_) {
            return kInvalidSessionError;
        }
        // A handler that submits from the output thread must not wait for room, as that thread is
        // the one that makes it. The queue can therefore exceed kMaxPendingFrames by such frames.
        if (std::this_thread::get_id() != threadId_) {
            room_.wait(lock, [this] { return invalidated_ || jobs_.size() < kMaxPendingFrames; });
            // Invalidate also ends the wait, and a frame queued after it would stay without anyone
            // to take it.
            if (invalidated_) {
                return kInvalidSessionError;
            }
        }
        jobs_.push_back(Job{picture, presentationTime, duration, forceKeyFrame, std::move(handler)});
        if (infoFlags != nullptr) {
            *infoFlags = kEncodeInfoAsynchronous;
        }
        // Under the lock: a handler of this frame may end the session, and the worker with it.
        wake_.notify_one();
        return kNoError;
    }

    OsStatus Complete() {
        // On the output thread this would wait for the very job that is calling it.
        if (std::this_thread::get_id() == threadId_) {
            return kSessionParameterError;
        }
        std::unique_lock<std::mutex> lock(mutex_);
        if (invalidated_) {
            return kInvalidSessionError;
        }
        // An empty queue is not enough, because the last frame leaves it before it is encoded. An
        // Invalidate during the wait ends it as well, and the result is still kNoError.
        done_.wait(lock, [this] { return invalidated_ || (jobs_.empty() && !busy_); });
        return kNoError;
    }

    void Invalidate() {
        std::deque<Job> dropped;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            if (invalidated_) {
                return;
            }
            // Set under the lock before anything else, so a nested or second call returns at once
            // and the thread is joined or detached only once.
            invalidated_ = true;
            // Frames still waiting are discarded without a call to their handlers. Swapping them
            // out lets their captures be destroyed after the lock is released.
            dropped.swap(jobs_);
        }
        wake_.notify_all();
        room_.notify_all();
        done_.notify_all();
        // Their handlers' captures may hold the session's owner, which may invalidate again.
        dropped.clear();
        // A thread cannot join itself. When a handler ends the session the thread is detached
        // instead, and Run returns after that handler, its own pointer keeping the worker alive
        // until then. Other callers wait until the frame in progress has been delivered.
        if (std::this_thread::get_id() == threadId_) {
            thread_.detach();
        } else if (thread_.joinable()) {
            thread_.join();
        }
    }

private:
    struct Job {
        std::shared_ptr<PixelBuffer> picture;
        Time presentationTime;
        Time duration;
        bool forceKeyFrame = false;
        OutputHandler handler;
    };

    void Run() {
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return invalidated_ || !jobs_.empty(); });
                if (invalidated_) {
                    return;
                }
                job = std::move(jobs_.front());
                jobs_.pop_front();
                // Set under the same lock as the removal, so Complete cannot see an empty queue
                // and an idle thread while this frame is still to be encoded.
                busy_ = true;
            }
            room_.notify_all();
            Encode(job);
            // The handler and its captures go on this thread, after it has run.
            job = Job{};
            {
                // Comes after the job is cleared, so when Complete returns the handlers have run
                // and their captures are gone too.
                std::lock_guard<std::mutex> guard(mutex_);
                busy_ = false;
            }
            done_.notify_all();
        }
    }

    // The sample is owned by the caller's stack frame, so the pointer holds only for the duration
    // of the handler.
    static void Deliver(const OutputHandler& handler, OsStatus status, uint32_t flags, const SampleBuffer* sample) {
        try {
            handler(status, flags, sample);
        } catch (...) {
            // A handler's failure ends at the platform's boundary.
        }
    }

    // Reads properties_ without locking; callers hold mutex_. A missing value and one of another
    // kind both give the fallback.
    int32_t IntegerProperty(CompressionProperty key, int32_t fallback) const {
        const auto found = properties_.find(key);
        const int32_t* value = found == properties_.end() ? nullptr : As<int32_t>(found->second);
        return value != nullptr ? *value : fallback;
    }

    // Bits per second of the data-rate limit; 0 without one.
    int32_t MaxBitRate() const {
        const auto found = properties_.find(CompressionProperty::kDataRateLimits);
        const auto* limits = found == properties_.end() ? nullptr : As<std::vector<double>>(found->second);
        if (limits == nullptr) {
            return 0;
        }
        // Only the first pair counts: 125000 bytes in 2 seconds give 125000 * 8 / 2 = 500000 bits
        // per second. The result is capped before the cast, which is undefined for a double beyond
        // int32_t.
        const double bits = (*limits)[0] * 8 / (*limits)[1];
        return bits >= std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                           : static_cast<int32_t>(bits);
    }

    void ApplyLive(CompressionProperty key) {
        switch (key) {
            case CompressionProperty::kExpectedFrameRate: {
                float rate = static_cast<float>(IntegerProperty(key, 30));
                encoder_->SetOption(ENCODER_OPTION_FRAME_RATE, &rate);
                break;
            }
            case CompressionProperty::kAverageBitRate:
            case CompressionProperty::kDataRateLimits:
                ApplyBitRates();
                break;
            default:
                break;  // read at the next preparation only
        }
    }

    // The average and the limit as they stand, the platform taking them in either order. OpenH264 refuses a
    // target above the maximum its layer holds: a higher maximum goes first, a lower one after the target,
    // and an average above the limit is held at the limit.
    void ApplyBitRates() {
        const int32_t limit = MaxBitRate();
        const int32_t average = IntegerProperty(CompressionProperty::kAverageBitRate, kDefaultBitRate);
        // With an average of 400000 and a limit of 300000 the target is 300000. The stored average
        // stays as it was, so raising the limit later brings it back.
        const int32_t target = limit > 0 ? std::min(average, limit) : average;
        SBitrateInfo held{};
        held.iLayer = SPATIAL_LAYER_0;
        const bool hasMaximum =
            encoder_->GetOption(ENCODER_OPTION_MAX_BITRATE, &held) == 0 && held.iBitrate != UNSPECIFIED_BIT_RATE;
        const auto setMaximum = [this, limit] {
            if (limit <= 0) {
                return;
            }
            // Sets the layer's own maximum and the overall one, the pair that PrepareLocked fills
            // in as iMaxSpatialBitrate and iMaxBitrate.
            for (const LAYER_NUM layer : {SPATIAL_LAYER_0, SPATIAL_LAYER_ALL}) {
                SBitrateInfo info{};
                info.iLayer = layer;
                info.iBitrate = limit;
                encoder_->SetOption(ENCODER_OPTION_MAX_BITRATE, &info);
            }
        };
        const auto setTarget = [this, target] {
            SBitrateInfo info{};
            info.iLayer = SPATIAL_LAYER_ALL;
            info.iBitrate = target;
            encoder_->SetOption(ENCODER_OPTION_BITRATE, &info);
        };
        // Lowering a held maximum of 500000 to 300000 sets the target to 300000 first. Raising it
        // to 600000 takes the other branch, so the new target already fits when it is set.
        if (hasMaximum && (limit <= 0 || limit < held.iBitrate)) {
            setTarget();
            setMaximum();
        } else {
            setMaximum();
            setTarget();
        }
    }

    // The caller holds encoderMutex_, while mutex_ is taken here. Once the encoder is prepared
    // this does nothing, so Encode can call it for each frame.
    OsStatus PrepareLocked() {
        std::lock_guard<std::mutex> guard(mutex_);
        if (invalidated_) {
            return kInvalidSessionError;
        }
        if (prepared_) {
            return kNoError;
        }
        SEncParamExt parameters;
        if (encoder_->GetDefaultParams(&parameters) != 0) {
            return kSessionParameterError;
        }
        const int32_t framesPerSecond = IntegerProperty(CompressionProperty::kExpectedFrameRate, 30);
        const int32_t bitRate = IntegerProperty(CompressionProperty::kAverageBitRate, kDefaultBitRate);
        const int32_t keyFrameInterval = IntegerProperty(CompressionProperty::kMaxKeyFrameInterval, 0);
        const auto level = properties_.find(CompressionProperty::kProfileLevel);
        const auto* levelName = level == properties_.end() ? nullptr : As<std::string>(level->second);
        parameters.iUsageType = CAMERA_VIDEO_REAL_TIME;
        parameters.iPicWidth = width_;
        parameters.iPicHeight = height_;
        parameters.iMaxBitrate = MaxBitRate() > 0 ? MaxBitRate() : UNSPECIFIED_BIT_RATE;
        // The same cap as in ApplyBitRates, so a limit set before preparation has the same effect
        // as one set after it.
        parameters.iTargetBitrate = MaxBitRate() > 0 ? std::min(bitRate, MaxBitRate()) : bitRate;
        parameters.iRCMode = RC_BITRATE_MODE;
        parameters.fMaxFrameRate = static_cast<float>(framesPerSecond);
        parameters.iSpatialLayerNum = 1;
        auto& layer = parameters.sSpatialLayers[0];
        layer.iVideoWidth = width_;
        layer.iVideoHeight = height_;
        layer.fFrameRate = static_cast<float>(framesPerSecond);
        // The only spatial layer carries the whole stream, so its size, rate and bit rates repeat
        // the overall ones.
        layer.iSpatialBitrate = parameters.iTargetBitrate;
        layer.iMaxSpatialBitrate = parameters.iMaxBitrate;
        layer.uiProfileIdc = PRO_BASELINE;
        // Validate admits just two level names, so no name or the other one means level 4.2.
        layer.uiLevelIdc = levelName != nullptr && *levelName == kProfileLevelH264Baseline31 ? LEVEL_3_1 : LEVEL_4_2;
        // Without an interval the period is the largest the field can hold, which in practice
        // leaves key frames to the first frame and to forceKeyFrame.
        parameters.uiIntraPeriod =
            keyFrameInterval > 0 ? static_cast<uint32_t>(keyFrameInterval) : std::numeric_limits<uint32_t>::max();
        parameters.eSpsPpsIdStrategy = CONSTANT_ID;
        parameters.bEnableFrameSkip = false;
        // A failure leaves prepared_ false, so the next frame or Prepare tries again with the
        // properties as they are then.
        if (encoder_->InitializeExt(&parameters) != 0) {
            return kSessionParameterError;
        }
        int format = videoFormatI420;
        encoder_->SetOption(ENCODER_OPTION_DATAFORMAT, &format);
        prepared_ = true;
        return kNoError;
    }

    // The picture as OpenH264 takes it: planar 4:2:0, at the session's size from the top left.
    bool ToSource(PixelBuffer& picture, SSourcePicture* source) {
        source->iColorFormat = videoFormatI420;
        source->iPicWidth = width_;
        source->iPicHeight = height_;
        // Rounded up as 4:2:0 requires for odd sizes. Create admits only even ones, so 640x480
        // gives 320x240.
        const size_t chromaWidth = (static_cast<size_t>(width_) + 1) / 2;
        const size_t chromaHeight = (static_cast<size_t>(height_) + 1) / 2;
        switch (picture.GetPixelFormatType()) {
            case kPixelFormatI420:
                // Nothing is copied: the source points into the picture, which the job keeps alive
                // until the frame has been encoded.
                for (int plane = 0; plane < 3; ++plane) {
                    source->iStride[plane] = static_cast<int>(picture.GetBytesPerRowOfPlane(plane));
                    source->pData[plane] = picture.GetPlaneMemory(plane);
                }
                return true;
            case kPixelFormatNv12VideoRange:
            case kPixelFormatNv12FullRange: {
                // Only the interleaved chroma is split, the luma being used in place. For 640x480
                // the buffer takes 320 * 240 * 2 = 153600 bytes, with V starting at 76800. Video
                // and full range go the same way, without conversion between them.
                chroma_.resize(chromaWidth * chromaHeight * 2);
                uint8_t* u = chroma_.data();
                uint8_t* v = u + chromaWidth * chromaHeight;
                libyuv::SplitUVPlane(picture.GetPlaneMemory(1), static_cast<int>(picture.GetBytesPerRowOfPlane(1)), u,
                                     static_cast<int>(chromaWidth), v, static_cast<int>(chromaWidth),
                                     static_cast<int>(chromaWidth), static_cast<int>(chromaHeight));
                source->iStride[0] = static_cast<int>(picture.GetBytesPerRowOfPlane(0));
                source->iStride[1] = source->iStride[2] = static_cast<int>(chromaWidth);
                source->pData[0] = picture.GetPlaneMemory(0);
                source->pData[1] = u;
                source->pData[2] = v;
                return true;
            }
            default: {
                const size_t lumaSize = static_cast<size_t>(width_) * static_cast<size_t>(height_);
                // Packed formats need all three planes, so chroma_ holds the luma too: 307200 +
                // 153600 = 460800 bytes for 640x480.
                chroma_.resize(lumaSize + chromaWidth * chromaHeight * 2);
                uint8_t* y = chroma_.data();
                uint8_t* u = y + lumaSize;
                uint8_t* v = u + chromaWidth * chromaHeight;
                const uint8_t* packed = picture.GetPlaneMemory(0);
                const int stride = static_cast<int>(picture.bytesPerRow_[0]);
                const int w = static_cast<int>(chromaWidth);
                // Stays -1 for a pixel format not named below, which makes Encode report
                // kPixelTransferNotSupportedError.
                int result = -1;
                if (picture.GetPixelFormatType() == kPixelFormatUyvy) {
                    result = libyuv::UYVYToI420(packed, stride, y, width_, u, w, v, w, width_, height_);
                } else if (picture.GetPixelFormatType() == kPixelFormat32Bgra) {
                    // libyuv names these formats by the little-endian word, so its ARGB is B, G,
                    // R, A in memory. That is why the names here and in the next branch look
                    // swapped.
                    result = libyuv::ARGBToI420(packed, stride, y, width_, u, w, v, w, width_, height_);
                } else if (picture.GetPixelFormatType() == kPixelFormat32Argb) {
                    result = libyuv::BGRAToI420(packed, stride, y, width_, u, w, v, w, width_, height_);
                }
                source->iStride[0] = width_;
                source->iStride[1] = source->iStride[2] = w;
                source->pData[0] = y;
                source->pData[1] = u;
                source->pData[2] = v;
                return result == 0;
            }
        }
    }

    // Milliseconds since the first frame: OpenH264's rate control takes the steps between its time stamps
    // for the frame rate, from 0 on. A frame without a valid presentation time follows the last one by its
    // duration (or a thirtieth of a second).
    int64_t TimeStampMilliseconds(const Job& job) {
        const auto milliseconds = [](const Time& time) {
            // Multiplied before the division to keep the fraction of a second: 3000 at a timescale
            // of 90000 gives 33 ms, where dividing first would give 0.
            return static_cast<int64_t>(time.value) * 1000 / time.timescale;
        };
        const int64_t step = job.duration.valid && job.duration.timescale > 0 ? milliseconds(job.duration) : 33;
        const int64_t next = timeStamped_ ? lastTimeStamp_ + step : 0;
        int64_t stamp = next;
        if (job.presentationTime.valid && job.presentationTime.timescale > 0) {
            const int64_t presentation = milliseconds(job.presentationTime);
            if (!hasTimeBase_) {
                hasTimeBase_ = true;
                // Places the first timed frame where the stream has got to. If it opens the stream
                // at 10000 ms the base is 10000 and the stamp 0. After two untimed frames stamped
                // 0 and 33, next is 66, so a time of 5000 gives a base of 4934 and a stamp of 66.
                timeBase_ = presentation - next;
            }
            // A frame presented before the base is held at 0.
            stamp = std::max<int64_t>(0, presentation - timeBase_);
        }
        timeStamped_ = true;
        lastTimeStamp_ = stamp;
        return stamp;
    }

    void Encode(Job& job) {
        // Held to the end of the method, because the encoded units lie in the encoder's own
        // buffers until they are copied below.
        std::lock_guard<std::mutex> encoderGuard(encoderMutex_);
        // If the session was invalidated after this job left the queue, the handler learns it here
        // through kInvalidSessionError.
        const OsStatus prepared = PrepareLocked();
        if (prepared != kNoError) {
            Deliver(job.handler, prepared, 0, nullptr);
            return;
        }
        SSourcePicture source{};
        if (!ToSource(*job.picture, &source)) {
            Deliver(job.handler, kPixelTransferNotSupportedError, 0, nullptr);
            return;
        }
        source.uiTimeStamp = TimeStampMilliseconds(job);
        if (job.forceKeyFrame) {
            encoder_->ForceIntraFrame(true, -1);
        }
        SFrameBSInfo info{};
        if (encoder_->EncodeFrame(&source, &info) != 0) {
            Deliver(job.handler, kSessionParameterError, 0, nullptr);
            return;
        }
        // Looked at after encoding, so the encoder has moved on by a frame even though the handler
        // gets an error.
        const OsStatus outputFault = PlatformFaults::pictureStatus.load();
        if (outputFault != kNoError) {
            Deliver(job.handler, outputFault, 0, nullptr);
            return;
        }
        // A dropped frame is no error: the handler gets kNoError, the dropped flag and no sample.
        if (PlatformFaults::dropEncodedFrames.load() || info.eFrameType == videoFrameTypeSkip ||
            info.eFrameType == videoFrameTypeInvalid) {
            Deliver(job.handler, kNoError, kEncodeInfoFrameDropped, nullptr);
            return;
        }
        std::vector<uint8_t> data;
        data.reserve(static_cast<size_t>(info.iFrameSizeInBytes) + 16);
        const uint8_t* sps = nullptr;
        int spsSize = 0;
        const uint8_t* pps = nullptr;
        int ppsSize = 0;
        for (int i = 0; i < info.iLayerNum; ++i) {
            const auto& layer = info.sLayerInfo[i];
            const uint8_t* unit = layer.pBsBuf;
            for (int n = 0; n < layer.iNalCount; ++n) {
                const uint8_t* start = unit;
                int size = layer.pNalLengthInByte[n];
                // Units lie back to back and their lengths include the start codes, so the full
                // size is added before StripStartCode shortens the local copy.
                unit += size;
                StripStartCode(start, size);
                if (size <= 0) {
                    continue;
                }
                // The low five bits of the first byte are the NAL unit type: 0x67 gives 7, a
                // sequence parameter set, and 0x65 gives 5, an IDR slice.
                const uint8_t type = start[0] & 0x1F;
                if (type == kSequenceParameterSet) {
                    sps = start;
                    spsSize = size;
                } else if (type == kPictureParameterSet) {
                    pps = start;
                    ppsSize = size;
                } else {
                    const auto length = static_cast<uint32_t>(size);
                    // Each unit gets its length in front as four big-endian bytes in place of the
                    // start code: 300 becomes 00 00 01 2C. The 4 passed to
                    // CreateFromH264ParameterSets states this prefix size and must change with it.
                    const uint8_t prefix[] = {static_cast<uint8_t>(length >> 24), static_cast<uint8_t>(length >> 16),
                                              static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
                    data.insert(data.end(), prefix, prefix + 4);
                    data.insert(data.end(), start, start + size);
                }
            }
        }
        // Parameter sets go into the format description instead of the data. A frame that does not
        // bring both keeps the earlier description.
        if (sps != nullptr && pps != nullptr) {
            const uint8_t* sets[] = {sps, pps};
            const size_t sizes[] = {static_cast<size_t>(spsSize), static_cast<size_t>(ppsSize)};
            VideoFormatDescription::CreateFromH264ParameterSets(sets, sizes, 2, 4, &formatDescription_, width_,
                                                                height_);
        }
        // Only an IDR frame counts as a sync point; an intra frame of another type is marked like
        // the rest.
        const bool sync = info.eFrameType == videoFrameTypeIDR;
        std::vector<SampleBuffer::Attachments> attachments{sync ? SampleBuffer::Attachments{}
                                                                : SampleBuffer::Attachments{true, boost::none}};
        const auto sample = std::make_shared<SampleBuffer>(
            std::make_shared<BlockBuffer>(std::vector<std::vector<uint8_t>>{std::move(data)}), formatDescription_,
            nullptr, std::vector<SampleTimingInfo>{{job.duration, job.presentationTime, kTimeInvalid}},
            std::move(attachments));
        Deliver(job.handler, kNoError, 0, sample.get());
    }

    static constexpr int32_t kDefaultBitRate = 400000;

    const int32_t width_;
    const int32_t height_;
    // Guards the encoder; taken before mutex_.
    std::mutex encoderMutex_;
    ISVCEncoder* const encoder_;
    // Written with both mutexes held. The destructor reads it without them, when nobody else holds
    // the worker any more.
    bool prepared_ = false;
    // The presentation time, in milliseconds, that time stamp 0 stands for; the last time stamp given.
    bool hasTimeBase_ = false;
    int64_t timeBase_ = 0;
    bool timeStamped_ = false;
    int64_t lastTimeStamp_ = 0;
    // Kept between frames to save allocations; its contents last until the next conversion, which
    // is enough for the encode call that reads them.
    std::vector<uint8_t> chroma_;
    // Parameter sets of the stream so far, given with every sample; the output thread's.
    std::shared_ptr<const VideoFormatDescription> formatDescription_;

    // Guards jobs_, busy_, invalidated_ and properties_.
    mutable std::mutex mutex_;
    // wake_ tells the output thread of a job, room_ tells submitters of a free place and done_
    // tells Complete that a frame is finished. Invalidate notifies all three, since each wait also
    // ends on invalidated_.
    std::condition_variable wake_;
    std::condition_variable room_;
    std::condition_variable done_;
    std::deque<Job> jobs_;
    bool busy_ = false;
    bool invalidated_ = false;
    std::map<CompressionProperty, PropertyValue> properties_;
    std::thread thread_;
    std::thread::id threadId_;
};

OsStatus CompressionSession::Create(int32_t width, int32_t height, std::unique_ptr<CompressionSession>* out) {
    const OsStatus fault = PlatformFaults::sessionCreateStatus.load();
    if (fault != kNoError) {
        return fault;
    }
    // Even sizes let the halved chroma planes cover the picture exactly. On every failure path the
    // caller's pointer is left untouched.
    if (out == nullptr || width < 16 || height < 16 || width % 2 != 0 || height % 2 != 0) {
        return kSessionParameterError;
    }
    ISVCEncoder* encoder = nullptr;
    if (WelsCreateSVCEncoder(&encoder) != 0 || encoder == nullptr) {
        return kSessionParameterError;
    }
    auto worker = std::make_shared<Worker>(width, height, encoder);
    worker->Start();
    out->reset(new CompressionSession(width, height, std::move(worker)));
    return kNoError;
}

CompressionSession::CompressionSession(int32_t width, int32_t height, std::shared_ptr<Worker> worker)
    : width_(width), height_(height), worker_(std::move(worker)) {}

// Needed because the output thread holds the worker as well: without it the thread would go on
// waiting for jobs.
CompressionSession::~CompressionSession() {
    Invalidate();
}

OsStatus CompressionSession::SetProperty(CompressionProperty key, const PropertyValue& value) {
    return worker_->SetProperty(key, value);
}

boost::optional<PropertyValue> CompressionSession::CopyProperty(CompressionProperty key) const {
    return worker_->CopyProperty(key);
}

OsStatus CompressionSession::PrepareToEncodeFrames() {
    return worker_->Prepare();
}

OsStatus CompressionSession::EncodeFrame(const std::shared_ptr<PixelBuffer>& picture, const Time& presentationTime,
                                         const Time& duration, const EncodeFrameOptions* options, uint32_t* infoFlags,
                                         OutputHandler handler) {
    const OsStatus injected = PlatformFaults::encodeCallStatus.load();
    if (injected != kNoError) {
        // Ends the real worker too, so later calls also report an invalid session, as they would
        // after a genuine loss.
        if (injected == kInvalidSessionError) {
            worker_->Invalidate();
        }
        return injected;
    }
    // A larger picture is accepted and cropped from the top left, while a smaller one would have
    // its planes read past their end.
    if (!picture || picture->GetWidth() < static_cast<size_t>(width_) ||
        picture->GetHeight() < static_cast<size_t>(height_)) {
        return kSessionParameterError;
    }
    return worker_->Submit(picture, presentationTime, duration, options != nullptr && options->forceKeyFrame, infoFlags,
                           std::move(handler));
}

OsStatus CompressionSession::CompleteFrames(const Time& /*untilPresentationTime*/) {
    // The time is ignored: the call waits until the queue is empty and the output thread idle.
    return worker_->Complete();
}

void CompressionSession::Invalidate() {
    worker_->Invalidate();
}

}  // namespace apple
}  // namespace platform
}  // namespace media
}  // namespace tavrin
