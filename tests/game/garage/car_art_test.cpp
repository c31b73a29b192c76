// The baked car art against the car tables' fixed offsets, for all four cars: the tyres
// turn in the body's wheel arches, the stock bumper sits on the body, the ornaments reach
// the body, and the clipped overlays cover the whole body. Then the "car gallery": every
// car in paints 1, 5 and 10 with a few ornaments, tyres and patterns, drawn by the game's
// own functions on the headless surface and saved as car_gallery.png in the build folder.
#include "GarageFixture.h"

#include "engine/base/Ref.h"
#include "engine/gfx/ClippingNode.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/Sprite.h"
#include "engine/render/HeadlessGLView.h"
#include "engine/render/Screenshot.h"
#include "garage/CarTables.h"
#include "garage/wexUISp.h"
#include "gui/Common.h"

using namespace engine;

namespace {

class CarArt : public GarageFixture {
protected:
    // The body picture the paint reads, with its alpha.
    RefPtr<Image> bodyPicture(int car) {
        RefPtr<Image> image(new Image());
        image->release();
        EXPECT_TRUE(image->initWithImageFile("game/" + std::to_string(car) + "bisai_1_1.png"));
        return image;
    }
    // Alpha of the body picture at a point of the car node (the body is centred on it).
    static int alphaAt(const Image& body, Vec2 carPoint) {
        const int x = int(carPoint.x + body.getWidth() / 2.f);
        const int y = int(body.getHeight() / 2.f - carPoint.y);
        if (x < 0 || y < 0 || x >= body.getWidth() || y >= body.getHeight()) return 0;
        return body.getData()[(size_t(y) * body.getWidth() + x) * 4 + 3];
    }
    // The rectangle a piece covers in the car node.
    static Rect rectIn(const Node* piece) { return piece->getBoundingBox(); }
};

TEST_F(CarArt, TyresTurnInTheWheelArchesOfEveryCar) {
    for (int car = 1; car <= 4; ++car) {
        SCOPED_TRACE("car " + std::to_string(car));
        RefPtr<Image> body = bodyPicture(car);
        const car_tables::CarLayout* layout = car_tables::carLayout(car);
        data()->setCarNum(car);
        RefPtr<Sprite> tyre(wexUISp::addCarTireLeft(1));
        const float r = tyre->getContentSize().width / 2;
        for (Vec2 centre : {layout->tyreLeft, layout->tyreRight}) {
            // The arch is open where the tyre turns and closed by the body just above it.
            EXPECT_EQ(alphaAt(*body, centre), 0);
            EXPECT_EQ(alphaAt(*body, centre + Vec2(0, r * 0.9f)), 0);
            EXPECT_EQ(alphaAt(*body, centre + Vec2(r * 0.9f, 0)), 0);
            EXPECT_GT(alphaAt(*body, centre + Vec2(0, r + 12)), 200);
        }
    }
}

TEST_F(CarArt, BumpersAndOrnamentsSitOnTheBody) {
    const int ornaments[4] = {13, 12, 10, 5};
    for (int car = 1; car <= 4; ++car) {
        SCOPED_TRACE("car " + std::to_string(car));
        RefPtr<Image> body = bodyPicture(car);
        const Rect bodyRect(-body->getWidth() / 2.f, -body->getHeight() / 2.f, float(body->getWidth()),
                            float(body->getHeight()));
        data()->setCarNum(car);
        data()->setZhuangShi(1);
        if (RefPtr<Sprite> bumper = wexUISp::addCarBumper(1)) {
            EXPECT_GT(alphaAt(*body, bumper->getPosition()), 200) << "the bumper's centre is on the body";
            const Rect r = rectIn(bumper.get());
            EXPECT_GT(r.getMaxX(), bodyRect.getMaxX() - 20) << "the bumper reaches the nose";
            EXPECT_LT(r.getMaxX(), bodyRect.getMaxX() + 40);
        }
        for (int value = 1; value <= ornaments[car - 1]; ++value) {
            if (car == 3 && value == 7) continue;  // not placed: it stands at the car's centre
            data()->setZhuangShi(value);
            RefPtr<Sprite> ornament(wexUISp::carzhuangShi(1));
            const Rect r = rectIn(ornament.get());
            EXPECT_GT(r.size.width, 10.f) << "ornament " << value;
            EXPECT_TRUE(r.intersectsRect(bodyRect)) << "ornament " << value << " floats away from the body";
        }
    }
}

TEST_F(CarArt, OverlaysCoverTheWholeBody) {
    for (int car = 1; car <= 4; ++car) {
        SCOPED_TRACE("car " + std::to_string(car));
        data()->setCarNum(car);
        RefPtr<Sprite> body(wexUISp::addCarBody(1));
        const Size size = body->getContentSize();
        // The body in the clipping node's space: anchored (0.5, 0.5) at the car's origin.
        const Vec2 clip = car_tables::carLayout(car)->overlayClip;
        const Rect bodyRect(-size.width / 2 - clip.x, -size.height / 2 - clip.y, size.width, size.height);
        for (const char* overlay : {"zangdongxi.png", "liewen.png", "huawen_an_5_1.png"}) {
            RefPtr<ClippingNode> node(wexUISp::clipToBody(Sprite::createWithSpriteFrameName(overlay), body.get(), car));
            const Rect r = rectIn(node->getChildren().front());
            // (the offsets put the overlay's foot 0.05 points above the body's)
            EXPECT_LE(r.getMinX(), bodyRect.getMinX()) << overlay;
            EXPECT_GE(r.getMaxX(), bodyRect.getMaxX()) << overlay;
            EXPECT_LE(r.getMinY(), bodyRect.getMinY() + 0.1f) << overlay;
            EXPECT_GE(r.getMaxY(), bodyRect.getMaxY()) << overlay;
            // The stencil stands exactly over the body.
            EXPECT_NEAR(node->getStencil()->getBoundingBox().getMinY(), bodyRect.getMinY(), 0.1f);
        }
    }
}

class CarGallery : public GarageFixture {
protected:
    GLView* makeView() override {
        view = HeadlessGLView::create(1920, 1080);
        return view;
    }
    // The whole car as the garage stacks it, from the record, with wexUISp's functions.
    static Node* drawCar() {
        Node* car = Node::create();
        car->addChild(wexUISp::carzhuangShi(1));
        car->addChild(wexUISp::addCarBodyTire(1));
        Sprite* body = wexUISp::addCarBody(1);
        car->addChild(body);
        body->addChild(wexUISp::addCarYanWu(body));
        wexUISp::setImageColor(false, wexUISp::setCarColorScence(), body);
        car->addChild(wexUISp::addCarBodyLight());
        Sprite* pattern = Sprite::createWithSpriteFrameName("huawen_an_" + std::to_string(data()->getHuaWen()) + "_1.png");
        car->addChild(wexUISp::clipToBody(pattern, body, data()->getCarNum()));
        car->addChild(wexUISp::addZangDongXiCar(body), 1);
        car->addChild(wexUISp::addLieWenCar(body), 2);
        car->addChild(wexUISp::addCarBodyMirror(1));
        if (Sprite* bumper = wexUISp::addCarBumper(1)) car->addChild(bumper);
        car->addChild(wexUISp::addCarTireLeft(1));
        car->addChild(wexUISp::addCarTireRight(1));
        return car;
    }
    HeadlessGLView* view = nullptr;
};

TEST_F(CarGallery, EveryCarInThreePaintsWithItsParts) {
    ASSERT_NE(view, nullptr) << "no headless GL surface (EGL surfaceless)";
    struct Fit {
        int ornament, tyre, pattern, clean, repair;
    };
    // Per car, one fit for each of the paints 1, 5 and 10; the last one dirty and cracked.
    const Fit fits[4][3] = {
        {{1, 1, 0, 5, 5}, {8, 4, 3, 5, 5}, {12, 9, 6, 1, 2}},
        {{2, 2, 0, 5, 5}, {9, 5, 1, 5, 5}, {10, 10, 7, 1, 2}},
        {{1, 3, 0, 5, 5}, {6, 6, 2, 5, 5}, {9, 7, 8, 1, 2}},
        {{0, 1, 0, 5, 5}, {2, 8, 4, 5, 5}, {4, 9, 10, 1, 2}},
    };
    const int paints[3] = {1, 5, 10};
    Scene* scene = Scene::create();
    LayerColor* floor = LayerColor::create(Color4B(214, 218, 224, 255));
    scene->addChild(floor);
    Director::getInstance()->runWithScene(scene);
    for (int car = 1; car <= 4; ++car)
        for (int k = 0; k < 3; ++k) {
            const Fit& f = fits[car - 1][k];
            data()->setCarNum(car);
            data()->setNumberCar(car);
            data()->setCarColorSc1(paints[k]);
            data()->setZhuangShi(f.ornament);
            data()->setTire(f.tyre);
            data()->setHuaWen(f.pattern);
            data()->setNumberClean1(f.clean);
            data()->setNumberRepairCar1(f.repair);
            Node* drawn = drawCar();
            drawn->setScale(0.36f);
            drawn->setPosition(220.f + 420.f * float(k), 720.f - 95.f - 176.f * float(car - 1));
            scene->addChild(drawn);
        }
    driver->step(2);
    const std::string file = std::string(GARAGE_BINARY_DIR) + "/car_gallery.png";
    ASSERT_TRUE(saveScreenshot(view, file));
    EXPECT_TRUE(missingResources().empty());
}

}  // namespace
