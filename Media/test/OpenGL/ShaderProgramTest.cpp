/*
 * Checks the way from a frame in memory to RGBA pixels: how its planes are described as textures,
 * how shaders are compiled, linked and owned, and what the conversion shaders draw. The first two
 * tests need no GL context, while those on GlTest run with a current one. Convert joins the
 * pieces: the descriptions tell it how to upload the planes, the builder supplies the program, and
 * the pixels it reads back are compared with libyuv's. GL's pending errors are shared state, and
 * one left over makes the next shader step fail, so SetUp drains them before each test.
 */
#include "OpenGL/ColorSpaceConversionShaders.h"
#include "OpenGL/GlErrors.h"
#include "OpenGL/ShaderProgram.h"
#include "OpenGL/ShaderProgramBuilder.h"
#include "Platform/Gl/EaglContext.h"

#include "Common/System/TavrinException.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"

#include <GLES3/gl3.h>
#include "CommonTest/HostCapability.h"

#include <gtest/gtest.h>
#include <libyuv/convert_argb.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace opengl {
namespace {

using pipeline::MediaProtocol;
using Description = ColorSpaceConversionShaders::InputTextureDescription;

// Used as both internal format and format: kLuminance for planes with one byte per texel,
// kLuminanceAlpha for NV12's interleaved chroma with two.
constexpr uint32_t kLuminance = 0x1909;
constexpr uint32_t kLuminanceAlpha = 0x190A;

// Without a #version line this is GLSL ES 1.00, hence attribute and varying. Clip space -1 to 1
// becomes texture space 0 to 1: position (-1, -1) gives coordinate (0, 0) and (1, 1) gives (1, 1).
const char* const kVertexShader = R"(
attribute vec2 position;
varying vec2 textureCoordinates;
void main() {
    textureCoordinates = (position + vec2(1.0, 1.0)) * 0.5;
    gl_Position = vec4(position, 0.0, 1.0);
}
)";

// Puts all the fields in one string, so a single comparison covers them and a failure prints both
// sides. The first case's luma plane reads "640x360 6409/6409/5121 row 640 at 0".
std::string Describe(const Description& d) {
    return std::to_string(d.width) + "x" + std::to_string(d.height) + " " + std::to_string(d.internalFormat) + "/" +
           std::to_string(d.format) + "/" + std::to_string(d.type) + " row " + std::to_string(d.rowLength) + " at " +
           std::to_string(d.offset);
}

// Width and height come from the display size, row length and offset from the storage size. In the
// first case U starts after 640 * 368 = 235520 bytes of luma, and V another 320 * 184 = 58880
// bytes on, at 294400. With odd sizes displayed chroma rounds down and stored chroma rounds up:
// 33x17 shows 16x8, while 35x19 stores 18x10, so U starts at 665 and V at 665 + 180 = 845. Row
// length counts texels, so NV12 chroma has 640 for a row of 1280 bytes.
TEST(ColorSpaceConversionShadersTest, DescribesEachPlaneOfAFrameAsATexture) {
    struct Case {
        pipeline::video::Dimensions display;
        pipeline::video::Dimensions storage;
        MediaProtocol input;
        std::vector<Description> expected;
    };
    const Case cases[] = {
        {{640, 360},
         {640, 368},
         MediaProtocol::kI420,
         {{640, 360, kLuminance, kLuminance, GL_UNSIGNED_BYTE, 640, 0},
          {320, 180, kLuminance, kLuminance, GL_UNSIGNED_BYTE, 320, 235520},
          {320, 180, kLuminance, kLuminance, GL_UNSIGNED_BYTE, 320, 294400}}},
        {{1279, 719},
         {1280, 720},
         MediaProtocol::kNv12,
         {{1279, 719, kLuminance, kLuminance, GL_UNSIGNED_BYTE, 1280, 0},
          {639, 359, kLuminanceAlpha, kLuminanceAlpha, GL_UNSIGNED_BYTE, 640, 921600}}},
        {{33, 17},
         {35, 19},
         MediaProtocol::kI420,
         {{33, 17, kLuminance, kLuminance, GL_UNSIGNED_BYTE, 35, 0},
          {16, 8, kLuminance, kLuminance, GL_UNSIGNED_BYTE, 18, 665},
          {16, 8, kLuminance, kLuminance, GL_UNSIGNED_BYTE, 18, 845}}},
        {{64, 48}, {80, 48}, MediaProtocol::kRgba, {{64, 48, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 80, 0}}},
    };
    for (const auto& c : cases) {
        const auto descriptions = ColorSpaceConversionShaders::GetInputTextureDescriptions(
            c.display, c.storage, c.input, MediaProtocol::kRgba);
        // Has to stop the test on a mismatch, as the loop indexes both lists by the same plane
        // number.
        ASSERT_EQ(descriptions.size(), c.expected.size());
        for (size_t plane = 0; plane < descriptions.size(); ++plane) {
            EXPECT_EQ(Describe(descriptions[plane]), Describe(c.expected[plane])) << c.input << " plane " << plane;
        }
    }

    tavrin::test::CapturingLogSink log;
    // The first request is refused for its input format, the second for its output format. Both
    // throw, and the reason is looked for in the log.
    EXPECT_THROW(ColorSpaceConversionShaders::GetInputTextureDescriptions({64, 48}, {64, 48}, MediaProtocol::kUyvy,
                                                                          MediaProtocol::kRgba),
                 system::TavrinException);
    EXPECT_TRUE(log.Contains("No conversion shader from [UYVY] to RGBA"));
    EXPECT_THROW(ColorSpaceConversionShaders::GetInputTextureDescriptions({64, 48}, {64, 48}, MediaProtocol::kNv12,
                                                                          MediaProtocol::kBgra),
                 system::TavrinException);
    EXPECT_TRUE(log.Contains("No conversion shader from [NV12] to [BGRA]"));
}

