#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tavrin {
namespace media {
namespace platform {
namespace display {

// A rectangle in points.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const Rect& other) const {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

// Linux stand-in for the platform's layer: bounds, frame, contents scale, a tree of sublayers, and
// observers of the bounds called synchronously on the thread that changes them. Setting the frame
// sets the bounds' size. The tree is owned downwards: a layer holds its sublayers.
class Layer : public std::enable_shared_from_this<Layer> {
public:
    using BoundsObserver = std::function<void()>;

    Layer();
    virtual ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    Rect GetBounds() const;
    void SetBounds(const Rect& bounds);
    Rect GetFrame() const;
    void SetFrame(const Rect& frame);
    double GetContentsScale() const;
    void SetContentsScale(double scale);
    void RemoveAllAnimations();
    size_t GetRemoveAllAnimationsCount() const;

    std::vector<std::shared_ptr<Layer>> GetSublayers() const;
    std::shared_ptr<Layer> GetSuperlayer() const;
    void AddSublayer(const std::shared_ptr<Layer>& sublayer);
    // Puts replacement where old is; nothing when old is not a sublayer of this layer.
    void ReplaceSublayer(const std::shared_ptr<Layer>& old, const std::shared_ptr<Layer>& replacement);
    void RemoveFromSuperlayer();

    // Returns a token for RemoveBoundsObserver.
    size_t AddBoundsObserver(BoundsObserver observer);
    void RemoveBoundsObserver(size_t token);
    size_t GetBoundsObserverCount() const;

    // The platform's retain of a layer handed over as an untyped pointer: a strong reference to the
    // live layer it names, or null when it names none that a shared pointer owns (never dereferenced
    // unless it names a live layer).
    static std::shared_ptr<Layer> Retain(const void* layer);

private:
    void NotifyBoundsObservers();

    mutable std::mutex mutex_;
    Rect bounds_;
    Rect frame_;
    double contentsScale_ = 1.0;
    size_t removeAllAnimationsCount_ = 0;
    std::vector<std::shared_ptr<Layer>> sublayers_;
    std::weak_ptr<Layer> superlayer_;
    std::vector<std::pair<size_t, std::shared_ptr<BoundsObserver>>> observers_;
    size_t nextToken_ = 1;
};

}  // namespace display
}  // namespace platform
}  // namespace media
}  // namespace tavrin
