/*
 * Builds a media source that delivers black frames for a source device of type kNull. The With
 * methods only store values and return the builder for chaining; checks and construction wait for
 * BuildMediaSource. There a synthetic source is set up to make the frames, and a pipeline builder
 * with a color space conversion filter is put behind it.
 */
#include "Media/Video/NullVideoSourceBuilder.h"

#include "Media/ISourceDeviceInfo.h"
#include "Media/MediaSourceWithPayloadPipelineBuilder.h"
#include "Media/Video/ColorSpaceConversionFilter.h"
#include "Media/Video/RgbColor.h"
#include "Media/Video/SingleColorVideoPayloadProviderFactory.h"
#include "Media/Video/SyntheticVideoSourceBuilder.h"
#include "Pipeline/SourceDeviceType.h"

#include "Common/System/Checks.h"
#include "Pipeline/PayloadPipelineFactory2.h"

namespace tavrin {
namespace media {
namespace video {

IMediaSourceBuilder& NullVideoSourceBuilder::WithMediaSourceIdentifier(const pipeline::PayloadIdentifier& identifier) {
    identifier_ = identifier;
    return *this;
}

IMediaSourceBuilder& NullVideoSourceBuilder::WithSourceDevice(
    const std::shared_ptr<const ISourceDeviceInfo>& sourceDevice) {
    sourceDevice_ = sourceDevice;
    return *this;
}

IMediaSourceBuilder& NullVideoSourceBuilder::WithFramesPerSecond(uint64_t framesPerSecond) {
    framesPerSecond_ = framesPerSecond;
    return *this;
}

// Replaces an earlier set instead of adding to it. The set is used twice later, by the synthetic
// source and by the conversion filter.
IMediaSourceBuilder& NullVideoSourceBuilder::WithAcceptableOutputSampleTypes(
    const std::unordered_set<pipeline::MediaProtocol>& sampleTypes) {
    acceptableOutputSampleTypes_ = sampleTypes;
    return *this;
}

IVideoSourceBuilder& NullVideoSourceBuilder::WithDisplayDimensions(const pipeline::video::Dimensions& dimensions) {
    displayDimensions_ = dimensions;
    return *this;
}

IVideoSourceBuilder& NullVideoSourceBuilder::WithVideoSourceRotationMode(VideoSourceRotationMode rotationMode) {
    rotationMode_ = rotationMode;
    return *this;
}

IVideoSourceBuilder& NullVideoSourceBuilder::WithAutoFocusMode(AutoFocusMode autoFocusMode) {
    autoFocusMode_ = autoFocusMode;
    return *this;
}

// Leaves the stored settings as they are, so it can be called again; each call makes a new source
// from the values stored at that time.
std::shared_ptr<IMediaSource> NullVideoSourceBuilder::BuildMediaSource() const {
    // Has to come before the type check, which dereferences the device.
    TAVRIN_CHECK(sourceDevice_ != nullptr, "NullVideoSourceBuilder needs a source device");
    TAVRIN_CHECK(sourceDevice_->GetDeviceType() == pipeline::SourceDeviceType::kNull,
                 "NullVideoSourceBuilder called to build [" << sourceDevice_->GetDeviceType() << "] source");
    // Checked because the dimensions are dereferenced below; identifier, frame rate and sample
    // types are passed on without a check.
    TAVRIN_CHECK(displayDimensions_.has_value(), "NullVideoSourceBuilder needs display dimensions");

    // The color is the only thing that makes this source a null source: pacing and frame delivery
    // come from the general synthetic builder.
    const auto black = std::make_shared<SingleColorVideoPayloadProviderFactory>(
        RgbColor::kBlack, drawingPrimitiveFactory_, payloadFactory_, bufferFactory_, timeProvider_);
    SyntheticVideoSourceBuilder synthetic(bufferFactory_, payloadFactory_, black, mediaFrameReaderWorkerFactory_);
    synthetic.WithDisplayDimensions(*displayDimensions_);
    synthetic.WithMediaSourceIdentifier(identifier_);
    synthetic.WithSourceDevice(sourceDevice_);
    synthetic.WithFramesPerSecond(framesPerSecond_);
    synthetic.WithAcceptableOutputSampleTypes(acceptableOutputSampleTypes_);
    const auto source = synthetic.BuildMediaSource();

    // The black frames are paced at the frame rate already, so no frame-rate regulation is needed:
    // only the conversion into an acceptable sample type.
    const auto builder = payloadPipelineFactory_->CreatePayloadPipelineBuilder();
    builder->AddFilter(std::make_shared<ColorSpaceConversionFilter>(bufferFactory_, payloadFactory_, logger_,
                                                                    acceptableOutputSampleTypes_));
    // The pipeline is not built here. The wrapper receives the builder itself, so the filter has
    // to be added before this point.
    return std::make_shared<MediaSourceWithPayloadPipelineBuilder>(eventHandlerFactory_, source, builder,
                                                                   payloadPipelineRenderDeviceFactory_, logger_);
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
