#pragma once

#include <memory>

namespace tavrin {
namespace media {
namespace platform {
namespace gl {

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

private:
    EaglContext(void* display, void* context) : display_(display), context_(context) {}

    void* const display_;
    void* const context_;
};

}  // namespace gl
}  // namespace platform
}  // namespace media
}  // namespace tavrin
