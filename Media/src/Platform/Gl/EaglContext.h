#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

namespace tavrin {
namespace media {
namespace platform {
namespace gl {

class EaglLayer;

// Linux stand-in for the platform's EAGL context: an OpenGL ES 3 context over EGL without a window
// system (Mesa's surfaceless platform, rendered in software), so GL draws for real on a headless
// machine. Drawing goes to framebuffer objects; there is no default framebuffer.
class EaglContext {
public:
    // Null when no OpenGL ES 3 context can be made here.
    static std::shared_ptr<EaglContext> Create();

    ~EaglContext();
    EaglContext(const EaglContext&) = delete;
    EaglContext& operator=(const EaglContext&) = delete;

    // Makes this context current on the calling thread.
    bool SetCurrent();
    // Leaves the calling thread without a current context.
    static void ClearCurrent();
    bool IsCurrent() const;
    // A test makes SetCurrent answer false from now on, or true again.
    static void FailSetCurrent(bool fail);

    // Allocates storage for the bound renderbuffer of the layer's drawable size and keeps the layer
    // as the drawable that PresentRenderbuffer shows on; false for an empty drawable.
    bool RenderbufferStorageFromDrawable(const std::shared_ptr<EaglLayer>& layer);
    // Reads the bound framebuffer into the drawable's presented image.
    bool PresentRenderbuffer();

private:
    EaglContext(void* display, void* context) : display_(display), context_(context) {}

    void* const display_;
    void* const context_;
    std::shared_ptr<EaglLayer> drawable_;
    size_t drawableWidth_ = 0;
    size_t drawableHeight_ = 0;
    static std::atomic<bool> failSetCurrent_;
};

}  // namespace gl
}  // namespace platform
}  // namespace media
}  // namespace tavrin