TEST(ShaderProgramTest, TheConstructorHoldsTheOwnershipInvariant) {
    tavrin::test::CapturingLogSink log;
    // The numbers name no real GL objects. That does no harm, because an object whose constructor
    // throws is never destroyed, so its destructor cannot try to delete them.
    EXPECT_THROW(ShaderProgram(5, {3, 0}), system::TavrinException);
    EXPECT_TRUE(log.Contains("Shader objects must be nonzero"));
    EXPECT_THROW(ShaderProgram(0, {3}), system::TavrinException);
    EXPECT_TRUE(log.Contains("For null shader program, shaders vector must be empty"));
    // The null program owns nothing and makes no GL call, with or without a context.
    EXPECT_NO_THROW(ShaderProgram(0, {}));
    // A builder without shaders gives the null program instead of failing. The conversion between
    // equal formats further down ends in the same result.
    EXPECT_EQ(ShaderProgramBuilder().BuildShaderProgram()->GetProgram(), 0u);
}

// Not built under ThreadSanitizer: Mesa's software renderer holds more locks at once than it can track,
// and its threads are not instrumented.
#if !defined(__SANITIZE_THREAD__)
class GlTest : public testing::Test {
protected:
    void SetUp() override {
        context_ = platform::gl::EaglContext::Create();
        if (!context_ || !context_->SetCurrent()) {
            TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("No OpenGL ES 3 context on this machine");
        }
        // Setting up the context may leave an error behind, which would otherwise be blamed on the
        // test's first shader step.
        GlErrors::Drain();
    }
    void TearDown() override {
        // TearDown also runs after a skipped SetUp, when there may be no context. The context is
        // released from the thread here, before the fixture drops its pointer.
        if (context_) {
            platform::gl::EaglContext::ClearCurrent();
        }
    }

    std::shared_ptr<platform::gl::EaglContext> context_;
};

