#include "Media/DVR/HLS/HlsSharedUri.h"

#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace tavrin {
namespace media {
namespace dvr {
namespace hls {
namespace {

std::string HlsSharedUriTestText(size_t i) {
    return "https://cdn.example.com/r/x-hd/seg_" + std::to_string(i) + ".ts" + std::string(i % 7, 'q');
}

// Texts written past the reserved capacity (the buffer moves) and past a batch of references read back
// whole once the writer is gone, whatever the first guess of their size was.
TEST(HlsSharedUriTest, TextsReadBackAfterTheBufferGrows) {
    const size_t kCount = 2500;
    for (const size_t capacity : {size_t{0}, size_t{1}, size_t{100}, size_t{1000000}}) {
        std::vector<HlsSharedUri> uris;
        {
            HlsSharedUri::Writer writer(capacity);
            for (size_t i = 0; i < kCount; ++i) {
                const std::string text = HlsSharedUriTestText(i);
                const std::string_view view(text);
                // Three pieces, the middle one empty on every other text.
                uris.push_back(writer.Append({view.substr(0, 10), i % 2 == 0 ? std::string_view() : view.substr(10, 5),
                                              view.substr(i % 2 == 0 ? 10 : 15)}));
            }
            writer.Append({});
        }
        ASSERT_EQ(uris.size(), kCount);
        for (size_t i = 0; i < kCount; ++i) {
            ASSERT_EQ(uris[i].GetText(), HlsSharedUriTestText(i)) << "capacity " << capacity << " index " << i;
        }
    }
}

// Copies, moves and assignments between URIs of two buffers, released in any order: each buffer
// lives exactly as long as a URI reads it (the sanitizers see a text read after its buffer went, a
// buffer freed twice or never).
TEST(HlsSharedUriTest, BuffersLiveAsLongAsTheirUris) {
    std::vector<HlsSharedUri> first;
    std::vector<HlsSharedUri> second;
    {
        HlsSharedUri::Writer a(16);
        HlsSharedUri::Writer b(16);
        for (size_t i = 0; i < 1500; ++i) {
            first.push_back(a.Append({HlsSharedUriTestText(i)}));
            second.push_back(b.Append({"https://b.example.com/", std::to_string(i)}));
        }
    }
    HlsSharedUri copied = first[3];
    HlsSharedUri moved = std::move(second[4]);
    EXPECT_EQ(second[4].GetText(), "");
    HlsSharedUri assigned = second[5];
    assigned = first[6];
    const HlsSharedUri& alias = assigned;
    assigned = alias;
    HlsSharedUri movedInto = first[7];
    movedInto = std::move(second[8]);
    // Every other URI of the first buffer, then all of the second, then the rest.
    for (size_t i = 0; i < first.size(); i += 2) {
        first[i] = HlsSharedUri();
    }
    second.clear();
    EXPECT_EQ(moved.GetText(), "https://b.example.com/4");
    EXPECT_EQ(movedInto.GetText(), "https://b.example.com/8");
    first.clear();
    EXPECT_EQ(copied.GetText(), HlsSharedUriTestText(3));
    EXPECT_EQ(assigned.GetText(), HlsSharedUriTestText(6));
    EXPECT_EQ(moved.GetText(), "https://b.example.com/4");
}

// Copies of one buffer's URIs released on several threads at once free it once, after the last.
TEST(HlsSharedUriTest, CopiesAreReleasedOnAnyThread) {
    std::vector<HlsSharedUri> uris;
    {
        HlsSharedUri::Writer writer(0);
        for (size_t i = 0; i < 3000; ++i) {
            uris.push_back(writer.Append({HlsSharedUriTestText(i)}));
        }
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([copies = uris]() mutable {
            size_t length = 0;
            for (HlsSharedUri& uri : copies) {
                length += uri.GetText().size();
                uri = HlsSharedUri();
            }
            EXPECT_GT(length, 0u);
        });
    }
    uris.clear();
    for (std::thread& thread : threads) {
        thread.join();
    }
}

TEST(HlsSharedUriTest, ReadsAsTheUriItHolds) {
    const system::Uri uri("https://cdn.example.com/r/x-hd/seg_1.ts?t=1");
    const HlsSharedUri own(uri);
    EXPECT_EQ(own.GetText(), uri.GetText());
    EXPECT_EQ(own.ToUri(), uri);
    const system::Uri converted = own;
    EXPECT_EQ(converted, uri);
    EXPECT_TRUE(own == uri);
    EXPECT_TRUE(uri == own);
    EXPECT_FALSE(own != uri);
    const system::Uri other("https://cdn.example.com/r/x-hd/seg_2.ts?t=1");
    EXPECT_TRUE(own != other);
    EXPECT_TRUE(other != own);
    EXPECT_FALSE(own == HlsSharedUri(other));
    EXPECT_TRUE(own == HlsSharedUri(uri));
    std::ostringstream printed;
    printed << own;
    EXPECT_EQ(printed.str(), uri.GetText());

    const HlsSharedUri empty;
    EXPECT_EQ(empty.GetText(), "");
    EXPECT_EQ(empty, HlsSharedUri(system::Uri()));
    EXPECT_EQ(empty.ToUri(), system::Uri());
}

}  // namespace
}  // namespace hls
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
