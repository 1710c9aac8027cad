#pragma once

// What a subscriber plays and presents, measured against what its publisher captured: the tone of the
// synthetic microphone (440 Hz for one second, then one second of silence), its onsets, and video frames
// found by picture.

#include "Media/Platform/Apple/NativeFrameImage.h"
#include "MediaTest/AudioSampleBufferReader.h"
#include "MediaTest/SteppedAudioHardware.h"
#include "Sdk/Kovra/FrameNotification.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {

// Power of one frequency over [begin, end) of one channel (Goertzel).
inline double PowerAt(const std::vector<int16_t>& samples, size_t channels, size_t channel, size_t begin, size_t end,
                      double frequency, double sampleRate) {
    const double coefficient = 2.0 * std::cos(2.0 * M_PI * frequency / sampleRate);
    double previous = 0;
    double beforePrevious = 0;
    for (size_t frame = begin; frame < end; ++frame) {
        const double current = samples[frame * channels + channel] + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    return previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
}

inline double RmsDbfs(const std::vector<int16_t>& samples, size_t channels, size_t channel, size_t begin, size_t end) {
    double sum = 0;
    for (size_t frame = begin; frame < end; ++frame) {
        const double value = samples[frame * channels + channel] / 32768.0;
        sum += value * value;
    }
    return end > begin ? 10.0 * std::log10(std::max(sum / static_cast<double>(end - begin), 1e-20)) : -200.0;
}

// How one channel's window sounds: the tone's power over the strongest of other frequencies, and its level.
struct Window {
    double dominance = 0;
    double levelDbfs = -200;
};

inline Window Listen(const std::vector<int16_t>& samples, size_t channels, size_t channel, size_t begin, size_t end,
                     double tone, double sampleRate) {
    double other = 1.0;
    for (const double frequency : {220.0, 330.0, 660.0, 1000.0, 1320.0, 2000.0, 3000.0}) {
        if (frequency != tone) {
            other = std::max(other, PowerAt(samples, channels, channel, begin, end, frequency, sampleRate));
        }
    }
    return Window{PowerAt(samples, channels, channel, begin, end, tone, sampleRate) / other,
                  RmsDbfs(samples, channels, channel, begin, end)};
}

inline bool Sounds(const Window& window) {
    return window.dominance > 100 && window.levelDbfs > -30;
}

// When each frame of a playout left the playback: the steady-clock time by which the frames up to each
// count noted had been played.
class PlayoutTimes {
public:
    void Note(uint64_t played, std::chrono::steady_clock::time_point at) {
        if (batches_.empty() || played > batches_.back().end) {
            batches_.push_back({played, at});
        }
    }
    bool Empty() const { return batches_.empty(); }

    // In steady-clock microseconds.
    int64_t PulledAt(uint64_t frame) const {
        const auto batch = std::upper_bound(batches_.begin(), batches_.end(), frame,
                                            [](uint64_t value, const Batch& b) { return value < b.end; });
        const auto at = batch == batches_.end() ? batches_.back().at : batch->at;
        return std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch()).count();
    }

private:
    struct Batch {
        uint64_t end;  // one past its last frame
        std::chrono::steady_clock::time_point at;
    };
    std::vector<Batch> batches_;
};

// The graph's IO clock in the test's hands, at the pace of the steady clock: every cycle due by now runs,
// so the graph drains the playback as fast as it fills. When each frame of the playout was pulled is kept.
class PlayoutClock {
public:
    explicit PlayoutClock(media::test::SteppedAudioHardware* hardware) : hardware_(hardware) {}

    // Runs the first cycle, which tells the playout's layout; false when the graph plays nothing.
    bool Start() {
        if (!hardware_->RunCycles(1) || hardware_->GetPlayoutSampleRate() == 0) {
            return false;
        }
        started_ = std::chrono::steady_clock::now();
        played_ = hardware_->GetFramesPerCycle();
        times_.Note(played_, started_);
        return true;
    }

    // Runs the cycles due by now; false when the graph stopped.
    bool Tick() {
        const uint32_t framesPerCycle = hardware_->GetFramesPerCycle();
        const auto now = std::chrono::steady_clock::now();
        const auto due = static_cast<uint64_t>(std::chrono::duration<double>(now - started_).count() * Rate());
        if (due < played_ + framesPerCycle) {
            return true;
        }
        const auto cycles = static_cast<uint32_t>((due - played_) / framesPerCycle);
        if (!hardware_->RunCycles(cycles)) {
            return false;
        }
        played_ += static_cast<uint64_t>(cycles) * framesPerCycle;
        times_.Note(played_, now);
        return true;
    }

    uint32_t Rate() const { return hardware_->GetPlayoutSampleRate(); }
    size_t Channels() const { return hardware_->GetPlayoutChannels(); }
    uint64_t Played() const { return played_; }
    const PlayoutTimes& Times() const { return times_; }
    int64_t PulledAt(uint64_t frame) const { return times_.PulledAt(frame); }

private:
    media::test::SteppedAudioHardware* const hardware_;
    std::chrono::steady_clock::time_point started_;
    uint64_t played_ = 0;
    PlayoutTimes times_;
};

