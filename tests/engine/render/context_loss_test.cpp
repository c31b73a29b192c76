// A lost GL context: every texture comes back (read again from its file, scrambled or not,
// made again from its source, or from the pixels it kept) with its filtering, the picture
// is the same, nothing leaks over many losses, and the textures that arrive or change
// around a loss are whole.
#include "support/RenderFixture.h"

#include <GLES2/gl2.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/MainThreadQueue.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/TextureCache.h"
#include "engine/io/FileUtils.h"
#include "engine/render/GLRenderer.h"
#include "support/TempDir.h"

namespace engine::test {
namespace {

constexpr int kScrambleKey = 0x5A;

void unscramble(const std::string&, unsigned char* data, uint32_t* size, int key) {
    if (*size < 12 || std::memcmp(data + *size - 12, "dataencrypto", 12) != 0) return;
    *size -= 12;
    for (uint32_t i = 0; i < *size; ++i) data[i] ^= static_cast<unsigned char>(key & 0xFF);
}

// Four quadrants of distinct colours, so a texture uploaded in part or from the wrong
// pixels shows.
Rgba quadrant(int x, int y, int w, int h, int seed) {
    const int q = (x < w / 2 ? 0 : 1) + (y < h / 2 ? 0 : 2);
    return Rgba{(60 * q + 40 * seed) % 256, (200 - 50 * q + 30 * seed) % 256, (90 * seed + 20 * q) % 256, 255};
}

class ContextLoss : public RenderTest {
protected:
    int frameWidth() const override { return 320; }
    int frameHeight() const override { return 180; }

    void SetUp() override {
        RenderTest::SetUp();
        FileUtils::getInstance().setDataDecodeFun(unscramble);
        FileUtils::getInstance().setEnableDataCrypto("png", kScrambleKey);
    }

    // A picture file of quadrants; scrambled as the baker scrambles (bytes XORed, a trailer).
    std::string writePicture(const std::string& name, int w, int h, int seed, bool scrambled) {
        RefPtr<Texture2D> t = makeTexture(w, h, [&](int x, int y) { return quadrant(x, y, w, h, seed); });
        const std::string plain = dir.file("plain-" + name);
        EXPECT_TRUE(t->getImage()->saveToFile(plain));
        std::string bytes = testing_io::readFile(plain);
        if (scrambled) {
            for (char& c : bytes) c = static_cast<char>(c ^ kScrambleKey);
            bytes += "dataencrypto";
        }
        dir.write(name, bytes);
        return dir.file(name);
    }

    Sprite* addSprite(Texture2D* texture, float x, float y, float scale) {
        auto* s = Sprite::createWithTexture(texture);
        s->setPosition(x, y);
        s->setScale(scale);
        scene->addChild(s);
        return s;
    }

    std::vector<unsigned char> picture() { return readFrame(view); }
    Label* addLabel(const std::string& text, float size, float x, float y) {
        auto* label = Label::createWithSystemFont(text, "sans", size);
        label->setPosition(x, y);
        scene->addChild(label);
        return label;
    }

