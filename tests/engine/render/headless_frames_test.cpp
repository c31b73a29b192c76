// A long headless run keeps its memory: nothing presents the offscreen target, so each
// frame has to reach the driver on its own, or the driver queues every frame's commands.
#include "support/RenderFixture.h"
#include "support/Sanitizers.h"

#include <cstdio>
#include <cstring>

#include "engine/gfx/Sprite.h"

namespace engine::test {
namespace {

// Resident memory of this process in KiB, from /proc; -1 when it cannot be read.
long residentKiB() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0) kib = std::strtol(line + 6, nullptr, 10);
    std::fclose(f);
    return kib;
}

// The runner's own frame size: what an unflushed driver keeps grows with the target.
class HeadlessFrames : public RenderTest {};

TEST_F(HeadlessFrames, TwentyThousandFramesKeepResidentMemoryFlat) {
    // A scene that issues several batches a frame: textures, tints, a moving sprite.
    for (int i = 0; i < 12; ++i) {
        auto* s = Sprite::createWithTexture(solidTexture(64, 64, {20 * i, 255 - 20 * i, 128, 255}));
        s->setPosition(60.f + 90.f * (i % 6), 200.f + 250.f * (i / 6));
        s->setRotation(7.f * i);
        scene->addChild(s, i % 3);
    }
    auto* mover = Sprite::createWithTexture(solidTexture(32, 32, {255, 255, 255, 200}));
    scene->addChild(mover, 5);

    auto runFrames = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            mover->setPosition(float(i % 1280), 360.f);
            driver->step(1);
        }
    };
    runFrames(0, 1000);  // warm-up: shaders, uploads, the allocator's first pools
    const long before = residentKiB();
    ASSERT_GT(before, 0);
    // Memory is not measured under the sanitizers (their allocators hold freed memory), so
    // there a short run only checks that the frames draw.
    runFrames(1000, testing_support::kResidentMemoryIsMeaningful ? 20000 : 2000);
    const long after = residentKiB();
    // An unflushed driver grows by tens of KiB a frame (hundreds of MiB over this run).
    if (testing_support::kResidentMemoryIsMeaningful) {
        EXPECT_LT(after - before, 16 * 1024) << "resident " << before << " KiB -> " << after << " KiB";
    }

    frame();  // and the frames were drawn
    EXPECT_PIXEL(at(60, 200), {0, 255, 128, 255});
}

}  // namespace
}  // namespace engine::test
