/*
 * Turns simulated stream events into state changes and handler calls. An event that carries state
 * writes it under the lock, takes a copy of the handlers through Current, and calls them unlocked.
 * Handlers therefore see the new state and may call any method of the item, including
 * ClearHandlers.
 */
#include "Platform/Player/PlayerItem.h"

namespace tavrin {
namespace media {
namespace platform {
namespace player {

int32_t PlayerItem::GetStatus() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return status_;
}

std::string PlayerItem::GetError() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
}

std::string PlayerItem::GetErrorLog() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return errorLog_;
}

std::string PlayerItem::GetAccessLog() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return accessLog_;
}

void PlayerItem::SetHandlers(Handlers handlers) {
    std::lock_guard<std::mutex> lock(mutex_);
    handlers_ = std::move(handlers);
}

void PlayerItem::ClearHandlers() {
    std::lock_guard<std::mutex> lock(mutex_);
    handlers_ = Handlers();
}

bool PlayerItem::HasHandlers() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // The statusChanged handler alone decides the answer; a set without it counts as no handlers.
    return static_cast<bool>(handlers_.statusChanged);
}

PlayerItem::Handlers PlayerItem::Current() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // The copy keeps the callbacks alive while they run, even if the handlers are replaced
    // meanwhile.
    return handlers_;
}

void PlayerItem::BecomeReady(const std::string& accessLog) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        status_ = kStatusReadyToPlay;
        accessLog_ = accessLog;
    }
    if (const auto handler = Current().statusChanged) {
        handler();
    }
}

void PlayerItem::Fail(const std::string& error, const std::string& errorLog) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        status_ = kStatusFailed;
        error_ = error;
        errorLog_ = errorLog;
    }
    // One copy serves both calls, so a log handler that clears the handlers does not stop the
    // status handler from running. The log entry is announced before the failure.
    const auto handlers = Current();
    if (handlers.newErrorLogEntry) {
        handlers.newErrorLogEntry();
    }
    if (handlers.statusChanged) {
        handlers.statusChanged();
    }
}

void PlayerItem::FailToPlayToEnd(const std::string& error) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The status stays as it was, so an item that was ready to play still reports that, now
        // with an error text.
        error_ = error;
    }
    if (const auto handler = Current().failedToPlayToEnd) {
        handler();
    }
}

void PlayerItem::PlayToEnd() {
    // An event without state of its own: nothing is recorded, and without a handler it has no
    // effect.
    if (const auto handler = Current().ended) {
        handler();
    }
}

void PlayerItem::Stall() {
    if (const auto handler = Current().stalled) {
        handler();
    }
}

}  // namespace player
}  // namespace platform
}  // namespace media
}  // namespace tavrin