    testing_io::TempDir dir;
};

TEST_F(ContextLoss, EveryKindOfTextureComesBackAsItWas) {
    Texture2D* plain = TextureCache::getInstance()->addImage(writePicture("plain.png", 16, 16, 1, false));
    Texture2D* scrambled = TextureCache::getInstance()->addImage(writePicture("scrambled.png", 16, 16, 2, true));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(scrambled, nullptr);
    plain->setFilter(TextureFilter::Nearest);  // magnified 8 times: the edges tell the filter
    RefPtr<Texture2D> made = makeTexture(16, 16, [](int x, int y) { return quadrant(x, y, 16, 16, 3); });
    addSprite(plain, 250, 360, 8.f);
    addSprite(scrambled, 500, 360, 8.f);
    addSprite(made.get(), 750, 360, 8.f);
    Label* label = addLabel("Ab", 96, 1050, 360);
    driver->step(1);
    const std::vector<unsigned char> before = picture();

    // What can be had again went from the CPU once on the GPU; the picture made in memory stays.
    EXPECT_EQ(plain->getPixels(), nullptr);
    EXPECT_EQ(scrambled->getPixels(), nullptr);
    EXPECT_EQ(label->getTexture()->getPixels(), nullptr);
    EXPECT_NE(made->getPixels(), nullptr);

    GLRenderer* r = view->getRenderer();
    const size_t textures = r->getTextureCount();
    // Drawn again at once: the same scene time, the same picture.
    ASSERT_TRUE(view->loseContext(true));
    EXPECT_FALSE(r->isContextLost());
    EXPECT_EQ(picture(), before);
    const GLRenderer::ContextRestore& again = r->getLastRestore();
    EXPECT_EQ(again.textures, textures);
    EXPECT_EQ(again.readAgain, 2u);
    EXPECT_EQ(again.madeAgain, 1u);
    EXPECT_EQ(again.kept, 1u);
    EXPECT_EQ(plain->getPixels(), nullptr) << "let go again once uploaded";
    EXPECT_EQ(plain->getFilter(), TextureFilter::Nearest);

    // As on a phone: the new context is reported and the next frame makes everything again.
    ASSERT_TRUE(view->loseContext(false));
    EXPECT_TRUE(r->isContextLost());
    driver->step(1);
    EXPECT_FALSE(r->isContextLost());
    EXPECT_EQ(picture(), before);
    EXPECT_EQ(r->getTextureCount(), textures);
}

// The objects of the current context, as GL itself counts them.
struct LiveObjects {
    int textures = 0, programs = 0, buffers = 0, framebuffers = 0, renderbuffers = 0;
    bool operator==(const LiveObjects& o) const {
        return textures == o.textures && programs == o.programs && buffers == o.buffers &&
               framebuffers == o.framebuffers && renderbuffers == o.renderbuffers;
    }
};

std::ostream& operator<<(std::ostream& os, const LiveObjects& o) {
    return os << o.textures << " textures, " << o.programs << " programs, " << o.buffers << " buffers, "
              << o.framebuffers << " framebuffers, " << o.renderbuffers << " renderbuffers";
}

LiveObjects liveObjects() {
    LiveObjects live;
    for (GLuint name = 1; name < 4096; ++name) {
        live.textures += glIsTexture(name);
        live.programs += glIsProgram(name);
        live.buffers += glIsBuffer(name);
        live.framebuffers += glIsFramebuffer(name);
        live.renderbuffers += glIsRenderbuffer(name);
    }
    return live;
}

TEST_F(ContextLoss, AHundredLossesLeaveTheSameObjects) {
    Texture2D* file = TextureCache::getInstance()->addImage(writePicture("a.png", 8, 8, 4, true));
    ASSERT_NE(file, nullptr);
    addSprite(file, 300, 300, 4.f);
    RefPtr<Texture2D> made = solidTexture(8, 8, {10, 200, 30, 255});
    addSprite(made.get(), 600, 300, 4.f);
    addLabel("x", 40, 900, 300);
    driver->step(1);
    const std::vector<unsigned char> before = picture();
    ASSERT_TRUE(view->makeCurrent());
    const LiveObjects first = liveObjects();
    const int contexts = HeadlessGLView::getLiveContexts();
    const size_t textures = view->getRenderer()->getTextureCount();
    ASSERT_GT(first.programs, 0);

    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(view->loseContext(i % 2 == 0)) << "loss " << i;
        driver->step(1);
    }
    EXPECT_EQ(picture(), before);
    ASSERT_TRUE(view->makeCurrent());
    EXPECT_EQ(liveObjects(), first);
    EXPECT_EQ(HeadlessGLView::getLiveContexts(), contexts);
    EXPECT_EQ(view->getRenderer()->getTextureCount(), textures);

