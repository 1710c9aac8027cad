#pragma once

#include "Pipeline/MediaProtocol.h"
#include "Pipeline/Video/Dimensions.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tavrin {
namespace media {
namespace opengl {

class ShaderProgram;
class ShaderProgramBuilder;

// The fragment shaders that turn I420 and NV12 frames into RGBA on the GPU (BT.601 limited range, as
// libyuv converts), and the textures a frame of each format is uploaded into.
class ColorSpaceConversionShaders {
public:
    // One texture to upload: its size, GL formats, the source row length in texels and the plane's
    // byte offset in the frame's data.
    struct InputTextureDescription {
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t internalFormat = 0;
        uint32_t format = 0;
        uint32_t type = 0;
        uint32_t rowLength = 0;
        int32_t offset = 0;
    };

    // Adds the conversion shader to the builder, builds the program and binds its samplers to
    // texture units 0, 1 (and 2); an input equal to the output adds nothing. Throws TavrinException
    // for any other pair.
    static std::shared_ptr<ShaderProgram> BuildConversionShader(const pipeline::MediaProtocol& inputProtocol,
                                                                const pipeline::MediaProtocol& outputProtocol,
                                                                ShaderProgramBuilder* builder);
    // One description per plane, in plane order; throws TavrinException unless the output is RGBA
    // and the input I420, NV12 or RGBA.
    static std::vector<InputTextureDescription> GetInputTextureDescriptions(
        const pipeline::video::Dimensions& displayDimensions, const pipeline::video::Dimensions& storageDimensions,
        const pipeline::MediaProtocol& inputProtocol, const pipeline::MediaProtocol& outputProtocol);
};

}  // namespace opengl
}  // namespace media
}  // namespace tavrin
