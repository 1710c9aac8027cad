/*
 * Picks the fragment shader that turns a decoded frame into RGBA and describes how the frame's
 * bytes are split into textures for it. The two methods form a pair: the sampler units set while
 * building the program follow the order of the texture descriptions, so the texture at index n
 * belongs on unit n. Changing the plane order in one means changing it in the other. Neither
 * method uploads anything or keeps state.
 */
#include "OpenGL/ColorSpaceConversionShaders.h"

#include "OpenGL/ShaderProgram.h"
#include "OpenGL/ShaderProgramBuilder.h"

#include "Common/System/Checks.h"

#include <GLES3/gl3.h>

namespace tavrin {
namespace media {
namespace opengl {

namespace {

using pipeline::MediaProtocol;

// GL ES 2 luminance formats, which the ES 3 header leaves out.
constexpr uint32_t kLuminance = 0x1909;
constexpr uint32_t kLuminanceAlpha = 0x190A;

// Under GLSL ES 1.00 the chroma pair is read as .ra, because a luminance-alpha texel repeats its
// first byte in r, g and b and puts the second in a. The matrix is column-major: the first column
// is the weight of Y in red, green and blue, the second that of U, the third that of V. With
// neutral chroma, Y = 235 gives (0.9216 - 0.0625) * 1.164, about 1.0, and Y = 16 gives about 0.
const char* const kNv12ToRgbaShader = R"(
#ifdef GL_ES
precision mediump float;
#endif
uniform sampler2D SamplerY;
uniform sampler2D SamplerUV;
varying vec2 textureCoordinates;
void main() {
#ifdef GL_ES
    mediump vec3 yuv;
    lowp vec3 rgb;
#else
    vec3 yuv;
    vec3 rgb;
#endif
    yuv.x = texture2D(SamplerY, textureCoordinates).r - 0.0625;
#if defined(GL_ES) && (__VERSION__ == 100)
    yuv.yz = texture2D(SamplerUV, textureCoordinates).ra - vec2(0.5, 0.5);
#else
    yuv.yz = texture2D(SamplerUV, textureCoordinates).rg - vec2(0.5, 0.5);
#endif
    rgb = mat3(1.164, 1.164, 1.164, 0.0, -0.391, 2.018, 1.596, -0.813, 0.0) * yuv;
    gl_FragColor = vec4(rgb, 1.0);
}
)";

const char* const kI420ToRgbaShader = R"(
#ifdef GL_ES
precision mediump float;
#endif
uniform sampler2D SamplerY;
uniform sampler2D SamplerU;
uniform sampler2D SamplerV;
varying vec2 textureCoordinates;
void main() {
#ifdef GL_ES
    mediump vec3 yuv;
    lowp vec3 rgb;
#else
    vec3 yuv;
    vec3 rgb;
#endif
    yuv.x = texture2D(SamplerY, textureCoordinates).r - 0.0625;
    yuv.y = texture2D(SamplerU, textureCoordinates).r - 0.5;
    yuv.z = texture2D(SamplerV, textureCoordinates).r - 0.5;
    rgb = mat3(1.164, 1.164, 1.164, 0.0, -0.391, 2.018, 1.596, -0.813, 0.0) * yuv;
    gl_FragColor = vec4(rgb, 1.0);
}
)";

}  // namespace

// Only the fragment stage is added here. The conversion shaders read the varying
// textureCoordinates, so the builder must already hold a vertex shader that writes it.
std::shared_ptr<ShaderProgram> ColorSpaceConversionShaders::BuildConversionShader(const MediaProtocol& inputProtocol,
                                                                                  const MediaProtocol& outputProtocol,
                                                                                  ShaderProgramBuilder* builder) {
    if (inputProtocol == MediaProtocol::kNv12 && outputProtocol == MediaProtocol::kRgba) {
        auto program = builder->WithShaderSourceString(GL_FRAGMENT_SHADER, kNv12ToRgbaShader).BuildShaderProgram();
        program->SetUniform<int>("SamplerY", 0);
        program->SetUniform<int>("SamplerUV", 1);
        return program;
    }
    if (inputProtocol == MediaProtocol::kI420 && outputProtocol == MediaProtocol::kRgba) {
        auto program = builder->WithShaderSourceString(GL_FRAGMENT_SHADER, kI420ToRgbaShader).BuildShaderProgram();
        program->SetUniform<int>("SamplerY", 0);
        program->SetUniform<int>("SamplerU", 1);
        program->SetUniform<int>("SamplerV", 2);
        return program;
    }
    // With no conversion needed the builder is used as it stands; if it holds no shaders, the
    // result is the null program.
    if (inputProtocol == outputProtocol) {
        return builder->BuildShaderProgram();
    }
    TAVRIN_FAIL("No conversion shader from [" << inputProtocol << "] to [" << outputProtocol << "]");
}

std::vector<ColorSpaceConversionShaders::InputTextureDescription>
ColorSpaceConversionShaders::GetInputTextureDescriptions(const pipeline::video::Dimensions& displayDimensions,
                                                         const pipeline::video::Dimensions& storageDimensions,
                                                         const MediaProtocol& inputProtocol,
                                                         const MediaProtocol& outputProtocol) {
    // Stricter than BuildConversionShader, which accepts any equal pair: I420 to I420 builds a
    // program there but throws here.
    TAVRIN_CHECK(outputProtocol == MediaProtocol::kRgba,
                 "No conversion shader from [" << inputProtocol << "] to [" << outputProtocol << "]");
    const auto dw = static_cast<uint32_t>(displayDimensions.width);
    const auto dh = static_cast<uint32_t>(displayDimensions.height);
    const auto sw = static_cast<uint32_t>(storageDimensions.width);
    const auto sh = static_cast<uint32_t>(storageDimensions.height);
    // Chroma is halved in both directions and rounded up, so a stored width of 5 has chroma rows
    // of 3 texels.
    const uint32_t chromaRow = (sw + 1) / 2;
    const uint32_t chromaRows = (sh + 1) / 2;
    // Luma takes one byte per texel, so its texel count is also the byte offset of the first
    // chroma plane.
    const auto lumaSize = static_cast<int32_t>(sw * sh);
    switch (inputProtocol) {
        case MediaProtocol::kI420:
            // For 1920x1080 shown out of 1920x1088 stored, U starts at 1920 * 1088 = 2088960 and V
            // at 2088960 + 960 * 544 = 2611200. Sizes come from the display dimensions, while row
            // lengths and offsets come from storage, which keeps padding out of the picture.
            return {{dw, dh, kLuminance, kLuminance, GL_UNSIGNED_BYTE, sw, 0},
                    {dw / 2, dh / 2, kLuminance, kLuminance, GL_UNSIGNED_BYTE, chromaRow, lumaSize},
                    {dw / 2, dh / 2, kLuminance, kLuminance, GL_UNSIGNED_BYTE, chromaRow,
                     lumaSize + static_cast<int32_t>(chromaRow * chromaRows)}};
        case MediaProtocol::kNv12:
            // A chroma texel here is a two-byte UV pair, so a row length of 960 texels spans 1920
            // bytes.
            return {{dw, dh, kLuminance, kLuminance, GL_UNSIGNED_BYTE, sw, 0},
                    {dw / 2, dh / 2, kLuminanceAlpha, kLuminanceAlpha, GL_UNSIGNED_BYTE, chromaRow, lumaSize}};
        case MediaProtocol::kRgba:
            return {{dw, dh, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, sw, 0}};
        default:
            TAVRIN_FAIL("No conversion shader from [" << inputProtocol << "] to RGBA");
    }
}

}  // namespace opengl
}  // namespace media
}  // namespace tavrin
