#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

namespace tavrin {
namespace media {
namespace platform {
namespace player {

class PlayerItem;

// Linux stand-in for the platform's media player of one item: play, pause and seek are recorded, its
// clock moves when a test advances it, and the periodic time observer hears every move.
class Player {
public:
    static constexpr int kActionAtItemEndPause = 1;

    explicit Player(std::shared_ptr<PlayerItem> item) : item_(std::move(item)) {}

    const std::shared_ptr<PlayerItem>& GetItem() const { return item_; }
    void SetActionAtItemEnd(int action);
    int GetActionAtItemEnd() const;

    void Play();
    void Pause();
    bool IsPlaying() const;
    size_t GetPlayCount() const;
    size_t GetPauseCount() const;

    // Seconds.
    double GetCurrentTime() const;
    void SeekToTime(double seconds);
    size_t GetSeekCount() const;

    // Returns the observer's token; the callback gets the player's time in seconds.
    size_t AddPeriodicTimeObserver(std::function<void(double)> callback);
    void RemoveTimeObserver(size_t token);
    bool HasTimeObserver() const;
    // Moves the clock to the given time and tells the observer.
    void AdvanceTo(double seconds);

private:
    const std::shared_ptr<PlayerItem> item_;
    mutable std::mutex mutex_;
    int actionAtItemEnd_ = 0;
    bool playing_ = false;
    size_t plays_ = 0;
    size_t pauses_ = 0;
    size_t seeks_ = 0;
    double time_ = 0;
    std::function<void(double)> observer_;
    size_t token_ = 0;
};

}  // namespace player
}  // namespace platform
}  // namespace media
}  // namespace tavrin