// Where the tone starts after a pause: the first sample above a quarter of full scale after 400 ms without
// one above 1/32 of it (the first pause counted from the first sample). Fed one sample at a time, with its
// time in microseconds.
class OnsetFinder {
public:
    void Add(int16_t sample, int64_t time) {
        const int magnitude = std::abs(static_cast<int>(sample));
        if (!started_) {
            started_ = true;
            lastLoud_ = time;
        }
        armed_ = armed_ || time - lastLoud_ >= 400000;
        if (armed_ && magnitude > 8192) {
            onsets_.push_back(time);
            armed_ = false;
        }
        if (!armed_ && magnitude > 1024) {
            lastLoud_ = time;
        }
    }
    const std::vector<int64_t>& Onsets() const { return onsets_; }

private:
    bool started_ = false;
    bool armed_ = false;
    int64_t lastLoud_ = 0;
    std::vector<int64_t> onsets_;
};

// The tone onsets of the audio frames a frame-ready callback receives, at their time stamps (each frame's,
// plus its samples before the onset at the frame's own rate, which at a subscriber follows the coded
// bandwidth): capture times at the publisher, presentation times at a subscriber.
class FrameOnsets {
public:
    std::function<void(const tavrin::kovra::FrameNotification&)> Callback() {
        return [this](const tavrin::kovra::FrameNotification& notification) {
            notification.Read([this](media::NativeFrame* frame) {
                media::test::AudioSampleBufferContents contents;
                if (!media::test::AudioSampleBufferContents::TryRead(frame, &contents) || contents.channels == 0 ||
                    contents.sampleRate == 0) {
                    return;
                }
                std::lock_guard<std::mutex> lock(mutex_);
                if (frames_ > 0 && contents.presentationTimeMicroseconds != nextPresentation_) {
                    ++outOfStep_;
                }
                ++frames_;
                const size_t count = contents.samples.size() / contents.channels;
                for (size_t index = 0; index < count; ++index) {
                    finder_.Add(contents.samples[index * contents.channels],
                                contents.presentationTimeMicroseconds +
                                    static_cast<int64_t>(index * 1000000 / contents.sampleRate));
                }
                nextPresentation_ =
                    contents.presentationTimeMicroseconds + static_cast<int64_t>(count * 1000000 / contents.sampleRate);
            });
        };
    }

    std::vector<int64_t> Onsets() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return finder_.Onsets();
    }
    size_t Frames() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return frames_;
    }
    // Frames whose presentation time does not follow on from the samples of the frame before.
    size_t OutOfStep() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return outOfStep_;
    }

private:
    mutable std::mutex mutex_;
    OnsetFinder finder_;
    int64_t nextPresentation_ = 0;
    size_t frames_ = 0;
    size_t outOfStep_ = 0;
};

// The frames of a video track a frame-ready callback receives: each with its time stamp (capture time at the
// publisher, presentation time at a subscriber) and its picture's fingerprint, the mean luma of blocks of
// 16 x 16 pixels.
class VideoFrameLog {
public:
    struct Frame {
        int64_t timeStamp = 0;
        std::vector<uint8_t> fingerprint;
        // When the callback received it.
        std::chrono::steady_clock::time_point arrived;
    };

    std::function<void(const tavrin::kovra::FrameNotification&)> Callback() {
        return [this](const tavrin::kovra::FrameNotification& notification) {
            notification.Read(tavrin::kovra::MediaFormat::I420, [this](media::NativeFrame* native) {
                media::platform::apple::NativeFrameImage image;
                if (!media::platform::apple::NativeFrameImage::TryRead(native, &image) || image.planes.empty() ||
                    !image.hasPresentationTime) {
                    return;
                }
                const auto& luma = image.planes.front();
                Frame frame;
                frame.timeStamp = image.presentationTimeMicroseconds;
                frame.arrived = std::chrono::steady_clock::now();
                for (size_t top = 0; top + 16 <= luma.rows; top += 16) {
                    for (size_t left = 0; left + 16 <= luma.bytesPerRow; left += 16) {
                        unsigned sum = 0;
                        for (size_t row = top; row < top + 16; ++row) {
                            for (size_t column = left; column < left + 16; ++column) {
                                sum += luma.bytes[row * luma.bytesPerRow + column];
                            }
                        }
                        frame.fingerprint.push_back(static_cast<uint8_t>(sum / 256));
                    }
                }
                std::lock_guard<std::mutex> lock(mutex_);
                frames_.push_back(std::move(frame));
            });
        };
    }

    std::vector<Frame> Frames() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return frames_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Frame> frames_;
};

// Mean difference of two fingerprints' blocks; infinite for pictures of different sizes.
inline double Distance(const std::vector<uint8_t>& first, const std::vector<uint8_t>& second) {
    if (first.size() != second.size() || first.empty()) {
        return INFINITY;
    }
    double sum = 0;
    for (size_t index = 0; index < first.size(); ++index) {
        sum += std::abs(static_cast<int>(first[index]) - static_cast<int>(second[index]));
    }
    return sum / static_cast<double>(first.size());
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
