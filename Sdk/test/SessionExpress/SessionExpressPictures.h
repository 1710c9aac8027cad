#pragma once

#include "../Api/Kovra/Session/PictureMatching.h"

#include <cstddef>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {

// How many rendered pictures match the synthetic camera's own at 30 dB or more. The camera's pictures are
// followed in order from the one closest to the first rendered: a publisher may leave out frames while its
// encoder falls behind (up to 1 s of them between two rendered pictures).
inline size_t CountCameraPictures(const std::vector<PictureRecorder::Picture>& pictures) {
    constexpr size_t kFirstPictureSearch = 300;
    constexpr size_t kFramesSkipped = 15;
    constexpr double kMinimumPsnr = 30;
    if (pictures.empty()) {
        return 0;
    }
    StrobePictures strobe(pictures.front().width, pictures.front().height);
    size_t matching = 0;
    size_t last = strobe.Find(pictures.front().bytes, kFirstPictureSearch);
    for (size_t index = 0; index < pictures.size(); ++index) {
        size_t best = last;
        double bestPsnr = -1;
        for (size_t n = index == 0 ? last : last + 1; n <= last + 1 + kFramesSkipped; ++n) {
            const double psnr = Psnr(pictures[index].bytes, strobe.Frame(n));
            if (psnr > bestPsnr) {
                bestPsnr = psnr;
                best = n;
            }
        }
        last = best;
        matching += bestPsnr >= kMinimumPsnr ? 1 : 0;
    }
    return matching;
}

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
