/*
 * Test doubles for the audio and video source builders, which write each call down as text and
 * configure no device. A factory and the builders it makes append to one shared BuilderCalls list,
 * so the order of calls holds across builders and the tags tell whose call it was. The settings
 * common to both kinds sit in a template base, whose Record adds the line and returns the builder
 * for chaining. BuildMediaSource gives a source that carries the tag and the device, so a test can
 * trace it to its builder. The list has no lock, so calls must not overlap between threads.
 */
#pragma once

#include "CommonTest/FailureOf.h"

#include "Media/Audio/IAudioSourceBuilder.h"
#include "Media/IMediaSource.h"
#include "Media/IMediaSourceControl.h"
#include "Media/ISourceDeviceInfo.h"
#include "Media/Video/IVideoSourceBuilder.h"

#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"
#include "Common/System/TavrinException.h"

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tavrin {
namespace media {
namespace test {

// What a recording builder was given, in call order, as "<tag>.<operation>(<value>)".
using BuilderCalls = std::vector<std::string>;

// The source a recording builder builds: which builder built it and the device it was handed.
class RecordedMediaSource final : public IMediaSource {
public:
    RecordedMediaSource(std::string builderTag, std::shared_ptr<const ISourceDeviceInfo> sourceDevice)
        : builderTag_(std::move(builderTag)), sourceDevice_(std::move(sourceDevice)) {}

    const std::string& GetBuilderTag() const { return builderTag_; }
    const std::shared_ptr<const ISourceDeviceInfo>& GetSourceDevice() const { return sourceDevice_; }

    void Attach(const std::weak_ptr<IRenderDevice>& /*renderDevice*/) override {}
    void Detach() override {}
    // There are no controls to offer, so code under test that asks for them gets null. Attaching
    // and detaching have no effect either, and leave no line in the log.
    std::shared_ptr<IMediaSourceControl> GetControls() const override { return nullptr; }

private:
    const std::string builderTag_;
    const std::shared_ptr<const ISourceDeviceInfo> sourceDevice_;
};

// The settings every media source builder takes, recorded; TBase is the audio or video interface.
template <typename TBase>
class RecordingSourceBuilderBase : public TBase {
public:
    // The log must not be null, as each recorded call dereferences it. The test keeps its own
    // reference to the list and reads it there.
    RecordingSourceBuilderBase(std::string tag, std::shared_ptr<BuilderCalls> calls)
        : tag_(std::move(tag)), calls_(std::move(calls)) {}

    // Record returns the audio or video interface, which converts to the common one here. A chain
    // that goes on from this result sees only the common settings.
    IMediaSourceBuilder& WithMediaSourceIdentifier(const pipeline::PayloadIdentifier& identifier) override {
        return Record("WithMediaSourceIdentifier", identifier);
    }
    IMediaSourceBuilder& WithSourceDevice(const std::shared_ptr<const ISourceDeviceInfo>& sourceDevice) override {
        // Kept as well as logged, because BuildMediaSource hands it to the source. A later call
        // replaces it, and a null device is logged as "none".
        sourceDevice_ = sourceDevice;
        return Record("WithSourceDevice", sourceDevice ? sourceDevice->GetId() : std::string("none"));
    }
    IMediaSourceBuilder& WithFramesPerSecond(uint64_t framesPerSecond) override {
        return Record("WithFramesPerSecond", framesPerSecond);
    }
    IMediaSourceBuilder& WithAcceptableOutputSampleTypes(
        const std::unordered_set<pipeline::MediaProtocol>& sampleTypes) override {
        // Only the number is logged, since an unordered set has no fixed order to print: two
        // sample types give "(2)".
        return Record("WithAcceptableOutputSampleTypes", sampleTypes.size());
    }
    // Can add to the log although it is const, because only the pointer is const in here and not
    // the list. Each call makes a new source with the device that was set last, or null if none
    // was.
    std::shared_ptr<IMediaSource> BuildMediaSource() const override {
        calls_->push_back(tag_ + ".BuildMediaSource()");
        return std::make_shared<RecordedMediaSource>(tag_, sourceDevice_);
    }

protected:
    // Works for any value that can be written to a stream. With the tag "video", a frame rate of
    // 30 becomes "video.WithFramesPerSecond(30)".
    template <typename T>
    TBase& Record(const char* operation, const T& value) {
        std::ostringstream call;
        call << tag_ << "." << operation << "(" << value << ")";
        calls_->push_back(call.str());
        return *this;
    }

private:
    const std::string tag_;
    const std::shared_ptr<BuilderCalls> calls_;
    std::shared_ptr<const ISourceDeviceInfo> sourceDevice_;
};

class RecordingAudioSourceBuilder final : public RecordingSourceBuilderBase<audio::IAudioSourceBuilder> {
public:
    using RecordingSourceBuilderBase::RecordingSourceBuilderBase;

    // TBase is the audio interface here, so the result of Record already has the right type and
    // the chain keeps the audio settings.
    audio::IAudioSourceBuilder& WithAudioChannels(pipeline::audio::AudioChannels channels) override {
        return Record("WithAudioChannels", channels);
    }
    audio::IAudioSourceBuilder& WithAudioSampleRate(uint64_t sampleRate) override {
        return Record("WithAudioSampleRate", sampleRate);
    }
};

class RecordingVideoSourceBuilder final : public RecordingSourceBuilderBase<video::IVideoSourceBuilder> {
public:
    using RecordingSourceBuilderBase::RecordingSourceBuilderBase;

    video::IVideoSourceBuilder& WithDisplayDimensions(const pipeline::video::Dimensions& dimensions) override {
        return Record("WithDisplayDimensions", dimensions);
    }
    // The mode is written as its stream operator prints it, so the expected text in a test depends
    // on that operator.
    video::IVideoSourceBuilder& WithVideoSourceRotationMode(video::VideoSourceRotationMode rotationMode) override {
        return Record("WithVideoSourceRotationMode", rotationMode);
    }
    video::IVideoSourceBuilder& WithAutoFocusMode(video::AutoFocusMode autoFocusMode) override {
        return Record("WithAutoFocusMode", autoFocusMode);
    }
};

// Makes recording builders that share one call log and carry the factory's tag.
template <typename TBuilder, typename TInterface>
class RecordingSourceBuilderFactory final : public generic::IFactory<TInterface, meta::TypeList<>> {
public:
    RecordingSourceBuilderFactory(std::string tag, std::shared_ptr<BuilderCalls> calls)
        : tag_(std::move(tag)), calls_(std::move(calls)) {}

    // The line is added before the builder exists, so it comes ahead of all the builder's own.
    // Builders from one factory carry the same tag and cannot be told apart in the log; give
    // factories different tags where that matters.
    std::shared_ptr<TInterface> Create() const override {
        calls_->push_back(tag_ + ".Create()");
        return std::make_shared<TBuilder>(tag_, calls_);
    }

private:
    const std::string tag_;
    const std::shared_ptr<BuilderCalls> calls_;
};

using RecordingAudioSourceBuilderFactory =
    RecordingSourceBuilderFactory<RecordingAudioSourceBuilder, audio::IAudioSourceBuilder>;
using RecordingVideoSourceBuilderFactory =
    RecordingSourceBuilderFactory<RecordingVideoSourceBuilder, video::IVideoSourceBuilder>;

// The text of the TavrinException that the call throws, or "no exception".
using tavrin::test::FailureOf;

}  // namespace test
}  // namespace media
}  // namespace tavrin
