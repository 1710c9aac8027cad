#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace opengl {

class ShaderProgram;

// Compiles shaders and links them into one program in the current GL context; every GL error and
// every failed compile or link throws TavrinException with a readable message. The program built
// takes over the shader objects, so one builder builds one program.
class ShaderProgramBuilder {
public:
    // shaderType: GL_VERTEX_SHADER or GL_FRAGMENT_SHADER.
    ShaderProgramBuilder& WithShaderSourceString(unsigned int shaderType, const std::string& source);
    // The null program when no shader was added.
    std::shared_ptr<ShaderProgram> BuildShaderProgram() const;

    const std::vector<unsigned int>& GetShaders() const { return shaders_; }

private:
    std::vector<unsigned int> shaders_;
};

}  // namespace opengl
}  // namespace media
}  // namespace tavrin
