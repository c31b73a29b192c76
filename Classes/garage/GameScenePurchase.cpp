// Buying a catalog item: the offer (a level notice, the shortfall dialog, or the
// confirmation with the item's picture and price), the booking of a confirmed purchase
// (coins, ownership, the stored list, the item put on the car), and the shortfall dialog
// with its coin video, which pays 500 coins for a video watched to the end.
//
// Every dialog is a colour layer over the whole screen at z 1000 that swallows every
// touch, held in one of the garage's three dialog slots while it is up.
#include <cstdio>
#include <string>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/InstantActions.h"
#include "engine/gfx/LabelAtlas.h"
#include "engine/gfx/Sprite.h"
#include "engine/ui/ScrollView.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/io/UserDefault.h"
#include "garage/CatalogItems.h"
#include "garage/GameScene.h"
#include "gui/TouchBlocker.h"
#include "gui/Common.h"
#include "gui/MySprite.h"
#include "gui/wexUIHelpers.h"
#include "platform/CAdsDelegate.h"
#include "platform/CPlatformDelegate.h"
#include "platform/RewardedVideo.h"
#include "record/GameData.h"

using namespace engine;

namespace {

constexpr const char* kTag = "GameScene";
constexpr int kDialogZ = 1000;
constexpr uint8_t kDarkAlpha = 178;
constexpr int kCoinVideoReward = 500;
constexpr int kFirstListEnd = 100;  // entries 0 to 99 go to the first list
constexpr const char* kFirstList = "DecorationPrice";
constexpr const char* kSecondList = "DecorationPrice5";
constexpr const char* kVideoBlockName = "coinVideoBlock";

GameScene::PurchaseStepHook s_purchaseStep = nullptr;

void click() { onVoice("audio/click.wav", GameData::getInstance()->getBackgroudMusicEff()); }

// A colour layer over the whole screen that claims and swallows every touch.
LayerColor* dialogLayer(uint8_t alpha) {
    return createTouchBlocker(Color4B(0, 0, 0, alpha));
}

// The standard panel of a dark dialog.
Sprite* addPanel(Node* layer) {
    Sprite* panel = Sprite::createWithSpriteFrameName("tankuang_1_4.png");
    panel->setPosition(perVec2(0.5f, 0.6f));
    layer->addChild(panel);
    return panel;
}

Sprite* addFrame(Node* parent, const std::string& frame, float x, float y) {
    Sprite* sprite = Sprite::createWithSpriteFrameName(frame);
    sprite->setPosition(perVec2(x, y, parent));
    parent->addChild(sprite);
    return sprite;
}

MySprite* addButton(Node* panel, const std::string& frame, float x, float y, MySprite::ClickCallback onClick) {
    MySprite* button = MySprite::createWithSpriteFrameName(frame, std::move(onClick));
    button->setPosition(perVec2(x, y, panel));
    panel->addChild(button);
    return button;
}

// Empties `slot` and removes what it held at the end of this frame's actions.
void closeSlot(WeakHandle<Node>& slot) {
    if (Node* dialog = slot.get()) dialog->runAction(RemoveSelf::create());
    slot = nullptr;
}

std::string joinEntries(const int* entries, int count) {
    std::string text;
    text.reserve(size_t(count) * 3);
    for (int i = 0; i < count; ++i) text += std::to_string(entries[i]) + ",";
    return text;
}

}  // namespace

void GameScene::setPurchaseStepHookForTesting(PurchaseStepHook hook) { s_purchaseStep = hook; }

void GameScene::purchaseStep(const char* step) {
    if (s_purchaseStep) s_purchaseStep(step);
}

// --- the offer

