// The decoration catalog on the wash bay: four category tabs (paint, tyres, patterns,
// ornaments) and their scrolling item lists, with price tags, lock badges and selection
// markers; and the refits that redraw one part of the car after its value changed.
//
// All four lists are built once per garage build and live for the whole visit; a tab moves
// its list into the panel and parks the others far off-screen, so each keeps its scroll
// offset. The items come from garage/CatalogItems.h.
#include <cstdio>

#include "engine/gfx/LabelAtlas.h"
#include "engine/gfx/ParticleSystem.h"
#include "engine/gfx/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "garage/CarPieces.h"
#include "garage/CarTables.h"
#include "garage/GameScene.h"
#include "garage/wexUISp.h"
#include "gui/Common.h"
#include "gui/MySprite.h"
#include "record/GameData.h"

using namespace engine;
using catalog::Part;

namespace {

constexpr float kTabX = 1.f;
// The index is the numeric value of catalog::Part, as in the frame tables below and in the list
// and marker arrays; the tab number that a click reports is this index plus one.
constexpr float kTabY[catalog::kParts] = {0.69f, 0.55f, 0.41f, 0.27f};
constexpr const char* kTabPlain[catalog::kParts] = {"zhuangshi_anniu_1.png", "zhuangshi_anniu_2.png",
                                                   "zhuangshi_anniu_3.png", "zhuangshi_anniu_4.png"};
constexpr const char* kTabSelected[catalog::kParts] = {"zhuangshi_anniu_1_1.png", "zhuangshi_anniu_2_1.png",
                                                      "zhuangshi_anniu_3_1.png", "zhuangshi_anniu_4_1.png"};

// The panel and the list standing in it; the parked point is far outside all three screens.
const Vec2 kListAt{1.13f, 0.49f};
const Vec2 kParkedAt{1.13f - 2.f, 0.49f - 2.f};
constexpr float kListWidth = 100.f;
constexpr float kListHeight = 415.f;
// A quarter of kListHeight (415 / 4 = 103.75), so four rows fill the window. Change one and the
// other has to follow.
constexpr float kItemPitch = 103.75f;
constexpr float kItemTop = 0.992f;
constexpr float kItemScale = 1.25f;
constexpr int kListZ = 9;

// Children inherit the button's scale, so 1.25 x 0.8 = 1 draws the tag and the badge at their
// frames' own size. A new kItemScale needs new values here and in kMarkerScale to keep that.
constexpr float kBadgeScale = 0.8f;
constexpr float kMarkerScale = 0.8f;
constexpr int kShineZ = 15;
constexpr float kShineSeconds = 1.f;

int tabIndex(Part part) { return static_cast<int>(part); }


// The atlas map starts at '0', so value must not be negative: a minus sign has no cell. The buffer
// holds any 32-bit int, 11 characters and the terminator at most.
LabelAtlas* digits(int value, const char* map) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return LabelAtlas::create(text, map, 13, 16, '0');
}

}  // namespace

// --- building

void GameScene::decorationFigure() {
    Node* main = m_mainLayer.get();
    if (!main) return;
    for (auto& tab : m_catalogTabs)
        if (MySprite* t = tab.get()) t->removeFromParentAndCleanup(true);
    for (auto& list : m_catalogLists) {
        if (ui::ScrollView* l = list.get()) l->removeFromParentAndCleanup(true);
        // Cleared by hand, because buildList returns before it fills the slot when the car has no
        // items in a category.
        list = nullptr;
    }
    if (Sprite* old = m_catalogPanel.get()) old->removeFromParentAndCleanup(true);
    m_priceTags.clear();
    // 1, 2: the tabs, tab 1 showing its selected frame as the catalog opens on it
    for (int k = 0; k < catalog::kParts; ++k) {
        const int n = k + 1;
        MySprite* tab = MySprite::createWithSpriteFrameName(k == 0 ? kTabSelected[0] : kTabPlain[k],
                                                            [this, n](Ref*) { onCatalogTab(n); });
        tab->setAnchorPoint(Vec2(0.f, 0.5f));
        tab->setPosition(perVec2(kTabX, kTabY[k]));
        main->addChild(tab);
        sound(tab);
        m_catalogTabs[size_t(k)] = tab;
    }
    // 3
    Sprite* panel = Sprite::createWithSpriteFrameName("zhuangshi_anniu_5_1.png");
    panel->setPosition(perVec2(kListAt.x, kListAt.y));
    main->addChild(panel);
    m_catalogPanel = panel;
    // 4
    addHuaWenCarNum();
    addLunTaiCarNum();
    addZhuangShiCarNum();
    addColorCarNum();
}

