// Particle systems: loading particle-designer files (both key spellings, textures from a
// file or embedded as base64 of gzip of PNG or TIFF, with the file name as fallback),
// emission over scene time, the two emitter models, duration and self-removal, and the
// node properties applied to what is drawn.
#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/core/RenderQueue.h"
#include "engine/core/Scene.h"
#include "engine/gfx/ParticleSystem.h"
#include "engine/gfx/TextureCache.h"
#include "engine/io/FileUtils.h"
#include "engine/io/MissingResources.h"
#include "engine/testing/HeadlessDriver.h"

namespace engine {
namespace {

// The directory is made once, when the first caller runs the initialiser, and the process id keeps
// parallel runs apart. The path ends in a slash, so callers just append a file name.
std::string tempDir() {
    static std::string dir = [] {
        std::string d = testing::TempDir() + "particles_" + std::to_string(getpid()) + "/";
        std::string cmd = "mkdir -p '" + d + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        return d;
    }();
    return dir;
}

void writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // when the function returns.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The empty braces make the end-of-stream iterator. A file that cannot be opened gives an
    // empty vector and no error.
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// Makes a one-colour opaque PNG by saving it and reading the file back. Every call overwrites the
// same tmp.png, so only the returned bytes may be kept, not the path.
std::vector<unsigned char> pngBytes(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
    std::vector<unsigned char> px;
    for (int i = 0; i < w * h; ++i) px.insert(px.end(), {r, g, b, 255});
    RefPtr<Image> image(new Image());
    image->release();
    image->initWithRawData(px.data(), w, h);
    std::string path = tempDir() + "tmp.png";
    image->saveToFile(path);
    return readFile(path);
}

std::vector<unsigned char> tiffBytes(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
    std::string path = tempDir() + "tmp.tiff";
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // RGB accounts for three of the four samples. This tag declares the fourth as alpha that is
    // not multiplied into the colours.
    uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    std::vector<unsigned char> row;
    for (int x = 0; x < w; ++x) row.insert(row.end(), {r, g, b, 255});
    for (int y = 0; y < h; ++y) TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
    // Closing writes out what the library still holds, so the file must not be read before this.
    TIFFClose(tif);
    return readFile(path);
}

std::vector<unsigned char> gzip(const std::vector<unsigned char>& in) {
    z_stream zs{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    deflateInit2(&zs, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // The bound is the worst case for this stream, so the single deflate call below can finish
    // without running out of room. The buffer is cut to the real length afterwards.
    std::vector<unsigned char> out(deflateBound(&zs, in.size()) + 32);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = uInt(in.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// Packs three bytes into 24 bits and writes them as four 6-bit characters. Missing bytes at the
// end count as zero and their characters become "=": the single byte 1 gives the indexes 0 and 16,
// so "AQ==".
std::string base64(const std::vector<unsigned char>& in) {
    static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < in.size(); i += 3) {
        uint32_t v = uint32_t(in[i]) << 16 | (i + 1 < in.size() ? uint32_t(in[i + 1]) << 8 : 0) |
                     (i + 2 < in.size() ? in[i + 2] : 0);
        out += t[v >> 18 & 63];
        out += t[v >> 12 & 63];
        out += i + 1 < in.size() ? t[v >> 6 & 63] : '=';
        out += i + 2 < in.size() ? t[v & 63] : '=';
    }
    return out;
}

using Keys = std::map<std::string, std::string>;  // key -> value ("s:" prefix for strings)

// A gravity emitter: 50 particles living 1 s, shot straight up at 100 points/s, no spread.
Keys gravityKeys() {
    // The map is returned by value, so a test can change or erase keys in its own copy before
    // writing it out.
    return {{"maxParticles", "50"}, {"angle", "90"}, {"angleVariance", "0"}, {"duration", "-1"},
            {"blendFuncSource", "770"}, {"blendFuncDestination", "1"}, {"startColorRed", "1"},
            {"startColorGreen", "0.5"}, {"startColorBlue", "0"}, {"startColorAlpha", "1"},
            {"finishColorRed", "1"}, {"finishColorGreen", "0.5"}, {"finishColorBlue", "0"},
            {"finishColorAlpha", "1"}, {"startParticleSize", "10"}, {"finishParticleSize", "-1"},
            {"emitterType", "0"}, {"gravityx", "0"}, {"gravityy", "0"}, {"speed", "100"},
            {"speedVariance", "0"}, {"particleLifespan", "1"}, {"particleLifespanVariance", "0"},
            {"sourcePositionx", "0"}, {"sourcePositiony", "0"}, {"textureFileName", "s:dot.png"}};
}

// Values starting with "s:" become string elements and the others real numbers: "s:dot.png" is
// written as dot.png inside a string element. Nothing is escaped, so keys and values must not
// contain "&" or "<". The file lands in the same directory as the fixture's dot.png.
std::string writePlist(const std::string& name, const Keys& keys) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (auto& [k, v] : keys) {
        xml += "<key>" + k + "</key>";
        xml += v.rfind("s:", 0) == 0 ? "<string>" + v.substr(2) + "</string>\n" : "<real>" + v + "</real>\n";
    }
    xml += "</dict>\n</plist>\n";
    std::string path = tempDir() + name;
    writeFile(path, std::vector<unsigned char>(xml.begin(), xml.end()));
    return path;
}

struct ParticleTest : ::testing::Test {
    HeadlessDriver driver;
    Scene* scene = nullptr;

    void SetUp() override {
        // A fixed seed makes the particles' random variation repeat from run to run.
        random::seed(7);
        clearMissingResources();
        // The cache outlives a test, so it is emptied to keep an earlier test's texture from
        // standing in for the one a test loads.
        TextureCache::getInstance()->removeAllTextures();
        writeFile(tempDir() + "dot.png", pngBytes(4, 4, 255, 255, 255));
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }

    // Visits the scene into a fresh queue, so tests can check exact vertices and draw commands
    // instead of pixels. The identity transform leaves the vertices in scene coordinates.
    RenderQueue drawn() {
        RenderQueue q;
        scene->visit(q, AffineTransform::identity(), true);
        return q;
    }
};

TEST_F(ParticleTest, MissingOrEmptyFileGivesNullAndIsReported) {
    logging::setEchoToStderr(false);
    EXPECT_EQ(ParticleSystemQuad::create("no_such_effect.plist"), nullptr);
    // This file exists but holds one byte that is not a plist, so loading gets past the search for
    // the file and has to fail on its content.
    writeFile(tempDir() + "empty.plist", {'x'});
    EXPECT_EQ(ParticleSystemQuad::create(tempDir() + "empty.plist"), nullptr);
    logging::setEchoToStderr(true);
    auto missed = missingResources();
    EXPECT_NE(std::find(missed.begin(), missed.end(), "no_such_effect.plist"), missed.end());
}

TEST_F(ParticleTest, GravityEmitterFillsToItsBudgetAndParticlesFly) {
    auto* ps = ParticleSystemQuad::create(writePlist("gravity.plist", gravityKeys()));
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->getTotalParticles(), 50);
    EXPECT_EQ(ps->getEmitterMode(), ParticleSystem::Mode::GRAVITY);
    EXPECT_FLOAT_EQ(ps->getEmissionRate(), 50.f);  // budget / life
    EXPECT_TRUE(ps->isBlendAdditive());
    EXPECT_EQ(ps->getTextureSource(), "dot.png");
    ps->setPosition(640, 100);
    scene->addChild(ps);

    EXPECT_EQ(ps->getParticleCount(), 0);
    driver.advance(0.5f);
    // 50 per second for 0.5 s is 25; the margin of 2 allows for emission in whole particles at
    // frame steps.
    EXPECT_NEAR(ps->getParticleCount(), 25, 2);
    // After more than one lifetime, particles die as fast as new ones appear, so the count hovers
    // just under the budget.
    driver.advance(2.f);
    EXPECT_LE(ps->getParticleCount(), 50);
    EXPECT_GE(ps->getParticleCount(), 45);

    // Straight up at 100 points/s for at most 1 s: every quad between y 95 and 205.
    RenderQueue q = drawn();
    ASSERT_EQ(q.commands().size(), 1u);
    // Each particle is a quad of two triangles, so six indices, and all of them go out in one draw
    // command.
    EXPECT_EQ(q.commands()[0].indexCount, unsigned(ps->getParticleCount() * 6));
    float maxY = 0;
    for (const Vertex& v : q.vertices()) {
        // A size of 10 reaches 5 to each side of the path at x 640; the extra 0.5 absorbs
        // rounding.
        EXPECT_NEAR(v.x, 640.f, 5.5f);
        EXPECT_GE(v.y, 94.f);
        maxY = std::max(maxY, v.y);
        EXPECT_EQ(v.r, 255);
        // The file's 0.5 becomes 127.5 of 255 and is rounded up.
        EXPECT_EQ(v.g, 128);
    }
    // Without this, particles that never left the emitter would pass the checks above.
    EXPECT_GT(maxY, 180.f);
}

TEST_F(ParticleTest, PausedSystemDoesNotEmit) {
    auto* ps = ParticleSystemQuad::create(writePlist("gravity.plist", gravityKeys()));
    scene->addChild(ps);
    ps->pause();
    // Scene time goes on while the system is paused, so a count of 0 shows that it ignores that
    // time.
    driver.advance(0.5f);
    EXPECT_EQ(ps->getParticleCount(), 0);
    ps->resume();
    driver.advance(0.5f);
    EXPECT_GT(ps->getParticleCount(), 0);
}

TEST_F(ParticleTest, RadiusEmitterAndOlderKeySpellings) {
    Keys k = gravityKeys();
    // The usual key has to go, or the file would carry both spellings and the test could not tell
    // which one was read.
    k.erase("particleLifespan");
    k["particleLifeSpan"] = "2";  // older spelling
    k["sourcePositionVarianceX"] = "30";
    k["emitterType"] = "1";
    k["maxRadius"] = "100";
    k["minRadius"] = "100";
    k["rotatePerSecond"] = "90";
    auto* ps = ParticleSystemQuad::create(writePlist("radius.plist", k));
    // If the older key were ignored, the life could not come out as 2, since no other key in the
    // file gives it.
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->getEmitterMode(), ParticleSystem::Mode::RADIUS);
    EXPECT_FLOAT_EQ(ps->getLife(), 2.f);
    EXPECT_FLOAT_EQ(ps->getPosVar().x, 30.f);
    ps->setPosition(640, 360);
    scene->addChild(ps);
    driver.advance(1.f);
    ASSERT_GT(ps->getParticleCount(), 0);
    // Every particle circles the emitter at radius 100: its quad centre is 100 away.
    RenderQueue q = drawn();
    const auto& v = q.vertices();
    for (size_t i = 0; i + 3 < v.size(); i += 4) {
        // Corners 0 and 3 lie opposite each other, so their midpoint is the centre of the quad
        // however it is turned. The position variance of 30 must not show in the distance, which
        // stays at 100.
        Vec2 centre((v[i].x + v[i + 3].x) / 2, (v[i].y + v[i + 3].y) / 2);
        EXPECT_NEAR(centre.distance(Vec2(640, 360)), 100.f, 0.5f);
    }
}

TEST_F(ParticleTest, EmbeddedTexturesDecodeAndFallBackToTheFileName) {
    // The embedded pictures are 8 and 5 pixels wide and dot.png is 4, so the width alone tells
    // which one ended up in use.
    struct Case {
        const char* name;
        std::string data;
        int expectWidth;
        const char* expectSource;
    };
    const Case cases[] = {
        {"png", base64(gzip(pngBytes(8, 6, 255, 0, 0))), 8, "<embedded>"},
        {"tiff", base64(gzip(tiffBytes(5, 3, 0, 255, 0))), 5, "<embedded>"},
        {"garbage", "!!!not-base64!!!", 4, "dot.png"},
        {"not-a-picture", base64(gzip({1, 2, 3, 4, 5, 6, 7, 8})), 4, "dot.png"},
        {"empty", "", 4, "dot.png"},
    };
    logging::setEchoToStderr(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has to load its own texture, so nothing may be left over from the case before.
        TextureCache::getInstance()->removeAllTextures();
        Keys k = gravityKeys();
        k["textureImageData"] = "s:" + c.data;
        auto* ps = ParticleSystemQuad::create(writePlist(std::string(c.name) + ".plist", k));
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(ps->getTexture(), nullptr);
        EXPECT_EQ(ps->getTexture()->getPixelsWide(), c.expectWidth);
        EXPECT_EQ(ps->getTextureSource(), c.expectSource);
    }
    logging::setEchoToStderr(true);
    // The TIFF's pixels made it through.
    TextureCache::getInstance()->removeAllTextures();
    Keys k = gravityKeys();
    k["textureImageData"] = "s:" + base64(gzip(tiffBytes(2, 2, 10, 200, 30)));
    auto* ps = ParticleSystemQuad::create(writePlist("tiff2.plist", k));
    const unsigned char* px = ps->getTexture()->getPixels();
    // The bytes are copied into ints so that a failure prints them as numbers.
    EXPECT_EQ(std::vector<int>(px, px + 4), (std::vector<int>{10, 200, 30, 255}));
    // Falling back to dot.png does not count as a missing resource, because that file is found.
    EXPECT_TRUE(missingResources().empty());
}

TEST_F(ParticleTest, FinishedSystemRemovesItselfWithCleanUp) {
    Keys k = gravityKeys();
    k["duration"] = "0.5";
    k["particleLifespan"] = "0.3";
    auto* ps = ParticleSystemQuad::create(writePlist("short.plist", k));
    ASSERT_TRUE(ps->isAutoRemoveOnFinish());
    // The system may be destroyed while the scene advances, so the raw pointer must not be used
    // after that. The weak handle does not keep it alive and reads as null once it is gone.
    WeakHandle<ParticleSystemQuad> weak(ps);
    scene->addChild(ps);
    // Emission stops at 0.5 s and the last particle dies about 0.3 s later. The checks fall at 0.4
    // s, still emitting, at 0.6 s, stopped but still in the scene, and at 1.1 s, removed.
    driver.advance(0.4f);
    EXPECT_TRUE(ps->isActive());
    driver.advance(0.2f);
    EXPECT_FALSE(ps->isActive());
    EXPECT_EQ(ps->getParent(), scene);  // its last particles still fly
    driver.advance(0.5f);
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_EQ(scene->getChildrenCount(), 0u);

    // Made in code, it stays (auto-remove is off) and can be started again.
    auto* sun = ParticleSun::createWithTotalParticles(20);
    sun->setDuration(0.2f);
    scene->addChild(sun);
    driver.advance(1.f);
    EXPECT_EQ(sun->getParent(), scene);
    EXPECT_FALSE(sun->isActive());
    // Emission ended at 0.2 s, so any particles counted below come from the restart.
    sun->resetSystem();
    driver.advance(0.1f);
    EXPECT_GT(sun->getParticleCount(), 0);
}

TEST_F(ParticleTest, NodePropertiesAndStartSizeSetAfterCreationShapeTheQuads) {
    Keys k = gravityKeys();
    // With no speed the particles stay on the emitter, so the quad can be checked by plain
    // arithmetic.
    k["speed"] = "0";
    auto* ps = ParticleSystemQuad::create(writePlist("still.plist", k));
    // The size is doubled before anything is emitted, so the first particle already has it.
    ps->setStartSize(ps->getStartSize() * 2);  // 20 points
    ps->setScale(0.5f);
    ps->setOpacity(128);
    ps->setPosition(300, 200);
    scene->addChild(ps);
    driver.advance(0.2f);
    RenderQueue q = drawn();
    ASSERT_GE(q.vertices().size(), 4u);
    const auto& v = q.vertices();
    EXPECT_NEAR(v[3].x - v[0].x, 10.f, 0.01f);  // 20 × 0.5
    EXPECT_NEAR((v[0].x + v[3].x) / 2, 300.f, 0.01f);
    EXPECT_NEAR((v[0].y + v[3].y) / 2, 200.f, 0.01f);
    // The particle's own alpha is full, so the node's opacity comes through as it is.
    EXPECT_EQ(v[0].a, 128);
}

TEST_F(ParticleTest, FreeParticlesStayWhereTheyWereEmittedWhenTheEmitterMoves) {
    Keys k = gravityKeys();
    k["speed"] = "0";
    auto* free = ParticleSystemQuad::create(writePlist("still.plist", k));
    auto* grouped = ParticleSystemQuad::create(writePlist("still.plist", k));
    grouped->setPositionType(ParticleSystem::PositionType::GROUPED);
    for (auto* ps : {free, grouped}) {
        ps->setPosition(100, 100);
        // With one particle each, the queue holds eight vertices: the first four belong to the
        // system added first, the free one, and the last four to the grouped one.
        ps->setTotalParticles(1);
        scene->addChild(ps);
    }
    driver.advance(0.1f);
    // Both particles were emitted around (100, 100), and no time passes between the moves and the
    // drawing, so only the position type can explain where each quad appears.
    free->setPosition(400, 100);
    grouped->setPosition(400, 300);
    RenderQueue q = drawn();
    ASSERT_EQ(q.vertices().size(), 8u);
    EXPECT_NEAR((q.vertices()[0].x + q.vertices()[3].x) / 2, 100.f, 0.01f);  // free: where it was emitted
    // Corners 5 and 6 are the other diagonal of the second quad, which has the same midpoint.
    EXPECT_NEAR((q.vertices()[5].y + q.vertices()[6].y) / 2, 300.f, 0.01f);  // grouped: with the emitter
}

TEST_F(ParticleTest, SunIsAdditiveOrangeAndTakesATexture) {
    auto* sun = ParticleSun::createWithTotalParticles(20);
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(sun->getTotalParticles(), 20);
    EXPECT_EQ(sun->getBlendFunc(), BlendFunc::additive());
    EXPECT_GT(sun->getStartColor().r, sun->getStartColor().g);
    EXPECT_GT(sun->getStartColor().g, sun->getStartColor().b);
    EXPECT_EQ(sun->getDuration(), ParticleSystem::DURATION_INFINITY);
    Texture2D* tex = TextureCache::getInstance()->addImage(tempDir() + "dot.png");
    sun->setTexture(tex);
    sun->setOpacity(125);
    sun->setScale(0.4f);
    scene->addChild(sun);
    driver.advance(2.f);
    EXPECT_GT(sun->getParticleCount(), 10);  // lives of 0.5 to 1.5 s at 20 per second
    EXPECT_LE(sun->getParticleCount(), 20);
    RenderQueue q = drawn();
    ASSERT_EQ(q.commands().size(), 1u);
    // The command must carry the very texture that was set, not a copy of it.
    EXPECT_EQ(q.commands()[0].texture, tex);
    EXPECT_EQ(q.commands()[0].blend, BlendFunc::additive());
    // Opacity scales each particle's alpha, so even a fully opaque one ends at 125 or less.
    for (const Vertex& v : q.vertices()) EXPECT_LE(v.a, 125);
}

TEST_F(ParticleTest, BudgetFromAFileIsCapped) {
    Keys k = gravityKeys();
    // This is more than a 32-bit int can hold, so the test covers a value far out of range as well
    // as the cap itself.
    k["maxParticles"] = "1e12";
    auto* ps = ParticleSystemQuad::create(writePlist("huge.plist", k));
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->getTotalParticles(), ParticleSystem::kMaxParticles);
}

}  // namespace
}  // namespace engine
