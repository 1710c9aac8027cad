/*
 * Runs HlsChunkServer against renditions served by the download fixture and checks the chunk files
 * it leaves on disk. Each test pushes a parsed playlist into a manifest subject, requests chunks
 * by index and reads the outcome from a recorder, which is waited on because downloads finish
 * asynchronously. Covered are file contents and permissions, how long a file lives, the status for
 * each kind of failure, the effect of the manifest source ending, and symlinks planted in the
 * temporary directory.
 */
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/optional/optional_io.hpp>
#include "CommonTest/ScratchDirectory.h"
#include "CommonTest/WaitUntil.h"

#include "HlsDownloadFixture.h"
#include "Media/DVR/HLS/HlsChunkDirectory.h"
#include "Media/DVR/HLS/HlsChunkServer.h"
#include "Media/DVR/ILocalFileChunk.h"

namespace tavrin {
namespace media {
namespace dvr {
namespace hls {
namespace test {
namespace {

using HlsChunkRecorder = HlsRecorder<std::shared_ptr<const IChunk>, MediaStatus>;

// Reads in binary mode so that the bytes compare exactly. A file that cannot be opened yields an
// empty string, so callers should make sure the expected content is not empty.
std::string HlsChunkServerTestRead(const boost::filesystem::path& path) {
    std::ifstream file(path.string(), std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

// Uses lstat, which reports on a symlink itself instead of its target. A link in place of a chunk
// file therefore fails the S_ISREG checks. If the call fails, the expectation is recorded and the
// mode returned is zero.
mode_t HlsChunkServerTestMode(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status.st_mode;
}

class HlsChunkServerTest : public HlsDownloadFixture {
protected:
    // The server is connected to the source before any manifest is pushed. A plain subject does
    // not replay earlier values, so a manifest sent before this point would be lost.
    void SetUp() override {
        WriteRenditions("/c");
        session_ = CreateSession();
        source_ = observableFactory_->CreateSubject<HlsManifest, MediaStatus>();
        server_ = std::make_shared<HlsChunkServer>(source_, session_, observableFactory_, logger_);
    }

    // Bandwidth and resolution come from this hand-built entry, not from the playlist text, and
    // reappear in the served manifest as 500000 and 720.
    HlsManifest ServedManifest(const std::string& playlistText) const {
        HlsPrimaryManifestEntry entry;
        entry.mediaTypes = {pipeline::MediaType::kAudio, pipeline::MediaType::kVideo};
        entry.averageBandwidth = 500000;
        entry.resolution = 720;
        // The qualifier is required: this class declares its own server_, which hides the
        // fixture's HTTP server of the same name.
        entry.uri = system::Uri(HlsDownloadFixture::server_.Uri("/c/x-hd.m3u8"));
        const auto manifest = HlsManifest::TryParse(playlistText, entry, entry.uri);
        EXPECT_TRUE(manifest);
        return *manifest;
    }

    HlsManifest ServedManifest() const { return ServedManifest(ReadServedFile("/c/x-hd.m3u8")); }

    // Returns the first chunk, or null when the request ended in an error, which is then found in
    // the recorder. The recorder keeps its own reference to the chunk, so a caller interested in
    // the file's lifetime has to clear it too. The subscription is released on return, after the
    // wait.
    std::shared_ptr<const IChunk> FetchChunk(uint64_t index, HlsChunkRecorder* recorder,
                                             std::function<bool()> retrieve = {}) {
        const auto subscription = server_->GetChunk(index, std::move(retrieve))->Subscribe(recorder->Subscriber());
        // A request ends with the manifest source; a chunk or an error is what is waited for.
        EXPECT_TRUE(recorder->WaitForValues(1));
        const auto values = recorder->Values();
        return values.empty() ? nullptr : values[0];
    }

    std::shared_ptr<HlsDownloaderSession> session_;
    std::shared_ptr<observable::ISubject<HlsManifest, MediaStatus>> source_;
    std::shared_ptr<HlsChunkServer> server_;
};

TEST_F(HlsChunkServerTest, ChunksAreTheServedFilesInPrivateFiles) {
    source_->OnNext(ServedManifest());
    HlsRecorder<std::shared_ptr<const ChunkServerManifest>, MediaStatus> manifests;
    const auto manifestSubscription = server_->GetManifest()->Subscribe(manifests.Subscriber());
    ASSERT_TRUE(manifests.WaitForValues(1));
    const auto manifest = manifests.Values().at(0);
    // Three chunks, 0 to 2, with both ends included, so the request for chunk 2 below takes the
    // last one.
    EXPECT_EQ(manifest->chunkIndexRange, std::make_pair(uint64_t{0}, uint64_t{2}));
    EXPECT_EQ(manifest->averageBandwidth, boost::make_optional<uint64_t>(500000));
    EXPECT_EQ(manifest->resolution, boost::make_optional<uint64_t>(720));
    ASSERT_TRUE(manifest->startUniversalTime);

    HlsChunkRecorder recorder;
    auto chunk = FetchChunk(2, &recorder);
    ASSERT_TRUE(chunk) << (recorder.Errors().empty() ? "" : "failed");
    const auto* file = dynamic_cast<const ILocalFileChunk*>(chunk.get());
    ASSERT_NE(file, nullptr);
    const std::string served = ReadServedFile("/c/x-hd_002.ts");
    // Guards the comparison that follows, as two empty strings would match even if neither file
    // could be read.
    ASSERT_FALSE(served.empty());
    EXPECT_EQ(HlsChunkServerTestRead(file->GetPath()), served);
    EXPECT_EQ(chunk->GetSizeInBytes(), served.size());
    EXPECT_EQ(chunk->GetStatus(), MediaStatus::OK);
    EXPECT_EQ(chunk->GetIndex(), 2u);
    EXPECT_EQ(chunk->GetDuration(), manifest->GetChunkDuration(2));
    EXPECT_EQ(chunk->GetOffsetToStart(), manifest->GetOffsetToStart(2));
    EXPECT_EQ(chunk->GetManifest(), manifest);
    // Masking with 0777 drops the file type bits and leaves the permissions: read and write for
    // the owner only, and for the directory full access for the owner only.
    EXPECT_EQ(HlsChunkServerTestMode(file->GetPath().string()) & 0777, 0600u);
    EXPECT_TRUE(S_ISREG(HlsChunkServerTestMode(file->GetPath().string())));
    EXPECT_EQ(HlsChunkServerTestMode(file->GetPath().parent_path().string()) & 0777, 0700u);

    // A chunk moved onto a manifest starting 2 s earlier shares the file and lies 2 s later.
    const auto earlier = std::make_shared<const ChunkServerManifest>(
        manifest->mediaTypes, manifest->chunkIndexRange, manifest->chunkDurations,
        *manifest->startUniversalTime - boost::posix_time::seconds(2), manifest->averageBandwidth, manifest->frameRate,
        manifest->resolution);
    auto moved = chunk->UpdateManifest(earlier);
    EXPECT_EQ(moved->GetOffsetToStart(), chunk->GetOffsetToStart() + std::chrono::seconds(2));
    // Copied rather than referenced, because file points into chunk, which is released two lines
    // further on.
    const boost::filesystem::path path = file->GetPath();
    EXPECT_EQ(dynamic_cast<const ILocalFileChunk&>(*moved).GetPath(), path);
    chunk.reset();
    // The recorder still holds the original chunk. Once it is cleared, moved is the last holder in
    // this test, so the file's continued existence shows that the moved chunk keeps it alive.
    recorder.Clear();
    EXPECT_TRUE(boost::filesystem::exists(path));
    moved.reset();
    // The download's worker may still be letting go of its own reference when the chunk arrives here.
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return !boost::filesystem::exists(path); }));
}

TEST_F(HlsChunkServerTest, FailuresMapToStatusesAndLeaveNoFile) {
    HlsManifest manifest = ServedManifest();
    // Entries 1 and 2 are redirected to addresses that fail in different ways, while entry 0 stays
    // intact for the NotReady case and the final successful request.
    manifest.entries[1].uri = system::Uri(HlsDownloadFixture::server_.Uri("/c/gone_001.ts"));
    const HlsShortBodyServer shortBody(100000, "only a few bytes");
    manifest.entries[2].uri = system::Uri(shortBody.Uri("/c/cut_002.ts"));
    source_->OnNext(manifest);
    const std::string directory = session_->GetChunkDirectory()->GetPath().string();
    struct Case {
        const char* name;
        uint64_t index;
        std::function<bool()> retrieve;
        MediaStatus status;
    };
    // Index 3 is one past the last chunk, 2. NotReady asks for the intact chunk 0, so its Aborted
    // status can only come from the callback returning false. An empty callback does not hold a
    // request back.
    const Case cases[] = {
        {"BelowRange", 3, {}, MediaStatus::DeviceNotFound},
        {"NotFound", 1, {}, MediaStatus::DeviceNotFound},
        {"NotReady", 0, [] { return false; }, MediaStatus::Aborted},
        {"BodyCutShort", 2, {}, MediaStatus::Failed},
    };
    for (const Case& c : cases) {
        HlsChunkRecorder recorder;
        EXPECT_FALSE(FetchChunk(c.index, &recorder, c.retrieve)) << c.name;
        EXPECT_EQ(recorder.Errors(), std::vector<MediaStatus>{c.status}) << c.name;
        // Checked without waiting, so any partial file has to be gone by the time the error
        // reaches the recorder. The directory belongs to the session that server_ uses.
        EXPECT_TRUE(std::filesystem::is_empty(directory)) << c.name;
    }
    // Chunk 3 was refused on its index alone, without a request to the HTTP server.
    EXPECT_EQ(CountExchanges("/c/x-hd_003"), 0u);

    HlsChunkRecorder ready;
    // The same chunk that was aborted above is delivered once the callback returns true, so the
    // earlier refusal left nothing behind that blocks it.
    EXPECT_TRUE(FetchChunk(0, &ready, [] { return true; }));
}

TEST_F(HlsChunkServerTest, RequestsFollowTheManifestSource) {
    HlsChunkRecorder early;
    const auto subscription = server_->GetChunk(0, {})->Subscribe(early.Subscriber());
    // A request made before any manifest neither fails nor completes with a chunk; it stays
    // pending, and the manifest pushed next is what releases it.
    EXPECT_FALSE(early.WaitForValues(1, std::chrono::milliseconds(100)));
    source_->OnNext(ServedManifest());
    ASSERT_TRUE(early.WaitForValues(1));
    EXPECT_EQ(HlsChunkServerTestRead(dynamic_cast<const ILocalFileChunk&>(*early.Values()[0]).GetPath()),
              ReadServedFile("/c/x-hd_000.ts"));

    source_->OnCompleted();
    HlsChunkRecorder afterCompletion;
    const auto late = server_->GetChunk(0, {})->Subscribe(afterCompletion.Subscriber());
    // Asserted without waiting: once the source has completed, a new request completes during
    // Subscribe. The manifest received earlier is not used to serve it.
    EXPECT_TRUE(afterCompletion.IsCompleted());
    EXPECT_TRUE(afterCompletion.Values().empty());

    // A second source is needed because source_ has already completed and can no longer deliver an
    // error.
    const auto failingSource = observableFactory_->CreateSubject<HlsManifest, MediaStatus>();
    const auto failingServer = std::make_shared<HlsChunkServer>(failingSource, session_, observableFactory_, logger_);
    failingSource->OnError(MediaStatus::Timeout);
    HlsChunkRecorder afterFailure;
    const auto failed = failingServer->GetChunk(0, {})->Subscribe(afterFailure.Subscriber());
    // The source failed before this request was made, so the server has to remember the error and
    // hand the same status to later subscribers.
    EXPECT_EQ(afterFailure.Errors(), std::vector<MediaStatus>{MediaStatus::Timeout});
}

TEST_F(HlsChunkServerTest, ASymlinkPlantedInTheTemporaryDirectoryIsNotFollowed) {
    const tavrin::test::ScratchDirectory temporary("tavrin-hls-tmp");
    const std::string victim = temporary.WriteFile("victim", "untouched");
    // Every name a chunk file could have taken in the shared directory.
    for (const char* name : {"chunk", "0000-0000-0000-0000", "tavrin-hls"}) {
        std::filesystem::create_symlink(victim, temporary.File(name));
    }
    const char* previous = std::getenv("TMPDIR");
    // Copied because setenv may invalidate the pointer returned by getenv. After that, previous
    // serves only to tell whether the variable was set.
    const std::string saved = previous ? previous : "";
    setenv("TMPDIR", temporary.GetPath().c_str(), 1);
    // The session has to be created after TMPDIR changes, since its chunk directory is expected
    // beneath the scratch directory. The fixture's session_ already exists and would not show
    // this.
    const auto session = CreateSession();
    const auto source = observableFactory_->CreateSubject<HlsManifest, MediaStatus>();
    const auto server = std::make_shared<HlsChunkServer>(source, session, observableFactory_, logger_);
    source->OnNext(ServedManifest());
    HlsChunkRecorder recorder;
    const auto subscription = server->GetChunk(1, {})->Subscribe(recorder.Subscriber());
    ASSERT_TRUE(recorder.WaitForValues(1));
    // A variable that was unset before is removed again, not left behind as an empty string.
    if (previous) {
        setenv("TMPDIR", saved.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
    ASSERT_EQ(recorder.Values().size(), 1u);
    const auto& path = dynamic_cast<const ILocalFileChunk&>(*recorder.Values()[0]).GetPath();
    // Two levels up, because the chunk file sits in a directory of its own inside the temporary
    // directory, away from the names planted above.
    EXPECT_EQ(path.parent_path().parent_path().string(), temporary.GetPath());
    EXPECT_TRUE(S_ISREG(HlsChunkServerTestMode(path.string())));
    EXPECT_EQ(temporary.ReadFile("victim"), "untouched");
}

}  // namespace
}  // namespace test
}  // namespace hls
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
