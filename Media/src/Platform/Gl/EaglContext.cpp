/*
 * Makes GL contexts on one shared surfaceless display and copies finished pictures back into a
 * layer. After Create, a caller makes the context current, binds a renderbuffer, calls
 * RenderbufferStorageFromDrawable, draws, and then calls PresentRenderbuffer. Presenting uses the
 * layer and size remembered by the storage call, and both calls act on the GL objects bound on the
 * calling thread.
 */
#include "Platform/Gl/EaglContext.h"

#include "Platform/Gl/EaglLayer.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <vector>

namespace tavrin {
namespace media {
namespace platform {
namespace gl {

namespace {

// One display serves the process and stays initialised until it ends.
EGLDisplay GetDisplay() {
    // The static is initialised once, even if several threads arrive together. A failure is kept
    // as well: later calls get EGL_NO_DISPLAY without a retry.
    static const EGLDisplay display = [] {
        const auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay == nullptr) {
            return EGL_NO_DISPLAY;
        }
        EGLDisplay surfaceless = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0;
        EGLint minor = 0;
        if (surfaceless == EGL_NO_DISPLAY || eglInitialize(surfaceless, &major, &minor) != EGL_TRUE) {
            return EGL_NO_DISPLAY;
        }
        return surfaceless;
    }();
    return display;
}

}  // namespace

std::shared_ptr<EaglContext> EaglContext::Create() {
    const EGLDisplay display = GetDisplay();
    // The bound API is per-thread EGL state and decides what kind of context eglCreateContext
    // makes, so it is bound first.
    if (display == EGL_NO_DISPLAY || eglBindAPI(EGL_OPENGL_ES_API) != EGL_TRUE) {
        return nullptr;
    }
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
    const EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        return nullptr;
    }
    return std::shared_ptr<EaglContext>(new EaglContext(display, context));
}

EaglContext::~EaglContext() {
    // EGL puts off destroying a context that is still current, so this thread lets go of it first.
    if (IsCurrent()) {
        ClearCurrent();
    }
    eglDestroyContext(display_, context_);
}

std::atomic<bool> EaglContext::failSetCurrent_{false};

void EaglContext::FailSetCurrent(bool fail) {
    failSetCurrent_.store(fail);
}

bool EaglContext::RenderbufferStorageFromDrawable(const std::shared_ptr<EaglLayer>& layer) {
    drawable_ = layer;
    layer->GetDrawableSize(&drawableWidth_, &drawableHeight_);
    // An empty layer is remembered with its zero size, so a later PresentRenderbuffer returns
    // false too.
    if (drawableWidth_ == 0 || drawableHeight_ == 0) {
        return false;
    }
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, static_cast<GLsizei>(drawableWidth_),
                          static_cast<GLsizei>(drawableHeight_));
    return true;
}

bool EaglContext::PresentRenderbuffer() {
    if (!drawable_ || drawableWidth_ == 0 || drawableHeight_ == 0) {
        return false;
    }
    std::vector<uint8_t> rgba(drawableWidth_ * drawableHeight_ * 4);
    // Rows must be tightly packed to fit the vector: at width 3 a row is 12 bytes, and a leftover
    // alignment of 8 would pad it to 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, static_cast<GLsizei>(drawableWidth_), static_cast<GLsizei>(drawableHeight_), GL_RGBA,
                 GL_UNSIGNED_BYTE, rgba.data());
    drawable_->SetPresentedImage(std::move(rgba), drawableWidth_, drawableHeight_);
    return true;
}

bool EaglContext::SetCurrent() {
    // The flag is shared by all contexts, and a forced failure leaves the thread's current context
    // as it was.
    if (failSetCurrent_.load()) {
        return false;
    }
    return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
}

void EaglContext::ClearCurrent() {
    const EGLDisplay display = GetDisplay();
    if (display != EGL_NO_DISPLAY) {
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
}

bool EaglContext::IsCurrent() const {
    return eglGetCurrentContext() == context_;
}

}  // namespace gl
}  // namespace platform
}  // namespace media
}  // namespace tavrin
