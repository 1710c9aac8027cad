#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace tavrin {
namespace media {
namespace platform {
namespace player {

// Linux stand-in for the platform's player item of one playlist URL: its status (0 unknown, 1 ready
// to play, 2 failed), its error and logs, the status observer and the notifications it posts. A test
// drives it through the events a real stream would have.
class PlayerItem {
public:
    static constexpr int32_t kStatusUnknown = 0;
    static constexpr int32_t kStatusReadyToPlay = 1;
    static constexpr int32_t kStatusFailed = 2;

    struct Handlers {
        std::function<void()> statusChanged;
        std::function<void()> ended;
        std::function<void()> failedToPlayToEnd;
        std::function<void()> stalled;
        std::function<void()> newErrorLogEntry;
    };

    explicit PlayerItem(std::string url) : url_(std::move(url)) {}

    const std::string& GetUrl() const { return url_; }
    int32_t GetStatus() const;
    // Empty without an error.
    std::string GetError() const;
    std::string GetErrorLog() const;
    std::string GetAccessLog() const;

    void SetHandlers(Handlers handlers);
    void ClearHandlers();
    bool HasHandlers() const;

    void BecomeReady(const std::string& accessLog);
    void Fail(const std::string& error, const std::string& errorLog);
    void FailToPlayToEnd(const std::string& error);
    void PlayToEnd();
    void Stall();

private:
    Handlers Current() const;

    const std::string url_;
    mutable std::mutex mutex_;
    int32_t status_ = kStatusUnknown;
    std::string error_;
    std::string errorLog_;
    std::string accessLog_;
    Handlers handlers_;
};

}  // namespace player
}  // namespace platform
}  // namespace media
}  // namespace tavrin