    // A report of a new context when the context kept the objects (a surface made again
    // over the same context) loses and makes nothing.
    view->contextRecreated();
    EXPECT_FALSE(view->getRenderer()->isContextLost());
    driver->step(1);
    ASSERT_TRUE(view->makeCurrent());
    EXPECT_EQ(liveObjects(), first);
    EXPECT_EQ(picture(), before);
}

TEST_F(ContextLoss, ALabelChangedAroundTheLossShowsItsNewText) {
    Label* label = addLabel("OLD", 80, 640, 360);
    driver->step(1);
    const std::vector<unsigned char> old = picture();

    // Changed before the next frame has made the objects again, then after.
    ASSERT_TRUE(view->loseContext(false));
    label->setString("NEW");
    driver->step(1);
    const std::vector<unsigned char> changed = picture();
    ASSERT_TRUE(view->loseContext(true));
    label->setString("TEXT");
    driver->step(1);
    const std::vector<unsigned char> changedAgain = picture();

    // Beside labels made with those texts in a context never lost.
    label->removeFromParent();
    Label* fresh = addLabel("NEW", 80, 640, 360);
    driver->step(1);
    EXPECT_EQ(changed, picture());
    EXPECT_NE(changed, old);
    fresh->setString("TEXT");
    driver->step(1);
    EXPECT_EQ(changedAgain, picture());
}

TEST_F(ContextLoss, TexturesLoadedAsynchronouslyAcrossTheLossArriveWhole) {
    struct Arrival {
        std::string file;
        int seed;
        Vec2 at;
        bool lostWhenItCame = false;
    };
    std::vector<Arrival> arrivals = {
        {writePicture("async-1.png", 32, 32, 5, false), 5, Vec2(300, 360)},
        {writePicture("async-2.png", 32, 32, 6, true), 6, Vec2(640, 360)},
        {writePicture("async-3.png", 32, 32, 7, false), 7, Vec2(980, 360)},
    };
    driver->step(1);
    GLRenderer* r = view->getRenderer();
    for (Arrival& a : arrivals)
        TextureCache::getInstance()->addImageAsync(a.file, [this, r, &a](Texture2D* t) {
            ASSERT_NE(t, nullptr);
            a.lostWhenItCame = r->isContextLost();
            // As the home page readies a sheet the moment it arrives.
            EXPECT_TRUE(r->prepareTexture(t));
            addSprite(t, a.at.x, a.at.y, 8.f);
        });
    ASSERT_TRUE(view->loseContext(false));
    TextureCache::getInstance()->waitForQuiescence();
    frame();  // the completions run first, then the frame draws
    EXPECT_TRUE(arrivals[0].lostWhenItCame) << "the first completion came before the objects were made again";
    for (const Arrival& a : arrivals) {
        // Each quadrant of the 256-point square, a quarter of the way in from its corners.
        for (int q = 0; q < 4; ++q) {
            const float dx = (q % 2 ? 64.f : -64.f), dy = (q / 2 ? -64.f : 64.f);
            const Rgba want = quadrant(q % 2 ? 24 : 8, q / 2 ? 24 : 8, 32, 32, a.seed);
            EXPECT_PIXEL(at(a.at.x + dx, a.at.y + dy), {want.r, want.g, want.b, 255}) << a.file << " quadrant " << q;
        }
    }
    for (const Arrival& a : arrivals) TextureCache::getInstance()->removeTextureForKey(a.file);
}

TEST_F(ContextLoss, ATextureDroppedJustBeforeTheLossTakesNoOtherWithIt) {
    // The dropped texture's name waits to be deleted at the next draw; in the new context
    // that name may be another texture's.
    RefPtr<Texture2D> gone = solidTexture(8, 8, {255, 0, 0, 255});
    RefPtr<Texture2D> stays = solidTexture(8, 8, {0, 0, 255, 255});
    Sprite* first = addSprite(gone.get(), 300, 360, 8.f);
    addSprite(stays.get(), 900, 360, 8.f);
    frame();
    first->removeFromParent();
    gone = nullptr;
    ASSERT_TRUE(view->loseContext(false));
    frame();
    EXPECT_PIXEL(at(900, 360), {0, 0, 255, 255});
    EXPECT_PIXEL(at(300, 360), {0, 0, 0, 255});
    frame();
    EXPECT_PIXEL(at(900, 360), {0, 0, 255, 255});
}

}  // namespace
}  // namespace engine::test
