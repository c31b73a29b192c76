/*
 * Loads pictures through the shared texture cache, both directly and in the background, and checks
 * caching, failure reports and texture lifetime. A background request is read and decoded on a
 * loader thread, then its callback waits in the main thread's queue until that queue is drained. A
 * test therefore waits for the loader first and drains second. The last test starts this same
 * program again as a child process to check that it can exit while loads are still pending.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/gfx/TextureCache.h"
#include "engine/io/FileUtils.h"
#include "engine/io/MissingResources.h"
#include "support/TempDir.h"

using namespace engine;
using testing_io::readFile;

namespace {

const std::string kData = std::string(GARAGE_TEST_DATA) + "/engine/io/";

class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        logging::setEchoToStderr(false);
        logging::clear();
        clearMissingResources();
        FileUtils::getInstance().setResourceRoot(kData + "pictures");
        cache()->removeAllTextures();
        MainThreadQueue::instance().clear();
    }
    // The order matters: once the loader is idle and the queued callbacks have run, no load can
    // still be using the decode function or the resource root when they are reset.
    void TearDown() override {
        cache()->waitForQuiescence();
        MainThreadQueue::instance().drain();
        cache()->removeAllTextures();
        FileUtils::getInstance().resetDataCrypto();
        FileUtils::getInstance().setResourceRoot("");
    }
    static TextureCache* cache() { return TextureCache::getInstance(); }
    // Both steps are needed, in this order. Waiting alone leaves the callbacks queued, and
    // draining alone could run before the loader has queued them.
    static void settle() {
        cache()->waitForQuiescence();
        MainThreadQueue::instance().drain();
    }
};

TEST_F(TextureCacheTest, SyncLoadsAreCachedByFullPath) {
    Texture2D* t = cache()->addImage("rgba_4x2.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPixelsWide(), 4);
    EXPECT_EQ(t->getPixelsHigh(), 2);
    EXPECT_EQ(t->getContentSize(), Size(4, 2));
    EXPECT_EQ(t->getPath(), kData + "pictures/rgba_4x2.png");
    ASSERT_NE(t->getPixels(), nullptr);
    EXPECT_EQ(t->getPixels()[0], 255);
    EXPECT_EQ(cache()->addImage(kData + "pictures/rgba_4x2.png"), t);  // same file, other spelling
    EXPECT_EQ(cache()->getTextureForKey("rgba_4x2.png"), t);
    EXPECT_EQ(cache()->getTextureForKey(kData + "pictures/rgba_4x2.png"), t);
    EXPECT_EQ(cache()->getTextureCount(), 1u);

    cache()->removeTextureForKey("rgba_4x2.png");
    EXPECT_EQ(cache()->getTextureForKey("rgba_4x2.png"), nullptr);
    // The key was removed, so this loads the file afresh; removing by pointer must then empty the
    // cache just as removing by key does.
    Texture2D* again = cache()->addImage("rgba_4x2.png");
    cache()->removeTexture(again);
    EXPECT_EQ(cache()->getTextureCount(), 0u);
}

TEST_F(TextureCacheTest, MissingAndUndecodablePicturesGiveNullAndAreReported) {
    testing_io::TempDir dir;
    // A PNG signature takes 8 bytes and the header chunk after it 25, so 30 bytes end inside that
    // chunk and no picture can be decoded.
    dir.write("broken.png", readFile(kData + "pictures/rgba_4x2.png").substr(0, 30));
    EXPECT_EQ(cache()->addImage("absent.png"), nullptr);
    EXPECT_EQ(cache()->addImage(dir.file("broken.png")), nullptr);
    // A repeated request fails again but is not reported again: three failed calls, two entries,
    // two log lines.
    EXPECT_EQ(cache()->addImage("absent.png"), nullptr);
    EXPECT_EQ(missingResources(), (std::vector<std::string>{"absent.png", dir.file("broken.png")}));
    EXPECT_EQ(logging::matching("[missing]").size(), 2u);
    EXPECT_EQ(cache()->getTextureCount(), 0u);
}

TEST_F(TextureCacheTest, AsyncLoadsCompleteOnceEachOnTheMainThread) {
    std::vector<std::pair<std::string, Texture2D*>> done;
    // The tag is captured by value because the parameter is gone by the time the callback runs.
    // The list is captured by reference and has to outlive the drain.
    auto record = [&](const char* tag) { return [&done, tag](Texture2D* t) { done.emplace_back(tag, t); }; };
    cache()->addImageAsync("rgba_4x2.png", record("a"));
    cache()->addImageAsync("red_blue_16x8.jpg", record("b"));
    cache()->addImageAsync("absent.png", record("missing"));
    EXPECT_TRUE(done.empty());  // never inside the call

    cache()->waitForQuiescence();
    EXPECT_TRUE(done.empty());                           // only when the main thread drains
    EXPECT_EQ(MainThreadQueue::instance().drain(), 3u);  // all three in the same frame
    ASSERT_EQ(done.size(), 3u);
    // Callbacks arrive in the order of the requests, and a failed load keeps its place in that
    // order with a null texture.
    EXPECT_EQ(done[0].first, "a");
    ASSERT_NE(done[0].second, nullptr);
    EXPECT_EQ(done[0].second->getPixelsWide(), 4);
    EXPECT_EQ(done[1].first, "b");
    ASSERT_NE(done[1].second, nullptr);
    EXPECT_EQ(done[1].second->getPixelsWide(), 16);
    EXPECT_EQ(done[2].first, "missing");
    EXPECT_EQ(done[2].second, nullptr);
    EXPECT_EQ(missingResources(), std::vector<std::string>{"absent.png"});
    EXPECT_EQ(cache()->getTextureForKey("rgba_4x2.png"), done[0].second);

    settle();
    EXPECT_EQ(done.size(), 3u);  // nothing more arrives
}

TEST_F(TextureCacheTest, CachedPathCompletesOnTheNextDrain) {
    Texture2D* t = cache()->addImage("rgba_4x2.png");
    ASSERT_NE(t, nullptr);
    int calls = 0;
    Texture2D* got = nullptr;
    cache()->addImageAsync("rgba_4x2.png", [&](Texture2D* tex) {
        ++calls;
        got = tex;
    });
    // Even with the texture already cached, the callback is put off, so callers see the same order
    // of events whether or not the picture was loaded before. The drain needs no wait before it,
    // as nothing is left to load.
    EXPECT_EQ(calls, 0);
    MainThreadQueue::instance().drain();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, t);
}

TEST_F(TextureCacheTest, RequestsForOnePathShareOneTexture) {
    std::vector<Texture2D*> got;
    // The three requests are made before any drain, so no callback has run yet when the later ones
    // come in. Each still gets its own callback.
    for (int i = 0; i < 3; ++i)
        cache()->addImageAsync("rgba_4x2.png", [&](Texture2D* t) { got.push_back(t); });
    settle();
    ASSERT_EQ(got.size(), 3u);
    ASSERT_NE(got[0], nullptr);
    EXPECT_EQ(got[1], got[0]);
    EXPECT_EQ(got[2], got[0]);
    EXPECT_EQ(cache()->getTextureCount(), 1u);
}

// Atomic because the loader thread adds to it while the test reads it on the main thread.
std::atomic<int> g_offMainCalls{0};
std::thread::id g_mainThread;

// Works in place: it cuts the 12-byte marker off the end by lowering the size, then XORs the rest
// with the key's low byte. Data without the marker is left as it was. The length is tested first,
// since on shorter data the comparison would start before the buffer. Calls off the main thread
// are counted before that test, so unmarked data counts too.
void unscramble(const std::string&, unsigned char* data, uint32_t* size, int key) {
    if (std::this_thread::get_id() != g_mainThread) ++g_offMainCalls;
    if (*size < 12 || std::memcmp(data + *size - 12, "dataencrypto", 12) != 0) return;
    *size -= 12;
    for (uint32_t i = 0; i < *size; ++i) data[i] ^= static_cast<unsigned char>(key & 0xFF);
}

TEST_F(TextureCacheTest, AsyncLoadsDecodeScrambledPicturesOnTheLoaderThread) {
    testing_io::TempDir dir;
    std::string bytes = readFile(kData + "pictures/rgba_4x2.png");
    // XOR with the same byte undoes itself. The key set below is 580937, and 580937 & 0xFF is 73,
    // or 0x49, so unscramble gives back the original bytes.
    for (char& c : bytes) c = static_cast<char>(c ^ 0x49);
    dir.write("s.png", bytes + "dataencrypto");
    g_mainThread = std::this_thread::get_id();
    g_offMainCalls = 0;
    FileUtils::getInstance().setDataDecodeFun(unscramble);
    FileUtils::getInstance().setEnableDataCrypto("png", 580937);

    Texture2D* got = nullptr;
    int calls = 0;
    cache()->addImageAsync(dir.file("s.png"), [&](Texture2D* t) {
        got = t;
        ++calls;
        EXPECT_EQ(std::this_thread::get_id(), g_mainThread);
    });
    settle();
    EXPECT_EQ(calls, 1);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->getPixelsWide(), 4);
    // Exactly one call: the file is decoded once, and not on the thread that asked for it.
    EXPECT_EQ(g_offMainCalls.load(), 1);
}

TEST_F(TextureCacheTest, ACallbackMayDropTheTextureItWasGiven) {
    int width = 0;
    cache()->addImageAsync("rgba_4x2.png", [&](Texture2D* t) {
        cache()->removeAllTextures();
        // The -1 keeps a null texture apart from a wrong width in the final check.
        width = t ? t->getPixelsWide() : -1;  // still alive for the whole callback
    });
    settle();
    EXPECT_EQ(width, 4);
}

std::vector<unsigned> g_destroyed;
// The handle is read here because the texture still exists during the hook and is gone afterwards.
void onDestroy(Texture2D* t) {
    g_destroyed.push_back(t->getBackendHandle());
}

TEST_F(TextureCacheTest, RendererHearsWhenATextureGoes) {
    g_destroyed.clear();
    Texture2D::setDestroyHook(onDestroy);
    Texture2D* t = cache()->addImage("rgba_4x2.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getBackendHandle(), 0u);
    t->setBackendHandle(77);
    cache()->removeTexture(t);
    // Unhooked before the check, so textures destroyed later, in the teardown or in other tests,
    // are not recorded. The handle must already have been noted inside removeTexture.
    Texture2D::setDestroyHook(nullptr);
    EXPECT_EQ(g_destroyed, std::vector<unsigned>{77});
}

}  // namespace

namespace {

// Run as a child of itself: the child queues loads and exits at once, running the static
// destructors while the loader thread is busy. A crash, a hang (60 s) or a leak report fails.
TEST(TextureCacheShutdown, ExitingWithLoadsInFlightIsClean) {
    // The variable tells the two roles apart: with it set this is the child, which never gets as
    // far as starting another process.
    if (std::getenv("GARAGE_TEXTURE_EXIT_CHILD")) {
        logging::setEchoToStderr(false);
        FileUtils::getInstance().setResourceRoot(kData + "pictures");
        for (int i = 0; i < 20; ++i) {
            TextureCache::getInstance()->addImageAsync(i % 2 ? "rgba_4x2.png" : "red_blue_16x8.jpg",
                                                       [](Texture2D*) {});
        }
        // The second variant exits after the loader has finished a full batch and been given one
        // more load, rather than during its first batch.
        if (std::getenv("GARAGE_TEXTURE_EXIT_AFTER_ONE")) {
            TextureCache::getInstance()->waitForQuiescence();
            MainThreadQueue::instance().drain();
            TextureCache::getInstance()->addImageAsync("rgba_4x2.png", [](Texture2D*) {});
        }
        std::exit(0);
    }
    char self[4096];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    // readlink writes no terminator, which is why one byte of the buffer was held back.
    self[n] = '\0';
    for (const char* extra : {"", "GARAGE_TEXTURE_EXIT_AFTER_ONE=1 "}) {
        // The shell takes the leading NAME=1 words as environment for the command, so the extra
        // one needs its trailing space. The filter limits the child to this one test.
        std::string cmd =
            std::string("GARAGE_TEXTURE_EXIT_CHILD=1 ") + extra + "timeout 60 " GARAGE_TEST_EMULATOR " '" + self +
            "' --gtest_filter=TextureCacheShutdown.ExitingWithLoadsInFlightIsClean >/dev/null 2>&1";
        // The result is a wait status, not an exit code. On a hang timeout ends the child and
        // exits with 124, so the check for 0 fails.
        int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << extra;
        EXPECT_EQ(WEXITSTATUS(status), 0) << extra;
    }
}

}  // namespace