// These wrappers each replace one category's list and leave the other three standing. getCarNumber
// is passed as a value, not called, in spite of its name.
void GameScene::addHuaWenCarNum() { buildList(Part::Pattern, getCarNumber); }
void GameScene::addLunTaiCarNum() { buildList(Part::Tyre, getCarNumber); }
void GameScene::addZhuangShiCarNum() { buildList(Part::Ornament, getCarNumber); }
void GameScene::addColorCarNum() { buildList(Part::Paint, getCarNumber); }

void GameScene::buildList(Part part, int car) {
    Node* main = m_mainLayer.get();
    const catalog::List items = catalog::list(part, car);
    if (!main || items.empty()) return;  // no paint or ornament set for this car number
    auto& slot = m_catalogLists[size_t(tabIndex(part))];
    if (ui::ScrollView* old = slot.get()) old->removeFromParentAndCleanup(true);

    ui::ScrollView* list = ui::ScrollView::create();
    list->setContentSize(Size(kListWidth, kListHeight));
    list->setTouchEnabled(true);
    list->setBounceEnabled(true);
    list->setSwallowTouches(true);
    list->setDirection(ui::ScrollView::Direction::VERTICAL);
    list->setVisible(true);
    list->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Paint belongs to tab 1, which decorationFigure draws as selected, so its list alone starts
    // inside the panel.
    const Vec2 at = part == Part::Paint ? kListAt : kParkedAt;
    list->setPosition(perVec2(at.x, at.y));
    // One pitch per item: 8 items give 8 x 103.75 = 830, twice the window, so half the list has to
    // be scrolled to.
    const Size inner(kListWidth, kItemPitch * float(items.count));
    list->setInnerContainerSize(inner);
    list->setName("scView");
    main->addChild(list, kListZ);
    slot = list;

    const int current = partValue(part);
    int position = 0;
    for (const catalog::Item& item : items) {
        char picture[32];
        std::snprintf(picture, sizeof picture, "decoration%d.png", item.picture);
        ui::Button* button = ui::Button::create(picture, picture, picture, ui::Widget::TextureResType::PLIST);
        // Two conditions: the catalog sells the item, and the record still has kNotOwned under its
        // code. Items the catalog does not sell get no tag, whatever the record says.
        if (item.sold && getDecorationPrice(item.code) == kNotOwned)
            addDecorationPrice(button, item.price, item.code, item.level);
        button->setName(item.name());
        // Dividing by the count makes one step equal one pitch at any list length. With 8 items
        // row 1 stands at 0.992 - 0.125 = 0.867, which is 103.75 below row 0 in an inner height of
        // 830. The anchor at the top edge makes the rows hang down from that point.
        button->setPosition(perVec2(0.5f, kItemTop - float(position) / float(items.count), inner));
        button->setAnchorPoint(Vec2(0.5f, 1.f));
        list->addChild(button);
        button->addTouchEventListener([this](Ref* sender, ui::Widget::TouchEventType type) { menu_callBack(sender, type); });
        // If two items had the same value, the later row would keep the marker, since moveMarker
        // takes the earlier one away.
        if (current == item.value) markPart(part, button);
        button->setScale(kItemScale);
        ++position;
    }
}

void GameScene::addDecorationPrice(ui::Button* item, int price, int barcode, int level) {
    if (!item) return;
    // 1, 2
    Sprite* tag = Sprite::createWithSpriteFrameName("suo_2.png");
    tag->setPosition(perVec2(0.5f, 0.2f, item));
    // The tag and the badge carry the same number, so a search by barcode alone does not tell them
    // apart.
    tag->setTag(barcode);
    tag->setScale(kBadgeScale);
    item->addChild(tag);
    m_priceTags.emplace_back(tag);
    LabelAtlas* priceLabel = digits(price, "suo_3.png");
    priceLabel->setPosition(perVec2(0.6f, 0.5f, tag));
    priceLabel->setScale(kBadgeScale);
    tag->addChild(priceLabel);
    // 3
    if (GameData::getInstance()->getLevelNum() >= level) return;
    // Reached while the player's level is below the item's. A level 5 item shows the badge at
    // level 4 and not at level 5.
    Sprite* badge = Sprite::createWithSpriteFrameName("suo_5.png");
    badge->setPosition(perVec2(0.78f, 0.58f, item));
    badge->setTag(barcode);
    badge->setScale(kBadgeScale);
    item->addChild(badge);
    LabelAtlas* levelLabel = digits(level, "suo_6.png");
    levelLabel->setPosition(perVec2(0.5f, 0.35f, badge));
    levelLabel->setScale(kBadgeScale);
    badge->addChild(levelLabel);
}

