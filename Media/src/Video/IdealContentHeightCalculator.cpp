/*
 * Works out the height at which content is shown in a viewport and publishes it through heights_.
 * Viewport size, content size and aspect ratio mode arrive as three separate streams; each
 * callback stores its value under mutex_ and then recalculates. Nothing is published before the
 * first viewport size, and changes below a minimum are held back.
 */
#include "Media/Video/IdealContentHeightCalculator.h"

#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/Subscriber.h"
#include "Common/System/Checks.h"

namespace tavrin {
namespace media {
namespace video {

// heights_ exists before the first Subscribe, so a value delivered during subscription can already
// be published.
IdealContentHeightCalculator::IdealContentHeightCalculator(
    const std::shared_ptr<observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<DimensionsObservable>& viewportSizes,
    const std::shared_ptr<DimensionsObservable>& contentSizes,
    const std::shared_ptr<AspectRatioModeObservable>& aspectRatioModes)
    : observableFactory_(observableFactory),
      firstDimensions_(viewportSizes),
      secondDimensions_(contentSizes),
      aspectRatioMode_(aspectRatioModes),
      heights_(observableFactory->CreateBehaviorSubject<uint64_t, std::exception>()) {
    viewportSubscription_ =
        viewportSizes->Subscribe(observable::Subscriber<pipeline::video::Dimensions, std::exception>(
            [this](const pipeline::video::Dimensions& size) {
                std::lock_guard<std::mutex> lock(mutex_);
                viewportSize_ = size;
                EmitIfChanged();
            }));
    contentSubscription_ = contentSizes->Subscribe(observable::Subscriber<pipeline::video::Dimensions, std::exception>(
        [this](const pipeline::video::Dimensions& size) {
            std::lock_guard<std::mutex> lock(mutex_);
            contentSize_ = size;
            // Without a viewport the size is only stored, because CalculateIdealContentHeight
            // would fail its check.
            if (viewportSize_) {
                EmitIfChanged();
            }
        }));
    modeSubscription_ = aspectRatioModes->Subscribe(
        observable::Subscriber<AspectRatioMode, std::exception>([this](const AspectRatioMode& mode) {
            std::lock_guard<std::mutex> lock(mutex_);
            mode_ = mode;
            if (viewportSize_) {
                EmitIfChanged();
            }
        }));
}

// The callbacks capture a bare this, so the subscriptions are dropped while the members they use
// still exist.
IdealContentHeightCalculator::~IdealContentHeightCalculator() {
    modeSubscription_.reset();
    contentSubscription_.reset();
    viewportSubscription_.reset();
}

// Expects mutex_ to be held. The comparison is with the last published height, not the last
// calculated one, so many small steps add up until they reach kMinimumChange.
void IdealContentHeightCalculator::EmitIfChanged() {
    const uint64_t height = CalculateIdealContentHeight();
    if (lastEmittedHeight_) {
        // The heights are unsigned, so the smaller is taken from the larger: going from 720 to 700
        // gives 20, not a wrapped value.
        const uint64_t difference =
            height > *lastEmittedHeight_ ? height - *lastEmittedHeight_ : *lastEmittedHeight_ - height;
        if (difference < kMinimumChange) {
            return;
        }
    }
    lastEmittedHeight_ = height;
    heights_->OnNext(height);
}

uint64_t IdealContentHeightCalculator::CalculateIdealContentHeight() const {
    TAVRIN_CHECK(viewportSize_.is_initialized(), "Should never be called without a valid viewport size");
    const auto& viewport = *viewportSize_;
    const double contentRatio = static_cast<double>(contentSize_.width) / static_cast<double>(contentSize_.height);
    const double viewportRatio = static_cast<double>(viewport.width) / static_cast<double>(viewport.height);
    // Height of the content at full viewport width, with the fraction dropped. For 1920x1080
    // content in a 1000x1000 viewport this is 562. The content is the wider of the two, so
    // Letterbox returns 562 and Fill returns the viewport height, 1000.
    const auto fitted = [&] { return static_cast<uint64_t>(static_cast<double>(viewport.width) / contentRatio); };
    switch (mode_) {
        case AspectRatioMode::Automatic:
        case AspectRatioMode::Fill:
            return contentRatio > viewportRatio ? viewport.height : fitted();
        case AspectRatioMode::Letterbox:
            return contentRatio > viewportRatio ? fitted() : viewport.height;
    }
    TAVRIN_FAIL("Aspect ratio mode [" << mode_ << "] is not handled");
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
