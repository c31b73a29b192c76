// The showroom's card in its three states (locked; unlocked, not owned; owned), the car
// picture's window and slide-in, the tick of the garage car, the unlock notice, the
// purchase dialog and the purchase itself.
#include <cstdio>

#include "gui/Common.h"
#include "gui/MySprite.h"
#include "gui/wexUIHelpers.h"
#include "progression/StartGame.h"
#include "gui/TouchBlocker.h"
#include "record/GameData.h"
#include "engine/core/Director.h"
#include "engine/core/InstantActions.h"
#include "engine/core/IntervalActions.h"
#include "engine/gfx/ClippingNode.h"
#include "engine/gfx/LabelAtlas.h"
#include "engine/gfx/Sprite.h"

using namespace engine;

namespace {
// Horizontal drag, in points, beyond which the end of a touch counts as a swipe. The test is
// strict on both sides, so a total of exactly 50 or -50 is still a tap.
constexpr float kSwipe = 50.f;
constexpr int kDialogZ = 100;
// The owned car is drawn at this scale in the card's window, which it fits at it.
constexpr float kCarDrawingScale = 0.8f;

// Sixteen bytes hold any 32-bit value: the longest, -2147483648, takes 11 characters and the
// terminating zero.
std::string decimal(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

// `at` is in the parent's own space, so callers that pass a panel or card as the parent work out
// the point from that node's size.
Sprite* addPicture(Node* parent, const std::string& name, const Vec2& at) {
    Sprite* sprite = wex_CreateSprite(name);
    sprite->setPosition(at);
    parent->addChild(sprite);
    return sprite;
}
}  // namespace

// The window comes back without a parent and with its stencil unplaced; the caller does both,
// because the stencil's point depends on whether the window hangs on the layer or on the card. The
// content shows inside the stencil, not around it.
ClippingNode* StartGame::makeWindow() {
    Sprite* stencil = wex_CreateSprite("xuanchejiemian_6_3.png");
    stencil->setScaleX(0.88f);
    ClippingNode* window = ClippingNode::create(stencil);
    window->setName("carWindow");
    window->setAlphaThreshold(0.f);
    window->setInverted(false);
    m_window = window;
    return window;
}

Vec2 StartGame::carRestingPlace(const MySprite* card) {
    // The car's resting point on the screen (as the garage places it), in the card's
    // space, 20 points higher. (A further card width / 12 to the left would push the
    // front or back of the longer cars out of the card's window.)
    const Size size = card->getContentSize();
    // Lower left corner of the card in its parent's space, so the card must already have its
    // position. With a card of 800 x 400 at (640, 300) and anchor (0.5, 0.5) the corner is (240,
    // 100); a rest point of (640, 200) then becomes (400, 100), and (400, 120) after the lift.
    const Vec2 cardOrigin = card->getPosition() - Vec2(size.width * card->getAnchorPoint().x,
                                                        size.height * card->getAnchorPoint().y);
    return carRestPoint() - cardOrigin + Vec2(0.f, 20.f);
}

// The record's carMoveTo decides between resting at once and sliding in, and carLeftRight gives
// the side the picture comes from. On a screen 1280 wide the shift is 1024: a picture resting at x
// = 640 and coming from the left starts at -384 and moves right by 1024.
void StartGame::placeCarPicture(Node* picture, const Vec2& rest) {
    m_carPicture = picture;
    if (!GameData::getInstance()->getCarMoveTo()) {
        picture->setPosition(rest);
        return;
    }
    const float shift = 0.8f * Director::getInstance()->getVisibleSize().width;
    const bool fromLeft = GameData::getInstance()->getCarLeftRight();
    picture->setPosition(rest + Vec2(fromLeft ? -shift : shift, 0));
    picture->runAction(MoveBy::create(0.3f, Vec2(fromLeft ? shift : -shift, 0)));
    // Lasts exactly as long as the slide, so no drag or tap can start while the picture is still
    // moving.
    blockTouches(0.3f);
}

// The unlock state is tested first, so a locked car ignores `buyState`; any value other than 1
// counts as unlocked or as owned. m_slack, m_unlockLevel and m_price are read here and in the
// helpers, so they must be set before the call.
MySprite* StartGame::chooseCar(int unlockState, int buyState, const std::string& firstPicture,
                               const std::string& secondPicture) {
    GameData* data = GameData::getInstance();
    const Vec2 cardAt = perVec2(0.5f, 0.452f);
    // Resting point of the two still pictures in layer space. Their anchor is the middle of the
    // bottom edge, so the car stands on this point; carBuy uses the same one, which keeps
    // silhouette and colour picture in one place.
    const Vec2 pictureAt = Vec2(perVec2(0.5f, 0.f).x, perVec2(0.f, 0.19f).y + m_slack);

    if (unlockState == 1) {
        auto* card = MySprite::createWithSpriteFrameName("xuanchejiemian_6_1.png", nullptr);
        card->setName("card");
        card->setPosition(cardAt);
        addChild(card);
        m_card = card;
        ClippingNode* window = makeWindow();
        // The window is a child of the layer, so this point is in the layer's space although it is
        // worked out from the card's size.
        window->getStencil()->setPosition(card->getContentSize().width * 0.75f,
                                          (card->getContentSize().height + 4.f * m_slack) * 0.5f);
        addChild(window);
        Sprite* picture = wex_CreateSprite(firstPicture);
        picture->setAnchorPoint(Vec2(0.5f, 0.f));
        window->addChild(picture);
        placeCarPicture(picture, pictureAt);
        char caption[64];
        std::snprintf(caption, sizeof caption, "xuanchejiemian_6_1_%d.png", data->getNumberCar());
        addPicture(this, caption, Vec2(640, 2.f * m_slack + 510.f));
        addPicture(this, "jiesuo_1.png", Vec2(640, 2.f * m_slack + 270.f));
        sliding(card);
        // Set only after placeCarPicture has read it: a dialog may have turned the slide off for
        // this one build, and the next change of car should slide again.
        data->setCarMoveTo(true);
        // Must follow the line above, because nodeSpUnlock turns carMoveTo off again for the
        // rebuild behind its button. A level equal to the unlock level is enough.
        if (data->getLevelNum() >= m_unlockLevel) addChild(nodeSpUnlock(), kDialogZ);
        return card;
    }

    // This card gets purchaseHooks instead of sliding, since a tap on it has to open the purchase
    // dialog.
    if (buyState == 1) {
        auto* card = MySprite::createWithSpriteFrameName("xuanchejiemian_6_2.png", nullptr);
        card->setName("card");
        card->setPosition(cardAt);
        addChild(card);
        m_card = card;
        purchaseHooks(card);
        carBuy(secondPicture, card);
        return card;
    }

    // Showing an owned car is enough to make it the garage car; no tap is needed.
    data->setCarNum(data->getNumberCar());
    auto* card = MySprite::createWithSpriteFrameName("xuanchejiemian_6_3.png", nullptr);
    card->setName("card");
    card->setPosition(cardAt);
    addChild(card);
    m_card = card;
    ClippingNode* window = makeWindow();
    // Here the window is a child of the card, so the stencil and the drawing's resting place are
    // both in the card's space.
    window->getStencil()->setPosition(perVec2(0.5f, 0.5f, card));
    card->addChild(window);
    placeCarPicture(addCarDrawing(window), carRestingPlace(card));
    data->setCarMoveTo(true);
    sliding(card);
    addCarNum(card);
    return card;
}

// Leaves the position to the caller, which passes the drawing on to placeCarPicture. For an owned
// car m_carDrawing and m_carPicture therefore refer to the same node.
Node* StartGame::addCarDrawing(ClippingNode* window) {
    Node* drawing = addCar();
    drawing->setScale(kCarDrawingScale);
    window->addChild(drawing);
    m_carDrawing = drawing;
    return drawing;
}

LabelAtlas* StartGame::carBuy(const std::string& picture, MySprite* card) {
    ClippingNode* window = makeWindow();
    window->getStencil()->setPosition(card->getContentSize().width * 0.75f,
                                      (card->getContentSize().height + 4.f * m_slack) * 0.5f);
    addChild(window);
    Sprite* sprite = wex_CreateSprite(picture);
    sprite->setAnchorPoint(Vec2(0.5f, 0.f));
    window->addChild(sprite);
    placeCarPicture(sprite, Vec2(perVec2(0.5f, 0.f).x, perVec2(0.f, 0.19f).y + m_slack));
    GameData::getInstance()->setCarMoveTo(true);

    const Size size = card->getContentSize();
    // The digit strip starts at '0', so the price must not be negative: a minus sign comes before
    // '0' and has no picture in it.
    LabelAtlas* price = LabelAtlas::create(decimal(m_price), "xuanchejiemian_shuzi.png", 21, 25, '0');
    price->setName("price");
    price->setScale(1.f);
    price->setPosition(size.width * 0.5f + 17.f, size.height * 0.5f + 225.f);
    card->addChild(price);
    addPicture(card, "xuanchejiemian_3.png", Vec2(size.width * 0.5f - 107.f, size.height * 0.5f + 225.f));
    return price;
}

void StartGame::addCarNum(MySprite* card) {
    GameData::getInstance()->setCarNum(GameData::getInstance()->getNumberCar());
    // The tick waits one full card width and height up and to the right of its final spot, at five
    // times its size. After 0.5 s, when the 0.3 s slide-in is over, it jumps to (0.88, 0.82) of
    // the card and shrinks to normal size in 0.05 s, like a stamp.
    Sprite* tick = addPicture(card, "gou_1.png", perVec2(1.88f, 1.82f, card));
    tick->setScale(5.f);
    tick->runAction(Sequence::create(DelayTime::create(0.5f), Place::create(perVec2(0.88f, 0.82f, card)),
                                     ScaleTo::create(0.05f, 1.f)));
}

// Tells a tap from a drag on the card of a car for sale. The hooks are stored in the card itself,
// so they refer to it weakly; a strong reference would keep the card alive through its own hooks.
void StartGame::purchaseHooks(MySprite* card) {
    WeakHandle<MySprite> weak(card);
    card->touchBeganFunc = [this, weak](Touch*, Event*) { beginDrag(weak.get()); };
    // The sum is signed: 80 points right and then 60 back left leave 20, which still ends as a
    // tap.
    card->touchMovedFunc = [this](Touch* touch, Event*) { m_dragTotal += touch->getDelta().x; };
    card->touchEndedFunc = [this, weak](Touch*, Event*) {
        if (MySprite* c = weak.get()) c->stopAllActions();
        GameData* data = GameData::getInstance();
        // While leftRight is off, even a plain tap goes to endDrag and opens no dialog.
        if (!data->getLeftRight() || m_dragTotal > kSwipe || m_dragTotal < -kSwipe) {
            endDrag();
            return;
        }
        // nodeSpBuy closes this gate, so a further tap cannot put a second dialog on top of the
        // first.
        if (!data->getButtonTouch()) return;
        // buyCar compares the coins with this stored value, so it has to be written before the
        // dialog can be confirmed.
        data->setBuyCarMoney(m_price);
        addChild(nodeSpBuy(), kDialogZ);
    };
}

// Returns a holder without a parent; removing it takes the dark layer, the panel and its buttons
// away together. Alpha 178 of 255 leaves the showroom visible at about 30 percent.
Node* StartGame::noticeLayer(Sprite** panel) {
    Node* holder = Node::create();
    LayerColor* black = createTouchBlocker(Color4B(0, 0, 0, 178));
    holder->addChild(black, 1000);
    Sprite* board = wex_CreateSprite("tankuang_1_4.png");
    board->setPosition(perVec2(0.5f, 0.65f));
    black->addChild(board);
    *panel = board;
    return holder;
}

// The unlock is recorded while the notice is being built, not when its button is pressed; the
// button only rebuilds the showroom, where the car then counts as unlocked. The caller has to add
// the returned node.
Node* StartGame::nodeSpUnlock() {
    GameData* data = GameData::getInstance();
    data->setButtonTouch(false);
    data->setLeftRight(true);
    // The same car is shown again after the rebuild, so it should stand in place instead of
    // sliding in.
    data->setCarMoveTo(false);
    data->setNumberUnlock1(2);

    Sprite* panel = nullptr;
    Node* notice = noticeLayer(&panel);
    notice->setName("unlockNotice");
    addPicture(panel, "goumai_5_4.png", perVec2(0.5f, 0.65f, panel));
    addPicture(panel, "tankuang_1_1.png", perVec2(0.5f, 0.9f, panel));
    addPicture(panel, car(data->getNumberCar()).unlockMessage, perVec2(0.5f, 0.5f, panel));
    addPicture(panel, "goumai_5_5.png", perVec2(0.5f, 0.15f, panel));
    auto* ok = MySprite::createWithSpriteFrameName("goumai_3.png", [](Ref*) { rebuild(); });
    ok->setName("goumai_3.png");
    // A negative share puts the button below the panel: with a panel 400 high its anchor lies 100
    // points under the lower edge.
    ok->setPosition(perVec2(0.5f, -0.25f, panel));
    panel->addChild(ok);
    return notice;
}

// Changes only the input gate and the display flags in the record; coins and ownership wait for
// buyCar. With carMoveTo off, the car stays in place after either a purchase or a cancel.
Node* StartGame::nodeSpBuy() {
    GameData* data = GameData::getInstance();
    data->setButtonTouch(false);
    data->setLeftRight(true);
    data->setCarMoveTo(false);

    Sprite* panel = nullptr;
    Node* dialog = noticeLayer(&panel);
    dialog->setName("buyDialog");
    addPicture(panel, "goumai_5_4.png", perVec2(0.5f, 0.65f, panel));
    addPicture(panel, "tankuang_1_1.png", perVec2(0.5f, 0.9f, panel));
    addPicture(panel, car(data->getNumberCar()).unlockMessage, perVec2(0.5f, 0.5f, panel));
    Sprite* plate = addPicture(panel, "tankuang_2_6.png", perVec2(0.5f, 0.15f, panel));
    addPicture(plate, "xuanchejiemian_3.png", perVec2(0.f, 0.5f, plate));
    LabelAtlas* price = LabelAtlas::create(decimal(m_price), "tankuang_2_9.png", 22, 32, '0');
    price->setName("price");
    price->setScale(1.f);
    price->setPosition(perVec2(0.5f, 0.5f, plate));
    plate->addChild(price);

    auto* buy = MySprite::createWithSpriteFrameName("goumai_3.png", [this](Ref*) { buyCar(); });
    buy->setName("goumai_3.png");
    buy->setPosition(perVec2(0.85f, -0.25f, panel));
    panel->addChild(buy);
    auto* cancel = MySprite::createWithSpriteFrameName("goumai_2.png", [](Ref*) {
        onVoice("audio/click.wav", GameData::getInstance()->getBackgroudMusicEff());
        rebuild();
    });
    cancel->setName("goumai_2.png");
    cancel->setPosition(perVec2(0.15f, -0.25f, panel));
    panel->addChild(cancel);
    // Kept so that buyCar can take the dialog away when the coins do not suffice.
    m_buyDialog = dialog;
    return dialog;
}

// Coins equal to the price are enough: 3000 coins against a price of 3000 pass the test and leave
// 0. Either outcome ends in a rebuild, at once after a purchase or through the buttons of the
// notice when coins are short.
void StartGame::buyCar() {
    GameData* data = GameData::getInstance();
    if (data->getTotalMoney() < data->getBuyCarMoney()) {
        onVoice("audio/click.wav", data->getBackgroudMusicEff());
        noCoinsNotice();
        if (Node* dialog = m_buyDialog.get()) dialog->removeFromParent();
        m_buyDialog = nullptr;
        return;
    }
    onVoice("audio/buy.wav", data->getBackgroudMusicEff());
    {
        // The car and its price are stored together or not at all.
        auto booking = data->transaction();
        data->setNumberBuy1(2);
        data->setTotalMoney(data->getTotalMoney() - car(data->getNumberCar()).price);
        booking.commit();
    }
    // Runs after the booking's block has closed, so the new showroom reads the committed state and
    // takes the owned branch of chooseCar, which also makes this the garage car.
    rebuild();
}

// Unlike the other two notices it adds itself to the layer. Both buttons share one action, as
// there is nothing to decide, and the rebuild shows the same car without a slide because nodeSpBuy
// has already turned carMoveTo off.
void StartGame::noCoinsNotice() {
    Sprite* panel = nullptr;
    Node* notice = noticeLayer(&panel);
    notice->setName("noCoinsNotice");
    addPicture(panel, "tankuang_2_10.png", perVec2(0.5f, 0.5f, panel));
    addPicture(panel, "tankuang_1_1.png", perVec2(0.5f, 0.9f, panel));
    auto close = [](Ref*) {
        onVoice("audio/click.wav", GameData::getInstance()->getBackgroudMusicEff());
        rebuild();
    };
    auto* ok = MySprite::createWithSpriteFrameName("goumai_3.png", close);
    ok->setName("goumai_3.png");
    ok->setPosition(perVec2(0.85f, -0.25f, panel));
    panel->addChild(ok);
    auto* cancel = MySprite::createWithSpriteFrameName("goumai_2.png", close);
    cancel->setName("goumai_2.png");
    cancel->setPosition(perVec2(0.15f, -0.25f, panel));
    panel->addChild(cancel);
    addChild(notice, kDialogZ);
}
