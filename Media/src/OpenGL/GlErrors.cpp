/*
 * Turns OpenGL's pending error codes into text and, in Check, into an exception. Reading a code
 * clears it, so Drain loops until none is left.
 */
#include "OpenGL/GlErrors.h"

#include "Common/System/Checks.h"

#include <GLES3/gl3.h>

namespace tavrin {
namespace media {
namespace opengl {

std::string GlErrors::Drain() {
    std::string lines;
    for (GLenum code = glGetError(); code != GL_NO_ERROR; code = glGetError()) {
        lines += "OpenGL error " + std::to_string(static_cast<unsigned>(code)) + "\n";
    }
    return lines;
}

void GlErrors::Check() {
    const auto lines = Drain();
    TAVRIN_CHECK(lines.empty(), "OpenGL error(s) encountered: " << lines);
}

}  // namespace opengl
}  // namespace media
}  // namespace tavrin
