#pragma once

#include "Common/Observable/IObservable.h"
#include "Media/Video/AspectRatioMode.h"
#include "Pipeline/Video/Dimensions.h"

#include <exception>
#include <memory>

namespace tavrin {
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace media {
namespace video {

// Works out the ideal height of content from two observed dimensions and the aspect ratio mode.
class IdealContentHeightCalculator final {
public:
    using DimensionsObservable = observable::IObservable<pipeline::video::Dimensions, std::exception>;
    using AspectRatioModeObservable = observable::IObservable<AspectRatioMode, std::exception>;

    IdealContentHeightCalculator(const std::shared_ptr<observable::ObservableFactory>& observableFactory,
                                 const std::shared_ptr<DimensionsObservable>& firstDimensions,
                                 const std::shared_ptr<DimensionsObservable>& secondDimensions,
                                 const std::shared_ptr<AspectRatioModeObservable>& aspectRatioMode)
        : observableFactory_(observableFactory),
          firstDimensions_(firstDimensions),
          secondDimensions_(secondDimensions),
          aspectRatioMode_(aspectRatioMode) {}

    const std::shared_ptr<observable::ObservableFactory>& GetObservableFactory() const { return observableFactory_; }
    const std::shared_ptr<DimensionsObservable>& GetFirstDimensions() const { return firstDimensions_; }
    const std::shared_ptr<DimensionsObservable>& GetSecondDimensions() const { return secondDimensions_; }
    const std::shared_ptr<AspectRatioModeObservable>& GetAspectRatioMode() const { return aspectRatioMode_; }

private:
    const std::shared_ptr<observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<DimensionsObservable> firstDimensions_;
    const std::shared_ptr<DimensionsObservable> secondDimensions_;
    const std::shared_ptr<AspectRatioModeObservable> aspectRatioMode_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
