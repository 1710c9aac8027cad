/*
 * Gives tests audio and video source controls that do no device work: a call is turned into a line
 * of text, stored under a lock and answered with a status the test can choose beforehand. Both
 * recording controls inherit this bookkeeping from one base class and format their arguments with
 * its printing helpers. Alongside them are a control that wraps another one and a source that
 * hands out the control it was built with. A test sets its answers, passes the control to the code
 * under test and reads the calls back afterwards.
 */
#pragma once

#include "Sdk/Media/Audio/IAudioSourceControl.h"
#include "Sdk/Media/MediaStatus.h"
#include "Sdk/Media/Video/IVideoSourceControl.h"

#include "Media/IMediaSource.h"
#include "Media/IMediaSourceControl.h"

#include <boost/optional.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {

// The calls a control was given, in order, as "<operation>(<arguments>)", and the status each
// operation answers (OK unless chosen otherwise).
class SourceControlRecord {
public:
    // Returns a copy taken under the lock, so a test can walk through it while other threads go on
    // recording.
    std::vector<std::string> Calls() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    // The key is the bare operation name given to Record, such as "Start", not the "Start()" that
    // Calls() shows. A second answer for the same operation replaces the first.
    void Answer(const std::string& operation, media::MediaStatus status) {
        std::lock_guard<std::mutex> lock(mutex_);
        answers_[operation] = status;
    }

protected:
    // The call is stored before the answer is looked up, so calls answered with a failure are
    // recorded too. Record("Start") adds "Start()".
    media::MediaStatus Record(const std::string& operation, const std::string& arguments = "") {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(operation + "(" + arguments + ")");
        // A lookup with operator[] would insert a value-initialized status for an unknown
        // operation; find leaves the map as it was, and the missing entry becomes OK.
        const auto answer = answers_.find(operation);
        return answer == answers_.end() ? media::MediaStatus::OK : answer->second;
    }

    // Being more specialized, this overload wins over the generic one for a boost::optional, so
    // the contained value is printed without the optional's own formatting.
    template <typename T>
    static std::string Printed(const boost::optional<T>& value) {
        std::ostringstream text;
        if (value) {
            text << *value;
        } else {
            text << "N/A";
        }
        return text.str();
    }

    template <typename T>
    static std::string Printed(const T& value) {
        std::ostringstream text;
        text << value;
        return text.str();
    }

private:
    // Guards both the calls and the answers, so a test may change an answer while the control is
    // in use. Mutable because Calls() is const.
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    std::map<std::string, media::MediaStatus> answers_;
};

class RecordingVideoSourceControl final : public media::video::IVideoSourceControl, public SourceControlRecord {
public:
    media::MediaStatus Start() override { return Record("Start"); }
    media::MediaStatus Stop() override { return Record("Stop"); }
    // Leaves no entry in the record, and callers must cope with a null control.
    std::shared_ptr<media::IMediaSourceControl> Unwrap() override { return nullptr; }
    media::MediaStatus SetPreferredFacingMode(
        const boost::optional<pipeline::SourceDeviceFacingMode>& facingMode) override {
        return Record("SetPreferredFacingMode", Printed(facingMode));
    }
    media::MediaStatus SetPreferredFlashMode(media::SourceDeviceFlashMode flashMode) override {
        return Record("SetPreferredFlashMode", Printed(flashMode));
    }
    media::MediaStatus SetResolutionConstraints(const media::SourceDeviceConstraintSet& width,
                                                const media::SourceDeviceConstraintSet& height) override {
        return Record("SetResolutionConstraints", Printed(width) + ", " + Printed(height));
    }
    media::MediaStatus SetFrameRateConstraints(const media::SourceDeviceConstraintSet& frameRate) override {
        return Record("SetFrameRateConstraints", Printed(frameRate));
    }
    media::MediaStatus SetAutoFocusModeConstraints(const media::SourceDeviceConstraintSet& autoFocusMode) override {
        return Record("SetAutoFocusModeConstraints", Printed(autoFocusMode));
    }
};

class RecordingAudioSourceControl final : public media::audio::IAudioSourceControl, public SourceControlRecord {
public:
    media::MediaStatus Start() override { return Record("Start"); }
    media::MediaStatus Stop() override { return Record("Stop"); }
    std::shared_ptr<media::IMediaSourceControl> Unwrap() override { return nullptr; }
    // Returns nothing, so a status chosen through Answer for this operation has no effect. With no
    // properties given the entry ends in "(N/A, N/A, N/A)".
    void SelectDataSourceBasedOnProperties(const boost::optional<pipeline::SourceDeviceFacingMode>& facingMode,
                                           const boost::optional<pipeline::SourceDeviceLocation>& location,
                                           const boost::optional<media::audio::PolarPattern>& polarPattern) override {
        Record("SelectDataSourceBasedOnProperties",
               Printed(facingMode) + ", " + Printed(location) + ", " + Printed(polarPattern));
    }
    void SelectAudioEchoCancelationMode(const boost::optional<media::audio::AudioEchoCancelationMode>& mode) override {
        Record("SelectAudioEchoCancelationMode", Printed(mode));
    }
    media::MediaStatus EnsurePendingUpdatesApplied() override { return Record("EnsurePendingUpdatesApplied"); }
};

// A control that only starts and stops, around another one; without one it unwraps to itself.
class DecoratingSourceControl final : public media::IMediaSourceControl,
                                      public std::enable_shared_from_this<DecoratingSourceControl> {
public:
    explicit DecoratingSourceControl(std::shared_ptr<media::IMediaSourceControl> inner) : inner_(std::move(inner)) {}

    media::MediaStatus Start() override { return media::MediaStatus::OK; }
    media::MediaStatus Stop() override { return media::MediaStatus::OK; }
    // Removes one layer only: the inner control is returned as it is, without being unwrapped in
    // turn. With no inner control, shared_from_this needs this object to be owned by a shared_ptr
    // already. The explicit conversion gives both branches of the conditional the same type.
    std::shared_ptr<media::IMediaSourceControl> Unwrap() override {
        return inner_ ? inner_ : std::shared_ptr<media::IMediaSourceControl>(shared_from_this());
    }

private:
    const std::shared_ptr<media::IMediaSourceControl> inner_;
};

class SourceWithControls final : public media::IMediaSource {
public:
    explicit SourceWithControls(std::shared_ptr<media::IMediaSourceControl> controls)
        : controls_(std::move(controls)) {}

    void Attach(const std::weak_ptr<media::IRenderDevice>& /*renderDevice*/) override {}
    void Detach() override {}
    std::shared_ptr<media::IMediaSourceControl> GetControls() const override { return controls_; }

private:
    const std::shared_ptr<media::IMediaSourceControl> controls_;
};

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
