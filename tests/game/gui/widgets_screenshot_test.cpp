// Every widget of the kit drawn on the headless GL surface, one of each held pressed and
// one released, under a lightly dimming dialog whose own child button is held pressed.
// Pixels are probed at the widgets' centres; the frame is also saved as
// game_ui_widgets.png in the build folder for a person to look at.

#include <cstdlib>
#include <string>
#include <vector>

#include "gui/MySprite.h"
#include "gui/MySpritel.h"
#include "UiFixture.h"
#include "gui/wexUIDialog.h"
#include "gui/wexUISpriteEx.h"
#include "gui/wexUIHelpers.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/HeadlessGLView.h"
#include "engine/render/Screenshot.h"

using namespace engine;

namespace {

struct Rgb {
    int r, g, b;
};

// Straight-alpha "over": src with alpha a (0..255) on dst.
Rgb over(Rgb src, int a, Rgb dst) {
    auto mix = [a](int s, int d) { return (s * a + d * (255 - a)) / 255; };
    return {mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b)};
}
Rgb tint(Rgb c, Color3B t) { return {c.r * t.r / 255, c.g * t.g / 255, c.b * t.b / 255}; }

class WidgetsScreenshotTest : public UiFixture {
protected:
    GLView* makeView() override {
        view = HeadlessGLView::create(1280, 720);
        return view;
    }

    Rgb pixelAt(Vec2 design) const {
        int x = int(design.x), y = int(720.f - design.y);
        const unsigned char* p = &pixels[(size_t(y) * width + x) * 4];
        return {p[0], p[1], p[2]};
    }
    void label(const std::string& text, Vec2 at) {
        Label* l = wex_CreateLabel(text);
        ASSERT_NE(l, nullptr);
        l->setPosition(at);
        scene->addChild(l, 10);
    }
    // A finger other than the driver's own, held down until the test lifts it.
    void hold(int finger, Vec2 at) {
        Director::getInstance()->getEventDispatcher()->handleTouchesBegin({finger}, {at});
    }
    void lift(int finger, Vec2 at) { Director::getInstance()->getEventDispatcher()->handleTouchesEnd({finger}, {at}); }

    HeadlessGLView* view = nullptr;
    std::vector<unsigned char> pixels;
    int width = 0, height = 0;
};

#define EXPECT_RGB_NEAR(actual, want)                                                                   \
    do {                                                                                               \
        Rgb a_ = (actual), w_ = (want);                                                                \
        EXPECT_TRUE(std::abs(a_.r - w_.r) <= 4 && std::abs(a_.g - w_.g) <= 4 && std::abs(a_.b - w_.b) <= 4) \
            << "got (" << a_.r << "," << a_.g << "," << a_.b << ") want (" << w_.r << "," << w_.g << ","     \
            << w_.b << ")";                                                                            \
    } while (0)

