#pragma once

#include <string>

namespace tavrin {
namespace media {
namespace opengl {

// Reads the GL errors pending in the current context.
class GlErrors {
public:
    // Every pending code, each as "OpenGL error <code>\n"; empty when none is pending.
    static std::string Drain();
    // Throws TavrinException with "OpenGL error(s) encountered: " and the drained lines when any was
    // pending.
    static void Check();
};

}  // namespace opengl
}  // namespace media
}  // namespace tavrin
