// Reading a 1,000-segment media playlist as ffmpeg writes it (a PROGRAM-DATE-TIME before every URI,
// chunks named x-hd_01000.ts to x-hd_01999.ts) and expanding it back to index 0, µs and allocations
// per playlist, against a bare split of the same text into lines in the same run; beside them what
// building the result's entries alone costs.
#include "Media/DVR/HLS/HlsManifest.h"
#include "Media/DVR/HLS/HlsSharedUri.h"

#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kHlsBenchSegments = 1000;
constexpr int kHlsBenchFirstIndex = 1000;

const std::string& HlsBenchPlaylist() {
    static const std::string text = [] {
        std::string playlist = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:1000\n";
        char line[128];
        for (int i = 0; i < kHlsBenchSegments; ++i) {
            const int seconds = 2 * i;
            std::snprintf(
                line, sizeof(line),
                "#EXTINF:2.000000,\n#EXT-X-PROGRAM-DATE-TIME:2027-01-01T%02d:%02d:%02d.627+0000\nx-hd_%05d.ts\n",
                5 + seconds / 3600, (seconds / 60) % 60, seconds % 60, kHlsBenchFirstIndex + i);
            playlist += line;
        }
        return playlist + "#EXT-X-ENDLIST\n";
    }();
    return text;
}

void HlsMediaPlaylistReadAndExpand(benchmark::State& state) {
    const std::string& text = HlsBenchPlaylist();
    const tavrin::system::Uri base("https://cdn.example.com/kovra/app/stream/replay/x-hd.m3u8?sessionId=s");
    tavrin::media::dvr::hls::HlsPrimaryManifestEntry entry;
    entry.uri = base;
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        auto manifest = tavrin::media::dvr::hls::HlsManifest::TryParse(text, entry, base);
        auto expanded = manifest->TryExpandToFirstIndex(0);
        benchmark::DoNotOptimize(expanded->entries.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(HlsMediaPlaylistReadAndExpand)->Unit(benchmark::kMicrosecond);

// Not a reference but the part of the result no reader can avoid: the same 1,000 listed and 1,000
// synthesised entries, the URI texts of each list copied into one buffer that its entries share (as
// the reader writes them), in lists of the reader's sizes (the listed ones moved behind the
// synthesised ones), the texts made before the run.
void HlsMediaPlaylistEntriesAlone(benchmark::State& state) {
    const std::string& text = HlsBenchPlaylist();
    const std::string directory = "https://cdn.example.com/kovra/app/stream/replay/";
    std::vector<std::string> listed;
    std::vector<std::string> synthesised;
    char name[32];
    for (int i = 0; i < kHlsBenchSegments; ++i) {
        std::snprintf(name, sizeof(name), "x-hd_%05d.ts", kHlsBenchFirstIndex + i);
        listed.push_back(directory + name);
        std::snprintf(name, sizeof(name), "x-hd_%05d.ts", i);
        synthesised.push_back(directory + name);
    }
    const std::chrono::microseconds duration(2000000);
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        std::vector<tavrin::media::dvr::hls::HlsManifestEntry> read;
        read.reserve(text.size() / 60);
        {
            tavrin::media::dvr::hls::HlsSharedUri::Writer uris(text.size());
            for (const std::string& uri : listed) {
                read.push_back(tavrin::media::dvr::hls::HlsManifestEntry{uris.Append({uri}), duration});
            }
        }
        std::vector<tavrin::media::dvr::hls::HlsManifestEntry> expanded;
        expanded.reserve(synthesised.size() + read.size());
        {
            tavrin::media::dvr::hls::HlsSharedUri::Writer uris(synthesised.size() * (directory.size() + 13));
            for (const std::string& uri : synthesised) {
                expanded.push_back(tavrin::media::dvr::hls::HlsManifestEntry{uris.Append({uri}), duration});
            }
        }
        std::move(read.begin(), read.end(), std::back_inserter(expanded));
        read.clear();
        benchmark::DoNotOptimize(expanded.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(HlsMediaPlaylistEntriesAlone)->Unit(benchmark::kMicrosecond);

// The floor: every line found once, as views into the text.
void HlsMediaPlaylistBareLineSplit(benchmark::State& state) {
    const std::string& text = HlsBenchPlaylist();
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        const std::string_view view(text);
        size_t lines = 0;
        size_t position = 0;
        while (position < view.size()) {
            const size_t end = view.find('\n', position);
            const std::string_view line =
                view.substr(position, (end == std::string_view::npos ? view.size() : end) - position);
            benchmark::DoNotOptimize(line.data());
            ++lines;
            position = end == std::string_view::npos ? view.size() : end + 1;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(HlsMediaPlaylistBareLineSplit)->Unit(benchmark::kMicrosecond);

}  // namespace