TEST_F(GlTest, CompileAndLinkFailuresAndPendingErrorsCarryReadableMessages) {
    tavrin::test::CapturingLogSink log;
    ShaderProgramBuilder builder;
    builder.WithShaderSourceString(GL_VERTEX_SHADER, kVertexShader);
    ASSERT_EQ(builder.GetShaders().size(), 1u);

    try {
        // The missing semicolon after vec4(1.0) is the syntax error.
        builder.WithShaderSourceString(GL_FRAGMENT_SHADER, "void main() { gl_FragColor = vec4(1.0) }");
        ADD_FAILURE() << "a syntax error compiled";
    } catch (const system::TavrinException& exception) {
        EXPECT_NE(std::string(exception.what()).find("Shader compilation failed: "), std::string::npos);
        EXPECT_NE(std::string(exception.what()).find("error"), std::string::npos) << exception.what();
    }
    // The rejected shader was not added, so the builder still holds just the vertex shader.
    EXPECT_EQ(builder.GetShaders().size(), 1u);

    // An error some earlier call left pending fails the next step.
    glUniform1i(0, 1);  // no program is current
    try {
        // This source is valid, so only the pending error can make the step throw. 1282 is
        // GL_INVALID_OPERATION.
        builder.WithShaderSourceString(GL_FRAGMENT_SHADER, "void main() { gl_FragColor = vec4(1.0); }");
        ADD_FAILURE() << "the pending error went unnoticed";
    } catch (const system::TavrinException& exception) {
        EXPECT_NE(std::string(exception.what()).find("OpenGL error(s) encountered: OpenGL error 1282\n"),
                  std::string::npos)
            << exception.what();
    }
    // Clears whatever is still pending, so that the next builder fails at linking and not before.
    GlErrors::Drain();

    // A varying the vertex shader does not write cannot be linked in GLSL ES 1.00.
    ShaderProgramBuilder unlinkable;
    // Each shader compiles by itself. The mismatch over the varying shows only when
    // BuildShaderProgram links them.
    unlinkable.WithShaderSourceString(GL_VERTEX_SHADER, "void main() { gl_Position = vec4(0.0); }")
        .WithShaderSourceString(GL_FRAGMENT_SHADER,
                                "precision mediump float; varying vec3 missing; void main() { gl_FragColor = "
                                "vec4(missing, 1.0); }");
    EXPECT_THROW(unlinkable.BuildShaderProgram(), system::TavrinException);
    EXPECT_TRUE(log.Contains("Shader program link failed: "));
}

TEST_F(GlTest, ProgramOperationsLeaveTheCurrentProgramAlone) {
    ShaderProgramBuilder first;
    first.WithShaderSourceString(GL_VERTEX_SHADER, kVertexShader);
    const auto i420 =
        ColorSpaceConversionShaders::BuildConversionShader(MediaProtocol::kI420, MediaProtocol::kRgba, &first);
    ShaderProgramBuilder second;
    second.WithShaderSourceString(GL_VERTEX_SHADER, kVertexShader);
    const auto nv12 =
        ColorSpaceConversionShaders::BuildConversionShader(MediaProtocol::kNv12, MediaProtocol::kRgba, &second);
    ASSERT_NE(i420->GetProgram(), 0u);
    EXPECT_EQ(i420->GetShaders().size(), 2u);

    // The other program is made current, so that a lookup in i420 which switched programs without
    // switching back would show in GL_CURRENT_PROGRAM.
    glUseProgram(nv12->GetProgram());
    EXPECT_EQ(i420->GetAttributeLocation("position"), 0);
    // An unknown name gives -1, as in GL itself, and not an exception.
    EXPECT_EQ(i420->GetAttributeLocation("nothing"), -1);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), nv12->GetProgram());

    // The samplers read texture units 0, 1 and 2.
    struct Sampler {
        const ShaderProgram* program;
        const char* name;
        GLint unit;
    };
    for (const auto& s :
         {Sampler{i420.get(), "SamplerY", 0}, Sampler{i420.get(), "SamplerU", 1}, Sampler{i420.get(), "SamplerV", 2},
          Sampler{nv12.get(), "SamplerY", 0}, Sampler{nv12.get(), "SamplerUV", 1}}) {
        // Starts at -1 because unit 0 is a valid answer. If the sampler did not exist, the query
        // would fail and leave -1 in place.
        GLint unit = -1;
        glGetUniformiv(s.program->GetProgram(), glGetUniformLocation(s.program->GetProgram(), s.name), &unit);
        EXPECT_EQ(unit, s.unit) << s.name;
    }

    ShaderProgramBuilder plain;
    plain.WithShaderSourceString(GL_VERTEX_SHADER, kVertexShader);
    EXPECT_THROW(ColorSpaceConversionShaders::BuildConversionShader(MediaProtocol::kNv12, MediaProtocol::kBgra, &plain),
                 system::TavrinException);
    // Same format in and out: nothing is added.
    ShaderProgramBuilder same;
    EXPECT_EQ(ColorSpaceConversionShaders::BuildConversionShader(MediaProtocol::kRgba, MediaProtocol::kRgba, &same)
                  ->GetProgram(),
              0u);
    // The empty result below covers the whole test: none of the lookups and queries above left an
    // error pending.
    glUseProgram(0);
    EXPECT_EQ(GlErrors::Drain(), "");
}

