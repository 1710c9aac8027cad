/*
 * Keeps the playback state of one item as plain values behind a mutex, with counters that let a
 * caller see which commands were given. No time passes by itself: the clock changes through
 * SeekToTime, which is silent, or AdvanceTo, which calls the observer.
 */
#include "Platform/Player/Player.h"

namespace tavrin {
namespace media {
namespace platform {
namespace player {

void Player::SetActionAtItemEnd(int action) {
    std::lock_guard<std::mutex> lock(mutex_);
    actionAtItemEnd_ = action;
}

int Player::GetActionAtItemEnd() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return actionAtItemEnd_;
}

void Player::Play() {
    std::lock_guard<std::mutex> lock(mutex_);
    playing_ = true;
    // Counts calls, not changes of state: playing twice in a row adds two.
    ++plays_;
}

void Player::Pause() {
    std::lock_guard<std::mutex> lock(mutex_);
    playing_ = false;
    ++pauses_;
}

bool Player::IsPlaying() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return playing_;
}

size_t Player::GetPlayCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return plays_;
}

size_t Player::GetPauseCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pauses_;
}

double Player::GetCurrentTime() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return time_;
}

void Player::SeekToTime(double seconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    time_ = seconds;
    ++seeks_;
}

size_t Player::GetSeekCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return seeks_;
}

size_t Player::AddPeriodicTimeObserver(std::function<void(double)> callback) {
    std::lock_guard<std::mutex> lock(mutex_);
    // There is one observer slot, so a second registration replaces the first and makes its token
    // stale.
    observer_ = std::move(callback);
    return ++token_;
}

void Player::RemoveTimeObserver(size_t token) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A stale token is ignored: after two registrations returned 1 and 2, removing 1 leaves the
    // second observer in place.
    if (token == token_) {
        observer_ = nullptr;
    }
}

bool Player::HasTimeObserver() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<bool>(observer_);
}

void Player::AdvanceTo(double seconds) {
    std::function<void(double)> observer;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        time_ = seconds;
        // Copied so that it can be called without the lock; a callback that calls back into the
        // player would otherwise deadlock.
        observer = observer_;
    }
    if (observer) {
        observer(seconds);
    }
}

}  // namespace player
}  // namespace platform
}  // namespace media
}  // namespace tavrin
