#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace opengl {

// A linked GL program and the shader objects linked into it, deleted with it; program 0 is the null
// program, which owns nothing. Used and destroyed with its GL context current.
class ShaderProgram {
public:
    // Throws TavrinException for a nonzero program with a zero shader, or program 0 with shaders.
    ShaderProgram(unsigned int program, const std::vector<unsigned int>& shaders);
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    unsigned int GetProgram() const { return program_; }
    const std::vector<unsigned int>& GetShaders() const { return shaders_; }

    // -1 when the attribute is not active or the current program cannot be read. The current
    // program of the context is left as it was.
    int32_t GetAttributeLocation(const std::string& name) const;
    // Sets a uniform of this program, leaving the context's current program as it was.
    template <typename T>
    void SetUniform(const std::string& name, T value);

private:
    const unsigned int program_;
    const std::vector<unsigned int> shaders_;
};

template <>
void ShaderProgram::SetUniform<int>(const std::string& name, int value);

}  // namespace opengl
}  // namespace media
}  // namespace tavrin
