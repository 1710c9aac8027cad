/*
 * Wraps an encoding strategy and passes each call on with its arguments unchanged, after checking
 * that the calls arrive on one thread. The checked methods share threadAsserter_, so initializing
 * on one thread and encoding on another counts as a violation. Nothing here locks or moves work to
 * another thread: the caller has to keep to one thread itself. Deinitialize is left out of the
 * check.
 */
#include "Media/Video/H264VideoEncodingStrategySingleThreadedDecorator.h"

#include "Common/System/TavrinDebugAssert.h"

#include <sstream>

namespace tavrin {
namespace media {
namespace video {
namespace {

// Shared start of the assertion messages. It is a plain C string at the left end of a << chain, so
// it works only where the macro puts a stream in front of it.
constexpr const char* kPrefix = "virtual void tavrin::media::video::H264VideoEncodingStrategySingleThreadedDecorator::";

}  // namespace

H264VideoEncodingStrategySingleThreadedDecorator::H264VideoEncodingStrategySingleThreadedDecorator(
    const std::shared_ptr<IH264VideoEncodingStrategy>& strategy, const std::shared_ptr<logging::Logger>& logger)
    : strategy_(strategy), logger_(logger) {}

void H264VideoEncodingStrategySingleThreadedDecorator::Initialize(
    const pipeline::video::Dimensions& dimensions, const boost::optional<pipeline::video::Dimensions>& aspectRatio,
    const pipeline::FramesPerSecond& framesPerSecond, const system::BitsPerSecond& bitRate) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_,
                                  kPrefix << "Initialize(const pipeline::video::Dimensions &, const "
                                             "boost::optional<pipeline::video::Dimensions> &, const "
                                             "pipeline::FramesPerSecondType &, const system::BitsPerSecond &)");
    strategy_->Initialize(dimensions, aspectRatio, framesPerSecond, bitRate);
}

// Has no thread check, so teardown may come from another thread: ~H264VideoEncoder calls this on
// the thread that destroys the encoder, which need not be the encoding thread.
void H264VideoEncodingStrategySingleThreadedDecorator::Deinitialize() {
    strategy_->Deinitialize();
}

// The check covers the call, not the output: the callback goes to the wrapped strategy as it is,
// and the strategy decides on which thread it runs.
void H264VideoEncodingStrategySingleThreadedDecorator::EncodeFrame(const std::shared_ptr<pipeline::Payload>& payload,
                                                                   const EncodedOutputCallback& callback) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_,
                                  kPrefix << "EncodeFrame(const std::shared_ptr<pipeline::Payload> &, const "
                                             "tavrin::media::video::IH264VideoEncodingStrategy::EncodedOutputCallback "
                                             "&)");
    strategy_->EncodeFrame(payload, callback);
}

// H264VideoEncoder calls this from ApplyFilter and not from its control handling, which only sets
// a flag; a direct call from there could trip the check.
void H264VideoEncodingStrategySingleThreadedDecorator::RequestKeyFrame() {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, kPrefix << "RequestKeyFrame()");
    strategy_->RequestKeyFrame();
}

void H264VideoEncodingStrategySingleThreadedDecorator::SetAspectRatio(
    const boost::optional<pipeline::video::Dimensions>& aspectRatio) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_,
                                  kPrefix << "SetAspectRatio(const boost::optional<pipeline::video::Dimensions> &)");
    strategy_->SetAspectRatio(aspectRatio);
}

void H264VideoEncodingStrategySingleThreadedDecorator::SetTargetBitRate(const system::BitsPerSecond& bitRate) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, kPrefix << "SetTargetBitRate(const system::BitsPerSecond &)");
    strategy_->SetTargetBitRate(bitRate);
}

void H264VideoEncodingStrategySingleThreadedDecorator::SetFramesPerSecond(
    const pipeline::FramesPerSecond& framesPerSecond) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_,
                                  kPrefix << "SetFramesPerSecond(const pipeline::FramesPerSecondType &)");
    strategy_->SetFramesPerSecond(framesPerSecond);
}

// Setting or clearing the error callback counts as use of the strategy too, so it has to happen on
// the same thread as encoding.
void H264VideoEncodingStrategySingleThreadedDecorator::SetErrorCallback(
    const boost::optional<ErrorCallback>& callback) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_,
                                  kPrefix << "SetErrorCallback(const boost::optional<ErrorCallback> &)");
    strategy_->SetErrorCallback(callback);
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
