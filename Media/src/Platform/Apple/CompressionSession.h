#pragma once

#include "Platform/Apple/PlatformStatus.h"
#include "Platform/Apple/Time.h"

#include <boost/optional.hpp>
#include <boost/variant.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace platform {
namespace apple {

class PixelBuffer;
class SampleBuffer;

// The compression session's properties, by the platform's key names.
enum class CompressionProperty : int {
    kExpectedFrameRate,
    kMaxKeyFrameInterval,
    kPixelAspectRatio,
    kAllowFrameReordering,
    kAverageBitRate,
    kDataRateLimits,
    kRealTime,
    kProfileLevel,
    kH264EntropyMode,
    kFieldCount,
    kMaxFrameDelayCount,
};

struct NullValue {};
struct PixelAspectRatio {
    int32_t horizontalSpacing = 0;
    int32_t verticalSpacing = 0;
};
// A property's value: null, a boolean, an integer, an array of numbers, a pixel aspect ratio or a
// named constant.
using PropertyValue = boost::variant<NullValue, bool, int32_t, std::vector<double>, PixelAspectRatio, std::string>;

constexpr const char* kProfileLevelH264Baseline31 = "H264_Baseline_3_1";
constexpr const char* kProfileLevelH264Baseline42 = "H264_Baseline_4_2";
constexpr const char* kH264EntropyModeCavlc = "CAVLC";

// Options of one submitted frame.
struct EncodeFrameOptions {
    bool forceKeyFrame = false;
};

// An H.264 compression session, Baseline profile, over OpenH264. Frames are encoded in submission
// order on the session's own output thread, which hands each to its handler as a sample of 4-byte
// length-prefixed NAL units whose format description holds the SPS and PPS and whose attachment
// says NotSync for a frame that is not an IDR picture. The handler, and what it captured, are
// released on that thread once it has run.
class CompressionSession final {
public:
    // Status, information flags and the sample (null when the frame was dropped).
    using OutputHandler = std::function<void(OsStatus status, uint32_t infoFlags, const SampleBuffer* sample)>;
    // Submitted frames waiting for the encoder before a submission waits for room.
    static constexpr size_t kMaxPendingFrames = 4;

    static OsStatus Create(int32_t width, int32_t height, std::unique_ptr<CompressionSession>* out);
    // Invalidates the session.
    ~CompressionSession();
    CompressionSession(const CompressionSession&) = delete;
    CompressionSession& operator=(const CompressionSession&) = delete;

    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }

    // kPropertyNotSupportedError for a value this encoder cannot take, kSessionParameterError for a
    // value of the wrong kind.
    OsStatus SetProperty(CompressionProperty key, const PropertyValue& value);
    // The value last set, if any.
    boost::optional<PropertyValue> CopyProperty(CompressionProperty key) const;

    // Starts the encoder with the properties set so far; the first frame does it when not done before.
    OsStatus PrepareToEncodeFrames();
    // Queues the picture, retained, for the output thread; the part beyond the session's size is
    // ignored. Waits while kMaxPendingFrames are queued.
    OsStatus EncodeFrame(const std::shared_ptr<PixelBuffer>& picture, const Time& presentationTime,
                         const Time& duration, const EncodeFrameOptions* options, uint32_t* infoFlags,
                         OutputHandler handler);
    // Returns once every frame submitted so far has been handed to its handler. Called from the
    // output thread, where waiting would never end, it returns kSessionParameterError at once.
    OsStatus CompleteFrames(const Time& untilPresentationTime);
    // Ends the session: frames not yet encoded are dropped unseen and the output thread ends (from
    // itself, once its handler returns). Later calls report kInvalidSessionError.
    void Invalidate();

private:
    class Worker;

    CompressionSession(int32_t width, int32_t height, std::shared_ptr<Worker> worker);

    const int32_t width_;
    const int32_t height_;
    const std::shared_ptr<Worker> worker_;
};

}  // namespace apple
}  // namespace platform
}  // namespace media
}  // namespace tavrin
