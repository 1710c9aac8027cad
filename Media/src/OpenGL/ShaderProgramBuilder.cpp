/*
 * Compiles shader sources one by one, collects the resulting objects and links them into a
 * ShaderProgram that then owns them. GL errors are checked after nearly every call, so that a
 * failure is reported close to the call that caused it. Sources must be added before the build,
 * which links whatever has been collected so far.
 */
#include "OpenGL/ShaderProgramBuilder.h"

#include "OpenGL/GlErrors.h"
#include "OpenGL/ShaderProgram.h"

#include "Common/System/Checks.h"

#include <GLES3/gl3.h>

#include <vector>

namespace tavrin {
namespace media {
namespace opengl {

ShaderProgramBuilder& ShaderProgramBuilder::WithShaderSourceString(unsigned int shaderType, const std::string& source) {
    const GLuint shader = glCreateShader(shaderType);
    GlErrors::Check();
    const GLchar* text = source.c_str();
    // With an explicit length GL does not look for a terminating null.
    const auto length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &length);
    GlErrors::Check();
    glCompileShader(shader);
    GlErrors::Check();
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    GlErrors::Check();
    if (status == GL_TRUE) {
        // Only compiled shaders are collected, so the link step never meets a failed one.
        shaders_.push_back(shader);
        return *this;
    }
    GLint logLength = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
    // The extra zeroed element keeps the buffer a valid, terminated string even when GL reports a
    // log length of 0.
    std::vector<GLchar> log(static_cast<size_t>(logLength > 0 ? logLength : 0) + 1, '\0');
    glGetShaderInfoLog(shader, logLength, nullptr, log.data());
    // The log is already copied, and the check below throws, so the shader has to be deleted
    // first.
    glDeleteShader(shader);
    GlErrors::Check();
    TAVRIN_CHECK_AT_LEVEL(false, logging::LogLevel::Warn, "Shader compilation failed: " << log.data());
    return *this;
}

std::shared_ptr<ShaderProgram> ShaderProgramBuilder::BuildShaderProgram() const {
    if (shaders_.empty()) {
        return std::make_shared<ShaderProgram>(0, std::vector<unsigned int>());
    }
    const GLuint program = glCreateProgram();
    GlErrors::Check();
    for (const auto shader : shaders_) {
        glAttachShader(program, shader);
        GlErrors::Check();
    }
    glLinkProgram(program);
    GlErrors::Check();
    GLint status = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    GlErrors::Check();
    if (status == GL_TRUE) {
        glValidateProgram(program);
        GlErrors::Check();
        // An attached shader outlives glDeleteShader until it is detached or its program goes.
        // Detaching now lets the owner's later delete take effect directly.
        for (const auto shader : shaders_) {
            glDetachShader(program, shader);
            GlErrors::Check();
        }
        return std::make_shared<ShaderProgram>(program, shaders_);
    }
    GLint logLength = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
    std::vector<GLchar> log(static_cast<size_t>(logLength > 0 ? logLength : 0) + 1, '\0');
    glGetProgramInfoLog(program, logLength, nullptr, log.data());
    // Deleted before the failure is raised, since no ShaderProgram exists yet to own it.
    glDeleteProgram(program);
    GlErrors::Check();
    TAVRIN_CHECK_AT_LEVEL(false, logging::LogLevel::Warn, "Shader program link failed: " << log.data());
    return nullptr;
}

}  // namespace opengl
}  // namespace media
}  // namespace tavrin
