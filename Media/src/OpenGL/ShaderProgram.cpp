/*
 * Owns a linked program and its shaders, and reaches attributes and uniforms by name. Both lookups
 * run through one helper that makes the program current for the call and then puts the caller's
 * program back.
 */
#include "OpenGL/ShaderProgram.h"

#include "Common/System/Checks.h"

#include <GLES3/gl3.h>

#include <algorithm>

namespace tavrin {
namespace media {
namespace opengl {

namespace {

// Runs work with the program current and restores the previous one; false when the previous one
// cannot be read. Each operation instantiates its own warning site.
template <typename Work>
bool WithProgramCurrent(unsigned int program, Work work) {
    // An error still pending from an earlier call is picked up here too, and then the work is
    // skipped.
    GLint previous = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        TAVRIN_DEBUG_ASSERT(
            false, "Failed to get previous shader program ID, error code [" << static_cast<unsigned>(error) << "]");
        return false;
    }
    glUseProgram(program);
    work();
    glUseProgram(static_cast<GLuint>(previous));
    return true;
}

}  // namespace

ShaderProgram::ShaderProgram(unsigned int program, const std::vector<unsigned int>& shaders)
    : program_(program), shaders_(shaders) {
    if (program_ != 0) {
        TAVRIN_CHECK(std::find(shaders_.begin(), shaders_.end(), 0u) == shaders_.end(),
                     "Shader objects must be nonzero");
    } else {
        TAVRIN_CHECK(shaders_.empty(), "For null shader program, shaders vector must be empty");
    }
}

ShaderProgram::~ShaderProgram() {
    if (program_ == 0) {
        return;
    }
    // The null program has returned by now, so only objects this instance owns are deleted.
    glDeleteProgram(program_);
    for (const auto shader : shaders_) {
        glDeleteShader(shader);
    }
}

int32_t ShaderProgram::GetAttributeLocation(const std::string& name) const {
    int32_t location = -1;
    WithProgramCurrent(program_, [&] { location = glGetAttribLocation(program_, name.c_str()); });
    return location;
}

template <>
void ShaderProgram::SetUniform<int>(const std::string& name, int value) {
    // glUniform1i writes to whichever program is current, hence the switch. A name that is not an
    // active uniform gives location -1, which GL silently ignores.
    WithProgramCurrent(program_, [&] { glUniform1i(glGetUniformLocation(program_, name.c_str()), value); });
}

}  // namespace opengl
}  // namespace media
}  // namespace tavrin
