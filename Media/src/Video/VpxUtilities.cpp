/*
 * Turns libvpx error codes, image descriptions and encoder configurations into text for error
 * messages and the debug log. The functions keep no state and only read the libvpx structures they
 * are given. The encoder calls both print functions when libvpx refuses a frame, so the record
 * shows the exact values in force at that moment.
 */
#include "VpxUtilities.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"

#include <algorithm>
#include <sstream>

namespace tavrin {
namespace media {
namespace video {

// The text is assigned, not appended to. Callers that start with an empty string therefore get an
// empty string for a code without a case here, while a caller with its own default text would keep
// it.
void VpxUtilities::FormatErrorCode(vpx_codec_err_t code, std::string* text) {
    switch (code) {
        case VPX_CODEC_ERROR:
            *text = "VPX_CODEC_ERROR";
            break;
        case VPX_CODEC_MEM_ERROR:
            *text = "VPX_CODEC_MEM_ERROR";
            break;
        case VPX_CODEC_ABI_MISMATCH:
            *text = "VPX_CODEC_ABI_MISMATCH";
            break;
        case VPX_CODEC_INCAPABLE:
            *text = "VPX_CODEC_INCAPABLE";
            break;
        case VPX_CODEC_UNSUP_BITSTREAM:
            *text = "VPX_CODEC_UNSUP_BITSTREAM";
            break;
        case VPX_CODEC_UNSUP_FEATURE:
            *text = "VPX_CODEC_UNSUP_FEATURE";
            break;
        case VPX_CODEC_CORRUPT_FRAME:
            *text = "VPX_CODEC_CORRUPT_FRAME";
            break;
        case VPX_CODEC_INVALID_PARAM:
            *text = "VPX_CODEC_INVALID_PARAM";
            break;
        // Reached for VPX_CODEC_OK and for codes a newer libvpx may add; the caller's text stays
        // as it was.
        default:
            break;
    }
}

void VpxUtilities::PrintVpxImageConfig(const vpx_image& image, const std::shared_ptr<logging::Logger>& logger) {
    // The format is an enum, so it is cast to print as a number that can be compared with the
    // vpx_img_fmt values in vpx_image.h.
    TAVRIN_LOG(logger, Debug) << "fmt =  " << static_cast<int>(image.fmt) << std::endl
                              << "w   =  " << image.w << std::endl
                              << "h   =  " << image.h << std::endl
                              << "d_w =  " << image.d_w << std::endl
                              << "d_h =  " << image.d_h << std::endl;
}

void VpxUtilities::PrintVpxConfig(const vpx_codec_enc_cfg& configuration,
                                  const std::shared_ptr<logging::Logger>& logger) {
    const auto& c = configuration;
    // The layer counts come from the configuration: lines stop at the arrays' own lengths.
    const unsigned layers = std::min<unsigned>(c.ts_number_layers, VPX_TS_MAX_LAYERS);
    // The clamp bounds the loops only. The counts themselves are printed unclamped, so an
    // out-of-range value stays visible in the log: a ts_number_layers of 9 prints as 9 but is
    // followed by just VPX_TS_MAX_LAYERS entries.
    const unsigned periodicity = std::min<unsigned>(c.ts_periodicity, VPX_TS_MAX_PERIODICITY);
    // Written on a failed encode only: composed first, as the layer lines need loops.
    std::ostringstream out;
    out << "g_usage " << c.g_usage << std::endl
        << "g_threads " << c.g_threads << std::endl
        << "g_profile " << c.g_profile << std::endl
        << "g_w (width) " << c.g_w << std::endl
        << "g_h (height) " << c.g_h << std::endl
        << "g_timebase.num " << c.g_timebase.num << " / g_timebase.den " << c.g_timebase.den << std::endl
        << "g_error_resilient " << c.g_error_resilient << std::endl
        << "g_pass " << static_cast<int>(c.g_pass) << std::endl
        << "g_lag_in_frames " << c.g_lag_in_frames << std::endl
        << "rc_dropframe_thresh " << c.rc_dropframe_thresh << std::endl
        << "rc_resize_allowed " << c.rc_resize_allowed << std::endl
        << "rc_resize_up_thresh " << c.rc_resize_up_thresh << std::endl
        << "rc_resize_down_thresh " << c.rc_resize_down_thresh << std::endl
        << "rc_end_usage " << static_cast<int>(c.rc_end_usage) << std::endl
        << "rc_twopass_stats_in.sz " << c.rc_twopass_stats_in.sz << std::endl
        << "rc_target_bitrate " << c.rc_target_bitrate << std::endl
        << "rc_min_quantizer " << c.rc_min_quantizer << std::endl
        << "rc_max_quantizer " << c.rc_max_quantizer << std::endl
        << "rc_undershoot_pct " << c.rc_undershoot_pct << std::endl
        << "rc_overshoot_pct " << c.rc_overshoot_pct << std::endl
        << "rc_buf_sz " << c.rc_buf_sz << std::endl
        << "rc_buf_initial_sz " << c.rc_buf_initial_sz << std::endl
        << "rc_buf_optimal_sz " << c.rc_buf_optimal_sz << std::endl
        << "rc_2pass_vbr_bias_pct " << c.rc_2pass_vbr_bias_pct << std::endl
        << "rc_2pass_vbr_minsection_pct " << c.rc_2pass_vbr_minsection_pct << std::endl
        << "rc_2pass_vbr_maxsection_pct " << c.rc_2pass_vbr_maxsection_pct << std::endl
        << "kf_mode " << static_cast<int>(c.kf_mode) << std::endl
        << "kf_min_dist " << c.kf_min_dist << std::endl
        << "kf_max_dist " << c.kf_max_dist << std::endl
        << "ss_number_layers " << c.ss_number_layers << std::endl
        << "ts_number_layers " << c.ts_number_layers << std::endl;
    // With one layer, as the encoder configures it, this prints a single line,
    // ts_target_bitrate[0]. A count of zero prints none.
    for (unsigned i = 0; i < layers; ++i) {
        out << "ts_target_bitrate[" << i << "] " << c.ts_target_bitrate[i] << std::endl;
    }
    for (unsigned i = 0; i < layers; ++i) {
        out << "ts_rate_decimator[" << i << "] " << c.ts_rate_decimator[i] << std::endl;
    }
    out << "ts_periodicity " << c.ts_periodicity << std::endl;
    // ts_layer_id has one entry per frame of the repeating layer pattern, so its loop runs over
    // the periodicity and not over the layer count.
    for (unsigned i = 0; i < periodicity; ++i) {
        out << "ts_layer_id[" << i << "] " << c.ts_layer_id[i] << std::endl;
    }
    // Logged in one statement so that the lines stay together as one record and cannot be mixed
    // with those of other threads.
    TAVRIN_LOG(logger, Debug) << out.str();
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