TEST_F(GlTest, AFailedReadOfTheCurrentProgramChangesNothing) {
    ShaderProgramBuilder builder;
    builder.WithShaderSourceString(GL_VERTEX_SHADER, kVertexShader);
    const auto program =
        ColorSpaceConversionShaders::BuildConversionShader(MediaProtocol::kI420, MediaProtocol::kRgba, &builder);
    tavrin::test::ExpectedDebugAssertions expected;
    glUniform1i(0, 1);  // leaves GL_INVALID_OPERATION pending
    // The attribute exists, and the test above finds it at 0 in a program built the same way. The
    // -1 therefore comes from the failed read: without knowing the current program, the lookup
    // could not restore it, so it gives up before switching.
    EXPECT_EQ(program->GetAttributeLocation("position"), -1);
    EXPECT_EQ(expected.CountContaining("Failed to get previous shader program ID, error code [1282]"), 1u);
    // Starts at -1 so that the 0 expected below must have been written by GL. It means that still
    // no program is current.
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
}

// Draws a frame through the conversion shader into an RGBA texture and reads it back.
std::vector<uint8_t> Convert(MediaProtocol protocol, const std::vector<uint8_t>& frame,
                             const pipeline::video::Dimensions& size) {
    ShaderProgramBuilder builder;
    builder.WithShaderSourceString(GL_VERTEX_SHADER, kVertexShader);
    const auto program = ColorSpaceConversionShaders::BuildConversionShader(protocol, MediaProtocol::kRgba, &builder);
    // The same size serves as display and storage, so the frame must have no padding between rows
    // or planes.
    const auto descriptions =
        ColorSpaceConversionShaders::GetInputTextureDescriptions(size, size, protocol, MediaProtocol::kRgba);

    std::vector<GLuint> textures(descriptions.size());
    glGenTextures(static_cast<GLsizei>(textures.size()), textures.data());
    // Rows follow each other without padding. With the default alignment of 4, a row of 18 bytes
    // would be read as if it took 20.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (size_t index = 0; index < descriptions.size(); ++index) {
        const auto& d = descriptions[index];
        // Plane number and texture unit are the same, which matches the units the samplers were
        // built with: Y in 0, then U and V in 1 and 2, or UV in 1.
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(index));
        glBindTexture(GL_TEXTURE_2D, textures[index]);
        // Counted in texels, not bytes: for a 64 pixel wide NV12 frame the chroma value is 32,
        // which stands for 64 bytes. The setting stays in the context, so it is set anew for each
        // plane.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(d.rowLength));
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(d.internalFormat), static_cast<GLsizei>(d.width),
                     static_cast<GLsizei>(d.height), 0, d.format, d.type, frame.data() + d.offset);
        // The default minifying filter expects mipmaps, which these textures lack, so sampling
        // would not give the plane's data. Nearest also keeps neighbouring chroma samples from
        // being blended: each one covers a block of 2x2 pixels.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    GLuint target = 0;
    GLuint framebuffer = 0;
    glGenTextures(1, &target);
    // Unit 3 lies past the three units the planes can use, so binding the target here does not
    // displace an input texture.
    glActiveTexture(GL_TEXTURE0 + 3);
    glBindTexture(GL_TEXTURE_2D, target);
    // The null pointer only reserves storage; the draw fills it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height), 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));

    // Four corners as a triangle strip cover the whole viewport. Texture row 0 lands in
    // framebuffer row 0, which is also the first row glReadPixels returns, so the image comes back
    // in the frame's own row order.
    const GLfloat quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    GLuint vertices = 0;
    glGenBuffers(1, &vertices);
    glBindBuffer(GL_ARRAY_BUFFER, vertices);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    const auto position = static_cast<GLuint>(program->GetAttributeLocation("position"));
    glViewport(0, 0, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height));
    glUseProgram(program->GetProgram());
    glEnableVertexAttribArray(position);
    // With a buffer bound, the last argument is an offset into it, so nullptr means its start.
    glVertexAttribPointer(position, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    std::vector<uint8_t> rgba(size.width * size.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height), GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba.data());
    // Errors stay pending until read, so this one check covers the upload, the draw and the read
    // back.
    EXPECT_EQ(GlErrors::Drain(), "");

    // Unbound first, because GL puts off deleting a program for as long as it is current.
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteBuffers(1, &vertices);
    glDeleteTextures(1, &target);
    glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    return rgba;
}

