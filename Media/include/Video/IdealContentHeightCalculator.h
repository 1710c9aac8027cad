#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Observable/IObservable.h"
#include "Common/Observable/ISubject.h"
#include "Media/Video/AspectRatioMode.h"
#include "Pipeline/Video/Dimensions.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>

namespace tavrin {
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace media {
namespace video {

// How many pixels high video content is on screen, from the viewport size, the content size and the
// renderer's aspect-ratio mode. Emits once a viewport size is known, then only changes of 50 pixels
// or more; late subscribers get the last height.
class IdealContentHeightCalculator final {
public:
    using DimensionsObservable = observable::IObservable<pipeline::video::Dimensions, std::exception>;
    using AspectRatioModeObservable = observable::IObservable<AspectRatioMode, std::exception>;
    using HeightObservable = observable::IObservable<uint64_t, std::exception>;

    static constexpr pipeline::video::Dimensions kInitialContentSize{16, 9};
    static constexpr uint64_t kMinimumChange = 50;

    IdealContentHeightCalculator(const std::shared_ptr<observable::ObservableFactory>& observableFactory,
                                 const std::shared_ptr<DimensionsObservable>& viewportSizes,
                                 const std::shared_ptr<DimensionsObservable>& contentSizes,
                                 const std::shared_ptr<AspectRatioModeObservable>& aspectRatioModes);
    ~IdealContentHeightCalculator();
    IdealContentHeightCalculator(const IdealContentHeightCalculator&) = delete;
    IdealContentHeightCalculator& operator=(const IdealContentHeightCalculator&) = delete;

    std::shared_ptr<HeightObservable> GetIdealContentHeightObservable() const { return heights_; }

    const std::shared_ptr<observable::ObservableFactory>& GetObservableFactory() const { return observableFactory_; }
    const std::shared_ptr<DimensionsObservable>& GetFirstDimensions() const { return firstDimensions_; }
    const std::shared_ptr<DimensionsObservable>& GetSecondDimensions() const { return secondDimensions_; }
    const std::shared_ptr<AspectRatioModeObservable>& GetAspectRatioMode() const { return aspectRatioMode_; }

private:
    // Called with the lock held and a viewport size known.
    uint64_t CalculateIdealContentHeight() const;
    void EmitIfChanged();

    const std::shared_ptr<observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<DimensionsObservable> firstDimensions_;
    const std::shared_ptr<DimensionsObservable> secondDimensions_;
    const std::shared_ptr<AspectRatioModeObservable> aspectRatioMode_;
    const std::shared_ptr<observable::ISubject<uint64_t, std::exception>> heights_;
    std::mutex mutex_;
    AspectRatioMode mode_ = AspectRatioMode::Fill;
    pipeline::video::Dimensions contentSize_ = kInitialContentSize;
    boost::optional<pipeline::video::Dimensions> viewportSize_;
    boost::optional<uint64_t> lastEmittedHeight_;
    std::unique_ptr<disposable::IDisposable> viewportSubscription_;
    std::unique_ptr<disposable::IDisposable> contentSubscription_;
    std::unique_ptr<disposable::IDisposable> modeSubscription_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