// --- tabs

void GameScene::onCatalogTab(int n) {
    GameData* data = GameData::getInstance();
    // The range test comes first, as n - 1 becomes an array index below. A closed gate, as under
    // the level-up dialog, or a click on the tab already active changes nothing.
    if (n < 1 || n > catalog::kParts || !data->getButtonTouch() || data->getButton() == n) return;
    // 1
    for (int k = 0; k < catalog::kParts; ++k)
        if (MySprite* tab = m_catalogTabs[size_t(k)].get()) tab->setSpriteFrame(k == n - 1 ? kTabSelected[k] : kTabPlain[k]);
    // 2
    data->setButton(n);
    // 3
    for (int k = 0; k < catalog::kParts; ++k) {
        // A category without items has no list; choosing its tab parks the others and leaves the
        // panel empty.
        if (ui::ScrollView* list = m_catalogLists[size_t(k)].get()) {
            const Vec2 at = k == n - 1 ? kListAt : kParkedAt;
            list->setPosition(perVec2(at.x, at.y));
        }
    }
}

// --- selection markers

void GameScene::moveMarker(WeakHandle<Sprite>& marker, Node* item) {
    // The old marker goes before the new one is made, so a category shows one at most. A null item
    // just clears the marker.
    if (Sprite* old = marker.get()) old->removeFromParentAndCleanup(true);
    marker = nullptr;
    if (!item) return;
    Sprite* sprite = Sprite::createWithSpriteFrameName("zhuangshi_anniu_5_4.png");
    sprite->setPosition(perVec2(0.5f, 0.5f, item));
    sprite->setScale(kMarkerScale);
    item->addChild(sprite);
    marker = sprite;
}

void GameScene::addSelectedColor(Node* item) { moveMarker(m_selectionMarkers[size_t(tabIndex(Part::Paint))], item); }
void GameScene::addSelectedTire(Node* item) { moveMarker(m_selectionMarkers[size_t(tabIndex(Part::Tyre))], item); }
void GameScene::addSelectedHuaWen(Node* item) { moveMarker(m_selectionMarkers[size_t(tabIndex(Part::Pattern))], item); }
void GameScene::addSelectedzhuangshi(Node* item) {
    moveMarker(m_selectionMarkers[size_t(tabIndex(Part::Ornament))], item);
}

// --- the parts, by category

int GameScene::partValue(Part part) const {
    GameData* data = GameData::getInstance();
    switch (part) {
        case Part::Paint: return data->getCarColorSc1();
        case Part::Tyre: return data->getTire();
        case Part::Pattern: return data->getHuaWen();
        case Part::Ornament: return data->getZhuangShi();
    }
    return 0;
}

// Writes the record and draws nothing. The refits read the value back from GameData, so this has
// to run before refitPart.
void GameScene::setPartValue(Part part, int value) {
    GameData* data = GameData::getInstance();
    switch (part) {
        case Part::Paint: data->setCarColorSc1(value); break;
        case Part::Tyre: data->setTire(value); break;
        case Part::Pattern: data->setHuaWen(value); break;
        case Part::Ornament: data->setZhuangShi(value); break;
    }
}

void GameScene::refitPart(Part part) {
    switch (part) {
        case Part::Paint:
            // Paint recolours the body sprite in place instead of changing its frame, and it is
            // the one category refitted without a shine.
            if (Sprite* body = m_carBody.get()) wexUISp::setImageColor(true, wexUISp::setCarColorScence(), body);
            break;
        case Part::Tyre: updateaddCarTireLeft(); break;
        case Part::Pattern: updetaaddHuaWenCarNum(); break;
        case Part::Ornament: updatecarzhuangShi(); break;
    }
}

void GameScene::markPart(Part part, Node* item) {
    switch (part) {
        case Part::Paint: addSelectedColor(item); break;
        case Part::Tyre: addSelectedTire(item); break;
        case Part::Pattern: addSelectedHuaWen(item); break;
        case Part::Ornament: addSelectedzhuangshi(item); break;
    }
}

// --- refits

