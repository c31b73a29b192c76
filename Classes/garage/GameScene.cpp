// The garage's frame: making and destroying the scene, the build order, the strip of
// stations, the arrows, the back key, the return to the foreground and the decoration
// ownership lists.
#include "garage/GameScene.h"

#include <climits>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/InstantActions.h"
#include "engine/gfx/Sprite.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/NotificationCenter.h"
#include "engine/io/UserDefault.h"
#include "garage/Destinations.h"
#include "gui/Common.h"
#include "gui/MySprite.h"
#include "gui/wexUIHelpers.h"
#include "platform/CAdsDelegate.h"
#include "platform/CPlatformDelegate.h"
#include "record/GameData.h"

using namespace engine;

int getCarNumber = 0;

namespace {

constexpr const char* kFirstList = "DecorationPrice";   // items 0 to 199 (written whole once)
constexpr const char* kSecondList = "DecorationPrice5";  // items 100 to 199; wins over the first
constexpr int kSecondListFrom = 100;
// Owned from the first visit on: the free first item of every car's paint list and the
// first tyre.
constexpr int kOwnedAtStart[] = {5, 10, 16, 23, 30};

constexpr int kMainLayerZ = 0;
constexpr int kCarZ = 10;
constexpr int kCoverZ = 100;
constexpr uint8_t kMarkerDim = 50;

// A piece of a list as the C library's atoi reads it (leading spaces, a sign, digits;
// anything else ends the number, no digits read as 0), but saturating instead of
// overflowing.
int parseEntry(const std::string& piece) {
    const long value = std::strtol(piece.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

std::string joinEntries(const int* entries, int count) {
    std::string text;
    text.reserve(size_t(count) * 3);
    for (int i = 0; i < count; ++i) text += std::to_string(entries[i]) + ",";
    return text;
}

}  // namespace

Scene* GameScene::createScene() {
    Scene* scene = Scene::create();
    if (GameScene* garage = GameScene::create()) scene->addChild(garage);
    return scene;
}

GameScene* GameScene::create() { return createAutoreleased<GameScene>(); }

GameScene::GameScene() {
    for (int& entry : m_decorationPrice) entry = kNotOwned;
    NotificationCenter::getInstance()->addObserver(this, [this](Ref* sender) { onClickTest(sender); }, "resumeClip");
}

GameScene::~GameScene() {
    CAdsDelegate::getInstance()->setIsCurrentSceneActive(false);
    NotificationCenter::getInstance()->removeObserver(this, "resumeClip");
    // The node's own destructor drops its listeners; at process end the director may be
    // gone already.
    if (Director::hasInstance()) {
        stopAllActions();
        unscheduleAllCallbacks();
    }
}

bool GameScene::init() {
    // 1
    if (!Layer::init()) return false;
    GameData* data = GameData::getInstance();
    // 2, 3
    readOwnershipLists();
    // 4
    if (!data->getHeiBian()) coverWithHomePage();
    // 5, 6
    getCarNumber = data->getCarNum();
    data->setCarLeftRight(true);
    data->setButtonTouch(true);
    data->setButton(1);
    // 7, 8
    buildStations();
    placeMainLayer();
    addChild(m_mainLayer.get(), kMainLayerZ);
    // 9
    addTank();
    addCarWash();
    addCarRepair();
    // 10
    m_mainLayer->addChild(addCar(), kCarZ);
    // 11, 12
    MySprite* left = MySprite::createWithSpriteFrameName("zuoyoujian_.png", [this](Ref* s) { onLeftArrow(s); });
    left->setPosition(55, 85);
    addChild(left);
    sound(left);
    m_leftArrow = left;
    MySprite* right = MySprite::createWithSpriteFrameName("zuoyoujian_.png", [this](Ref* s) { onRightArrow(s); });
    right->setPosition(1195, 85);
    right->setFlippedX(true);
    addChild(right);
    sound(right);
    m_rightArrow = right;
    // 13
    decorationFigure();
    // 14
    if (Node* panel = starSprite()) {
        addChild(panel);
        m_levelPanel = panel;
    }
    // 15
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](EventKeyboard::KeyCode key, Event* event) { onKeyReleased(key, event); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    // 16
    setTouchEnabled(true);
    return true;
}

// --- ownership lists

void GameScene::readOwnershipLists() {
    GameData* data = GameData::getInstance();
    UserDefault* store = UserDefault::getInstance();
    // Each first-visit flag is stored with the list it stands for, in one booking: a process
    // killed in between keeps neither, and the next visit is a first one again. A list that
    // is missing all the same (a record an older version left so) is made as on a first
    // visit: nothing was bought in it, since a purchase writes its list.
    GameData::Transaction booking = data->transaction();
    if (data->getFirstTheGame() || !store->hasKey(kFirstList)) {
        data->setFirstTheGame(false);
        purchaseStep("firstVisit");
        for (int& entry : m_decorationPrice) entry = kNotOwned;
        for (int owned : kOwnedAtStart) m_decorationPrice[owned] = kOwned;
        store->setStringForKey(kFirstList, joinEntries(m_decorationPrice, kDecorations));
        purchaseStep("firstList");
    } else {
        const std::vector<std::string> pieces = split(store->getStringForKey(kFirstList, ""), ",");
        for (size_t i = 0; i < pieces.size() && i < size_t(kDecorations); ++i) m_decorationPrice[i] = parseEntry(pieces[i]);
    }
    if (data->getFirstTheGameOne() || !store->hasKey(kSecondList)) {
        data->setFirstTheGameOne(false);
        for (int i = kSecondListFrom; i < kDecorations; ++i) m_decorationPrice[i] = kNotOwned;
        store->setStringForKey(kSecondList, joinEntries(m_decorationPrice + kSecondListFrom, kDecorations - kSecondListFrom));
    } else {
        const std::vector<std::string> pieces = split(store->getStringForKey(kSecondList, ""), ",");
        for (size_t i = 0; i < pieces.size() && i < size_t(kDecorations - kSecondListFrom); ++i)
            m_decorationPrice[kSecondListFrom + i] = parseEntry(pieces[i]);
    }
}

int GameScene::getDecorationPrice(int index) const {
    return index >= 0 && index < kDecorations ? m_decorationPrice[index] : kNotOwned;
}

std::vector<std::string> GameScene::split(const std::string& text, const std::string& sep) {
    // An empty separator would be found at every position without ever moving on.
    if (sep.empty()) return {text};
    const std::string extended = text + sep;
    std::vector<std::string> pieces;
    size_t from = 0;
    while (from < extended.size()) {
        const size_t at = extended.find(sep, from);
        pieces.push_back(extended.substr(from, at - from));
        from = at + sep.size();
    }
    return pieces;
}

// --- entry from the home page

void GameScene::coverWithHomePage() {
    CPlatformDelegate::getInstance()->setBannerIsAtTop(false);
    const destinations::SceneFactory showroom = destinations::showroom();
    if (!showroom) {
        // Without a showroom the garage is where the launch ends up: no cover over it.
        destinations::replaceWith(nullptr, "showroom");
        return;
    }
    auto* background = Sprite::create("720.png");
    background->setPosition(perVec2(0.5f, 0.5f));
    addChild(background, kCoverZ);
    auto* title = Sprite::create("shouye_1.png");
    title->setPosition(perVec2(0.5f, 0.8f));
    addChild(title, kCoverZ);
    runAction(CallFunc::create([showroom] {
        GameData::getInstance()->setHomePageNum(1);
        destinations::replaceWith(showroom, "showroom");
    }));
}

// --- stations

void GameScene::buildStations() {
    Node* main = Node::create();
    m_mainLayer = main;
    for (int k = 0; k < 3; ++k) {
        auto* background = Sprite::create("game/bisai_.jpg");
        background->setPosition(perVec2(0.5f + float(k), 0.5f));
        main->addChild(background);
        const Size size = background->getContentSize();
        auto* marker = Sprite::create("game/zhuangshijiemian_.png");
        marker->setPosition(size.width / 2 - 9, size.height / 2 - 246);
        marker->setOpacity(kMarkerDim);
        background->addChild(marker);
        m_markers[size_t(k)] = marker;
    }
}

void GameScene::placeMainLayer() {
    Node* main = m_mainLayer.get();
    const int station = GameData::getInstance()->getHomePageNum();
    if (station >= 2 && station <= 4) main->setPosition(perVec2(float(2 - station), 0.f));
    else main->setPosition(Vec2::ZERO);
    if (Sprite* marker = currentMarker()) setCol255(marker);
}

Sprite* GameScene::getMarker(int index) const {
    return index >= 0 && index < 3 ? m_markers[size_t(index)].get() : nullptr;
}

// --- arrows, keys, touches

void GameScene::sound(MySprite* s) {
    if (!s) return;
    s->touchBeganFunc = [](Touch*, Event*) {
        GameData* data = GameData::getInstance();
        if (data->getButtonTouch()) onVoice("audio/addCoin.wav", data->getBackgroudMusicEff());
    };
}

void GameScene::onLeftArrow(Ref*) {
    GameData* data = GameData::getInstance();
    Node* main = m_mainLayer.get();
    if (!data->getButtonTouch() || !main) return;
    const Vec2 at = main->getPosition();
    if (at == perVec2(-2.f, 0.f) || at == perVec2(-1.f, 0.f)) {
        carMove(-90.f, -1, -1.f, 1.f);
    } else if (at == perVec2(0.f, 0.f)) {
        const destinations::SceneFactory showroom = destinations::showroom();
        // The station is only handed over when there is a showroom to take it.
        if (showroom) data->setHomePageNum(1);
        destinations::replaceWith(showroom, "showroom");
    }
}

void GameScene::onRightArrow(Ref*) {
    GameData* data = GameData::getInstance();
    Node* main = m_mainLayer.get();
    if (!data->getButtonTouch() || !main) return;
    if (data->getHomePageNum() == 4) {
        GoToGame(this);
        return;
    }
    const Vec2 at = main->getPosition();
    if (at == perVec2(-1.f, 0.f) || at == perVec2(0.f, 0.f)) carMove(90.f, 1, 1.f, -1.f);
}

void GameScene::onKeyReleased(EventKeyboard::KeyCode key, Event*) {
    if (key == EventKeyboard::KeyCode::KEY_BACK || key == EventKeyboard::KeyCode::KEY_ESCAPE)
        Director::getInstance()->end();
}

bool GameScene::onTouchBegan(Touch*, Event*) {
    // The layer listens but claims nothing: every touch goes on to the sprites and buttons.
    return false;
}

// --- return to the foreground

void GameScene::onClickTest(Ref*) {
    ENGINE_LOG_INFO("GameScene", "onClickTest");
    Node* car = m_carNode.get();
    if (!car) return;
    car->removeFromParentAndCleanup(true);
    m_carNode = nullptr;
    runAction(CallFunc::create([this] {
        if (m_carNode) return;  // already rebuilt
        Node* rebuilt = addCar();
        if (Node* main = m_mainLayer.get()) main->addChild(rebuilt, kCarZ);
    }));
}