TEST_F(WidgetsScreenshotTest, EachWidgetPressedAndReleased) {
    ASSERT_NE(view, nullptr) << "no headless GL surface (EGL surfaceless)";
    const Rgb page{230, 230, 230}, blue{40, 160, 220}, orange{220, 120, 40}, green{0, 200, 0}, darkGreen{0, 90, 0},
              panel{250, 240, 200}, purple{150, 60, 200};
    writePicture("blue.png", 160, 90, Color4B(40, 160, 220, 255));
    writePicture("orange.png", 160, 90, Color4B(220, 120, 40, 255));
    writePicture("purple.png", 140, 80, Color4B(150, 60, 200, 255));
    writePicture("panel.png", 60, 60, Color4B(250, 240, 200, 255));
    addFrame("ex_up.png", 160, 90, Color4B(0, 200, 0, 255));
    addFrame("ex_down.png", 160, 90, Color4B(0, 90, 0, 255));

    scene->addChild(LayerColor::create(Color4B(230, 230, 230, 255)), -10);
    const float xs[3] = {180, 480, 780};
    const float pressedY = 470, releasedY = 230;
    label("MySprite", Vec2(xs[0], 620));
    label("MySpritel", Vec2(xs[1], 620));
    label("wexUISpriteEx", Vec2(xs[2], 620));
    label("pressed", Vec2(xs[0], pressedY - 70));
    label("released", Vec2(xs[0], releasedY - 70));

    std::vector<Node*> pressedRow, releasedRow;
    for (auto* row : {&pressedRow, &releasedRow}) {
        float y = row == &pressedRow ? pressedY : releasedY;
        MySprite* a = MySprite::create("blue.png", nullptr);
        MySpritel* b = MySpritel::create("orange.png", nullptr);
        wexUISpriteEx* c = wexUISpriteEx::create("ex_up.png", "ex_down.png");
        Node* nodes[3] = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            nodes[i]->setPosition(xs[i], y);
            scene->addChild(nodes[i]);
            row->push_back(nodes[i]);
        }
    }
    driver->step();
    for (Node* n : releasedRow) driver->tap(n->getPosition());
    for (int i = 0; i < 3; ++i) hold(i + 1, pressedRow[i]->getPosition());

    // The dialog: a panel on the right with a button of its own, held pressed.
    wexUIDialog* dialog = wexUIDialog::createWithBackground("panel.png", Color4B(0, 0, 0, 80));
    dialog->setBackgroundSize(260, 420);
    dialog->setPosition(1110.f, 360.f);
    MySpritel* inDialog = MySpritel::create("purple.png", nullptr);
    inDialog->setPosition(130, 210);
    dialog->getBackground()->addChild(inDialog);
    dialog->show(scene);
    driver->advance(0.5f);
    hold(9, Vec2(1110, 360));
    // A touch on the scene's buttons now goes to the dialog: the released row stays as it is.
    driver->tap(releasedRow[1]->getPosition());
    driver->step();

    ASSERT_TRUE(view->readPixels(pixels, width, height));
    ASSERT_EQ(width, 1280);
    const std::string shot = std::string(GARAGE_BINARY_DIR) + "/game_ui_widgets.png";
    EXPECT_TRUE(saveScreenshot(view, shot));

    auto dim = [](Rgb c) { return over({0, 0, 0}, 80, c); };
    // Pressed: MySprite at opacity 200 (and 0.9), MySpritel grey-tinted, the sprite-ex
    // button on its pressed frame.
    EXPECT_RGB_NEAR(pixelAt(Vec2(xs[0], pressedY)), dim(over(blue, 200, page)));
    EXPECT_RGB_NEAR(pixelAt(Vec2(xs[1], pressedY)), dim(tint(orange, Color3B::GRAY)));
    EXPECT_RGB_NEAR(pixelAt(Vec2(xs[2], pressedY)), dim(darkGreen));
    // MySprite's pressed scale: 0.9 x 160 = 144 wide, so 75 points right of the centre is page.
    EXPECT_RGB_NEAR(pixelAt(Vec2(xs[0] + 75, pressedY)), dim(page));
    // Released: the pictures as they are.
    EXPECT_RGB_NEAR(pixelAt(Vec2(xs[0], releasedY)), dim(blue));
    EXPECT_RGB_NEAR(pixelAt(Vec2(xs[0] + 75, releasedY)), dim(blue));
    EXPECT_RGB_NEAR(pixelAt(Vec2(xs[1], releasedY)), dim(orange));
    EXPECT_RGB_NEAR(pixelAt(Vec2(xs[2], releasedY)), dim(green));
    // The dialog's panel is above the dimming; its button is pressed.
    EXPECT_RGB_NEAR(pixelAt(Vec2(1110, 550)), panel);
    EXPECT_RGB_NEAR(pixelAt(Vec2(1110, 360)), tint(purple, Color3B::GRAY));

    for (int i = 0; i < 3; ++i) lift(i + 1, pressedRow[i]->getPosition());
    lift(9, Vec2(1110, 360));
    driver->advance(0.3f);
    EXPECT_EQ(static_cast<MySprite*>(pressedRow[0])->getOpacity(), 255);
    EXPECT_EQ(static_cast<MySpritel*>(pressedRow[1])->getColor(), Color3B::WHITE);
    EXPECT_FALSE(static_cast<wexUISpriteEx*>(pressedRow[2])->isShowingPressedFrame());
    EXPECT_EQ(inDialog->getColor(), Color3B::WHITE);
}

}  // namespace
