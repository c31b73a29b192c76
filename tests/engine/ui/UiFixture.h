// Shared set-up for the widget tests: a headless driver with a running scene, flat-colour
// sprite frames registered in the frame cache, and a recorder of touch events.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/testing/HeadlessDriver.h"
#include "engine/ui/Widget.h"
#include "support/EngineReset.h"

namespace engine::test {

/// Registers a w x h frame of one colour under `name` and returns it.
inline SpriteFrame* flatFrame(const std::string& name, int w, int h, Color4B c) {
    std::vector<unsigned char> px;
    for (int i = 0; i < w * h; ++i) px.insert(px.end(), {c.r, c.g, c.b, c.a});
    RefPtr<Image> image(new Image());
    image->release();
    image->initWithRawData(px.data(), w, h);
    Texture2D* tex = Texture2D::createWithImage(image.get());
    SpriteFrame* frame = SpriteFrame::createWithTexture(tex, Rect(0, 0, float(w), float(h)));
    SpriteFrameCache::getInstance()->addSpriteFrame(frame, name);
    return frame;
}

/// Records "<sender name> BEGAN" and the like.
struct TouchLog {
    std::vector<std::string> events;
    ui::Widget::TouchCallback callback() {
        return [this](Ref* sender, ui::Widget::TouchEventType type) {
            static const char* names[] = {"BEGAN", "MOVED", "ENDED", "CANCELED"};
            auto* node = dynamic_cast<Node*>(sender);
            events.push_back((node ? node->getName() : std::string("?")) + " " + names[int(type)]);
        };
    }
    /// The events without the MOVED ones.
    std::vector<std::string> phases() const {
        std::vector<std::string> out;
        for (auto& e : events)
            if (e.find("MOVED") == std::string::npos) out.push_back(e);
        return out;
    }
};

using Events = std::vector<std::string>;

struct UiTest : ::testing::Test {
    HeadlessDriver driver;
    Scene* scene = nullptr;
    TouchLog log;

    void SetUp() override {
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        driver.step();
    }
    void TearDown() override { resetEngineState(); }
};

}  // namespace engine::test