void GameScene::buyProspects(int barcode, int price, int level) {
    GameData* data = GameData::getInstance();
    // 1: too low a level
    if (data->getLevelNum() < level) {
        data->setButtonTouch(true);
        click();
        closeSlot(m_offerSlot);
        LayerColor* notice = dialogLayer(kDarkAlpha);
        Sprite* panel = addPanel(notice);
        addFrame(panel, "tankuang_2_11.png", 0.5f, 0.5f);
        addFrame(panel, "tankuang_1_1.png", 0.5f, 0.9f);
        WeakHandle<Node> weak(notice);
        addButton(panel, "goumai_3.png", 0.5f, -0.25f, [this, weak](Ref*) {
            click();
            GameData::getInstance()->setButtonTouch(true);
            if (Node* n = weak.get()) {
                if (m_offerSlot.get() == n) m_offerSlot = nullptr;
                n->removeFromParentAndCleanup(true);
            }
        });
        addChild(notice, kDialogZ);
        m_offerSlot = notice;
        return;
    }
    // 2: too few coins
    if (data->getTotalMoney() < price) {
        addSpTanKuang();
        return;
    }
    // 3
    data->setButtonTouch(false);
    data->setBuyMoney(price);
    data->setBuyBarcode(barcode);
    // 4: the confirmation
    closeSlot(m_offerSlot);
    LayerColor* dialog = dialogLayer(kDarkAlpha);
    Sprite* panel = addPanel(dialog);
    addFrame(panel, "goumai_5_4.png", 0.5f, 0.65f);
    addFrame(panel, "tankuang_1_1.png", 0.5f, 0.9f);
    char picture[32];
    std::snprintf(picture, sizeof picture, "decoration%d.png", barcode);
    addFrame(panel, picture, 0.5f, 0.5f)->setScale(1.5f);
    Sprite* plate = addFrame(panel, "tankuang_2_6.png", 0.5f, 0.2f);
    addFrame(plate, "xuanchejiemian_3.png", 0.f, 0.5f);
    char text[16];
    std::snprintf(text, sizeof text, "%d", price);
    LabelAtlas* priceLabel = LabelAtlas::create(text, "tankuang_2_9.png", 22, 32, '0');
    priceLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    priceLabel->setPosition(perVec2(0.5f, 0.5f, plate));
    priceLabel->setScale(1.f);
    plate->addChild(priceLabel);
    // 5: confirm and cancel
    WeakHandle<Node> weak(dialog);
    addButton(panel, "goumai_3.png", 0.85f, -0.25f, [this, weak](Ref*) {
        if (Node* d = weak.get()) confirmPurchase(d);
    });
    addButton(panel, "goumai_2.png", 0.15f, -0.25f, [this, weak](Ref*) {
        Node* d = weak.get();
        if (!d || m_offerSlot.get() != d) return;  // already closed this frame
        click();
        GameData::getInstance()->setButtonTouch(true);
        closeSlot(m_offerSlot);
    });
    addChild(dialog, kDialogZ);
    m_offerSlot = dialog;
}

// --- the purchase

void GameScene::confirmPurchase(Node* dialog) {
    // The dialog goes at the end of the frame; a second tap before then books nothing.
    if (!dialog || m_offerSlot.get() != dialog) return;
    GameData* data = GameData::getInstance();
    // 1: the coins were spent elsewhere meanwhile
    if (data->getTotalMoney() < data->getBuyMoney()) {
        data->setButtonTouch(true);
        click();
        closeSlot(m_noticeSlot);
        LayerColor* notice = dialogLayer(kDarkAlpha);
        Sprite* panel = addPanel(notice);
        addFrame(panel, "tankuang_2_10.png", 0.5f, 0.5f);
        addFrame(panel, "tankuang_1_1.png", 0.5f, 0.9f);
        WeakHandle<Node> weakNotice(notice);
        WeakHandle<Node> weakDialog(dialog);
        addButton(panel, "goumai_3.png", 0.5f, -0.25f, [this, weakNotice, weakDialog](Ref*) {
            Node* n = weakNotice.get();
            if (!n || m_noticeSlot.get() != n) return;
            click();
            if (Node* d = weakDialog.get()) d->setScale(1.f);
            GameData::getInstance()->setButtonTouch(true);
            closeSlot(m_noticeSlot);
        });
        addChild(notice, kDialogZ);
        m_noticeSlot = notice;
        dialog->setScale(0.f);
        return;
    }
    const int barcode = data->getBuyBarcode();
    if (barcode < 0 || barcode >= kDecorations) {
        // Not an item of the ownership table: nothing to own, so nothing is charged.
        ENGINE_LOG_WARN(kTag, "purchase of barcode %d refused: no such item", barcode);
        data->setButtonTouch(true);
        closeSlot(m_offerSlot);
        return;
    }
    // 2 to 5
    onVoice("audio/buy.wav", data->getBackgroudMusicEff());
    bookPurchase(barcode);
}

void GameScene::bookPurchase(int barcode) {
    GameData* data = GameData::getInstance();
    // One scope for the coins, the list and the part's value: a process killed before
    // its end has stored none of them.
    GameData::Transaction booking = data->transaction();
    // 2
    data->setTotalMoney(data->getTotalMoney() - data->getBuyMoney());
    purchaseStep("coins");
    data->setButtonTouch(true);
    closeSlot(m_offerSlot);
    // 3
    m_decorationPrice[barcode] = kOwned;
    if (barcode < kFirstListEnd) tiledMapCun();
    else tiledMapCun1();
    purchaseStep("list");
    // 4
    removeProspects(barcode);
    updatestarSpriteNode(false);
    data->setButtonTouch(true);
    // 5
    applyByBarcode(barcode);
    purchaseStep("value");
    booking.commit();
    purchaseStep("committed");
}