TEST_F(GlTest, ShaderOutputMatchesLibyuvToTwoLevelsSaveAFewAtThree) {
    // Both sides are even, so chroma is exactly half in each direction and no rounding enters the
    // comparison.
    const pipeline::video::Dimensions size{64, 48};
    const size_t w = size.width;
    const size_t h = size.height;
    const size_t cw = w / 2;
    const size_t ch = h / 2;
    // Luma over its whole legal range, chroma sweeping both axes.
    std::vector<uint8_t> i420(w * h + 2 * cw * ch);
    for (size_t y = 0; y < h; ++y) {
        for (size_t x = 0; x < w; ++x) {
            // Gives 16 to 235, and the chroma formulas below give 16 to 240. For x = 1, y = 1 luma
            // is 16 + 20 = 36. The different factors keep neighbouring rows and columns from being
            // equal, so swapped or shifted rows would show.
            i420[y * w + x] = static_cast<uint8_t>(16 + (x * 7 + y * 13) % 220);
        }
    }
    for (size_t y = 0; y < ch; ++y) {
        for (size_t x = 0; x < cw; ++x) {
            // U starts at byte 64 * 48 = 3072 and V follows 32 * 24 = 768 bytes later, at 3840.
            // They use different factors so that exchanging the planes changes the colours.
            i420[w * h + y * cw + x] = static_cast<uint8_t>(16 + (x * 9 + y * 3) % 225);
            i420[w * h + cw * ch + y * cw + x] = static_cast<uint8_t>(16 + (x * 5 + y * 11) % 225);
        }
    }
    std::vector<uint8_t> nv12(w * h + 2 * cw * ch);
    std::copy(i420.begin(), i420.begin() + static_cast<std::ptrdiff_t>(w * h), nv12.begin());
    for (size_t index = 0; index < cw * ch; ++index) {
        // The same samples with U on even and V on odd bytes, so that both layouts can be held
        // against one reference.
        nv12[w * h + 2 * index] = i420[w * h + index];
        nv12[w * h + 2 * index + 1] = i420[w * h + cw * ch + index];
    }

    // libyuv's ABGR is R, G, B, A in memory: GL's RGBA.
    std::vector<uint8_t> reference(w * h * 4);
    ASSERT_EQ(libyuv::I420ToABGR(i420.data(), static_cast<int>(w), i420.data() + w * h, static_cast<int>(cw),
                                 i420.data() + w * h + cw * ch, static_cast<int>(cw), reference.data(),
                                 static_cast<int>(w * 4), static_cast<int>(w), static_cast<int>(h)),
              0);
    for (const auto& input :
         {std::make_pair(MediaProtocol::kI420, &i420), std::make_pair(MediaProtocol::kNv12, &nv12)}) {
        SCOPED_TRACE(static_cast<int>(input.first));
        const auto rgba = Convert(input.first, *input.second, size);
        // The shader's offsets (0.0625 and 0.5 of the normalised range, not 16 and 128 of 255) put it up to
        // a level off an exact conversion, and libyuv's fixed point rounds by up to one more.
        int worst = 0;
        size_t beyondTwo = 0;
        for (size_t index = 0; index < rgba.size(); ++index) {
            // Every fourth byte is alpha. It must be exactly 255 and stays out of the colour
            // statistics.
            if (index % 4 == 3) {
                EXPECT_EQ(rgba[index], 255);
                continue;
            }
            const int difference = std::abs(static_cast<int>(rgba[index]) - static_cast<int>(reference[index]));
            worst = std::max(worst, difference);
            beyondTwo += difference > 2 ? 1 : 0;
        }
        EXPECT_LE(worst, 3);
        // Allows one percent of the colour samples: 64 * 48 pixels have 9216 of them, so up to 92
        // may be off by 3.
        EXPECT_LE(beyondTwo * 100, w * h * 3) << beyondTwo << " samples differ by more than 2";
    }
}

#endif

}  // namespace
}  // namespace opengl
}  // namespace media
}  // namespace tavrin