void GameScene::addShine() {
    // With no car node or no particle system the shine is skipped and the refit that called it
    // carries on.
    Node* car = m_carNode.get();
    if (!car) return;
    ParticleSystemQuad* shine = ParticleSystemQuad::create("shanguang.plist");
    if (!shine) return;
    shine->setPosition(perVec2(0.5f, 1.0f, car));
    shine->setDuration(kShineSeconds);
    // Gone once its particles have died, so repeated refits do not pile up emitters.
    shine->setAutoRemoveOnFinish(true);
    car->addChild(shine, kShineZ);
}

void GameScene::updateaddCarTireLeft() {
    addShine();
    char frame[32];
    std::snprintf(frame, sizeof frame, "tire_1_%d.png", GameData::getInstance()->getTire());
    // Both wheels take the same frame, despite the method's name; tyre 3 gives tire_1_3.png. A
    // wheel that is not there is passed over.
    for (Sprite* tyre : {m_tireLeft.get(), m_tireRight.get()})
        if (tyre) tyre->setSpriteFrame(frame);
}

void GameScene::updetaaddHuaWenCarNum() {
    addShine();
    char frame[32];
    std::snprintf(frame, sizeof frame, "huawen_an_%d_1.png", GameData::getInstance()->getHuaWen());
    if (Sprite* pattern = m_huaWen.get()) pattern->setSpriteFrame(frame);
}

// One sprite serves every ornament, so whatever the previous one changed has to be set again here:
// frame, place, z order, bumper and, on car 2, anchor, actions and extra parts. Without an
// ornament sprite the shine still plays and the rest is skipped.
void GameScene::updatecarzhuangShi() {
    // 1
    const int car = GameData::getInstance()->getCarNum();
    const int value = GameData::getInstance()->getZhuangShi();
    // 2
    addShine();
    Sprite* ornament = m_zhuangShi.get();
    if (!ornament) return;
    // 3
    char frame[32];
    std::snprintf(frame, sizeof frame, "zhuangshi_%d_%d.png", car, value);
    ornament->setSpriteFrame(frame);
    // 4: the place the car's build gives it, and the bumper as the build draws it, from the
    // one table (garage/CarTables), so the next build draws the car just as it is now.
    const car_tables::OrnamentPlace place = car_tables::ornamentPlace(car, value);
    ornament->setPosition(place.placed ? place.position : Vec2::ZERO);
    ornament->setLocalZOrder(place.z);
    // Written in both directions, so the bumper comes back when an ornament that hid it is
    // replaced.
    if (Sprite* bumper = m_bumper.get()) bumper->setOpacity(car_tables::bumperHidden(car, value) ? 0 : 255);
    // 5
    if (car != 2) return;
    // Car 2 has two special ornaments: 9 carries extra turning parts, 10 rocks as a whole. Each
    // branch undoes what the other leaves behind.
    if (value == 9) {
        removeOrnamentParts();  // never two sets of parts on one ornament
        const auto parts = car_pieces::addTurningParts(ornament, false);
        for (size_t i = 0; i < parts.size(); ++i) m_zhuangShiParts[i] = parts[i];
        ornament->setAnchorPoint(Vec2(0.5f, 0.5f));
        ornament->stopAllActions();
    } else if (value == 10) {
        ornament->stopAllActions();  // one rocking at a time
        car_pieces::rock(ornament);
        removeOrnamentParts();
    } else {
        // The still ornaments clear up after both 9 and 10: anchor back to the centre, rocking
        // stopped, parts removed.
        ornament->setAnchorPoint(Vec2(0.5f, 0.5f));
        ornament->stopAllActions();
        removeOrnamentParts();
    }
}

// --- what the catalog holds

MySprite* GameScene::getCatalogTab(int n) const {
    return n >= 1 && n <= catalog::kParts ? m_catalogTabs[size_t(n - 1)].get() : nullptr;
}

ui::ScrollView* GameScene::getCatalogList(int n) const {
    return n >= 1 && n <= catalog::kParts ? m_catalogLists[size_t(n - 1)].get() : nullptr;
}

Sprite* GameScene::getSelectionMarker(int n) const {
    return n >= 1 && n <= catalog::kParts ? m_selectionMarkers[size_t(n - 1)].get() : nullptr;
}

// A list rebuilt on its own leaves handles of removed tags in m_priceTags; they are skipped here.
// The pointers returned are borrowed from the scene and last as long as the tags stay in it.
std::vector<Sprite*> GameScene::getPriceTags() const {
    std::vector<Sprite*> tags;
    for (const auto& tag : m_priceTags)
        if (Sprite* t = tag.get()) tags.push_back(t);
    return tags;
}