void GameScene::applyByBarcode(int barcode) {
    const catalog::Item* item = catalog::findByCode(barcode);
    if (!item || barcode < 0) return;  // not an item: nothing more changes
    setPartValue(item->part, item->value);
    refitPart(item->part);
    // The bought item is on the car now: its category's marker goes onto it.
    if (ui::ScrollView* list = m_catalogLists[size_t(item->part)].get())
        if (Node* button = list->getChildByName(item->name())) markPart(item->part, button);
}

void GameScene::removeProspects(int barcode) {
    for (auto it = m_priceTags.begin(); it != m_priceTags.end(); ++it) {
        Sprite* tag = it->get();
        if (!tag || tag->getTag() != barcode) continue;
        tag->removeFromParentAndCleanup(true);
        m_priceTags.erase(it);
        return;
    }
}

void GameScene::tiledMapCun() {
    GameData::getInstance()->setFirstTheGame(false);
    UserDefault::getInstance()->setStringForKey(kFirstList, joinEntries(m_decorationPrice, kFirstListEnd));
}

void GameScene::tiledMapCun1() {
    GameData::getInstance()->setFirstTheGameOne(false);
    UserDefault::getInstance()->setStringForKey(kSecondList,
                                                joinEntries(m_decorationPrice + kFirstListEnd, kDecorations - kFirstListEnd));
}

// --- the shortfall dialog and its coin video

void GameScene::addSpTanKuang() {
    // 1
    closeSlot(m_shortfallSlot);
    LayerColor* dialog = dialogLayer(kDarkAlpha);
    // 2
    Sprite* panel = wex_CreateSprite("tankuang_gai_0.png");
    panel->setPosition(perVec2(0.5f, 0.6f));
    dialog->addChild(panel);
    Sprite* text = wex_CreateSprite("tankuang_gai_1.png");
    text->setPosition(perVec2(0.5f, 0.5f, panel));
    panel->addChild(text);
    // 3
    MySprite* video = MySprite::create("tankuang_gai_2.png", [this](Ref*) { showSpAddMoney(); });
    video->setPosition(perVec2(0.85f, -0.25f, panel));
    panel->addChild(video);
    if (!CAdsDelegate::getInstance()->isRewardedAdLoaded()) {
        video->setEnabled(false);
        video->setColor(Color3B::GRAY);
    }
    // 4
    WeakHandle<Node> weak(dialog);
    MySprite* close = MySprite::create("tankuang_gai_5.png", [this, weak](Ref*) {
        if (Node* d = weak.get(); d && m_shortfallSlot.get() == d) closeSlot(m_shortfallSlot);
    });
    close->setPosition(perVec2(0.15f, -0.25f, panel));
    panel->addChild(close);
    addChild(dialog, kDialogZ);
    m_shortfallSlot = dialog;
}

void GameScene::showSpAddMoney() {
    // 1 (inside showRewardedVideo): without a loaded video only a load is asked for
    showRewardedVideo(
        this, [this] { updateVedioPlayEnd_stateZl(0.f); }, [this] { updateVedioPlayEnd_stateZl1(0.f); },
        [this] {
            // 2
            if (Node* dialog = m_shortfallSlot.get()) dialog->removeFromParentAndCleanup(true);
            m_shortfallSlot = nullptr;
            LayerColor* block = dialogLayer(0);
            block->setName(kVideoBlockName);
            addChild(block, kDialogZ);
            m_shortfallSlot = block;
            // 3, 4
            GameData::updatePlayVedioAdTime();
            CPlatformDelegate::getInstance()->setBannerVisible(false);
        },
        // No report for a while: the garage is not left blocked for good.
        [this] {
            ENGINE_LOG_INFO(kTag, "no video report: garage unblocked");
            endCoinVideoBlock();
        });
}

void GameScene::endCoinVideoBlock() {
    // Only the video's own layer: a shortfall dialog opened after it went stays up.
    Node* block = m_shortfallSlot.get();
    if (block && block->getName() == kVideoBlockName) closeSlot(m_shortfallSlot);
}

void GameScene::updateVedioPlayEnd_stateZl(float) {
    if (!CAdsDelegate::getInstance()->getIsCurrentSceneActive()) return;
    GameData* data = GameData::getInstance();
    data->setTotalMoney(data->getTotalMoney() + kCoinVideoReward);
    if (Node* old = m_levelPanel.get()) old->runAction(RemoveSelf::create());
    m_levelPanel = nullptr;
    if (Node* panel = starSprite()) {
        addChild(panel);
        m_levelPanel = panel;
    }
    endCoinVideoBlock();
}

void GameScene::updateVedioPlayEnd_stateZl1(float) {
    if (!CAdsDelegate::getInstance()->getIsCurrentSceneActive()) return;
    endCoinVideoBlock();
}
