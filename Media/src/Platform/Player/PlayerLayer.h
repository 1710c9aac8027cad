#pragma once

#include "Platform/Display/Layer.h"

#include <memory>
#include <mutex>
#include <string>

namespace tavrin {
namespace media {
namespace platform {
namespace player {

class Player;

// Linux stand-in for the platform's player layer: the layer a player shows its picture on.
class PlayerLayer : public display::Layer {
public:
    explicit PlayerLayer(std::shared_ptr<Player> player) : player_(std::move(player)) {}

    const std::shared_ptr<Player>& GetPlayer() const { return player_; }
    std::string GetVideoGravity() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return gravity_;
    }
    void SetVideoGravity(const std::string& gravity) {
        std::lock_guard<std::mutex> lock(mutex_);
        gravity_ = gravity;
    }

private:
    const std::shared_ptr<Player> player_;
    mutable std::mutex mutex_;
    std::string gravity_ = "AVLayerVideoGravityResizeAspect";
};

}  // namespace player
}  // namespace platform
}  // namespace media
}  // namespace tavrin
