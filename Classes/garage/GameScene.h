// GameScene: the garage, the game's hub. A strip of three stations side by side on the
// main layer, one screen wide each — the repair station (layer at x 0), the wash bay
// (-1 screen width) and the fuel pump with the way out (-2 screen widths) — with the
// player's car standing on it and two arrows that drive the car from station to station.
// The station shown is the record's getHomePageNum() (2, 3 or 4; 1 is the showroom).
//
// One class, its members spread over source files by what they hold:
//   GameScene.cpp          the frame: making and destroying the scene, the build order,
//                          the stations' strip and markers, the arrows, the back key,
//                          the return to the foreground, the ownership lists
//   GameSceneCar.cpp       the garage's car (its pieces kept for the catalog and the
//                          services to change in place) and driving between stations
//   GameSceneServices.cpp  the three stations and the way out of the garage
//   GameSceneCatalog.cpp   the decoration catalog: tabs, item lists, price tags, lock
//                          badges, selection markers and the refits of one car part
//   GameSceneMenu.cpp      the item buttons' handler (apply an owned item, offer another)
//   GameScenePurchase.cpp  the offer, confirmation and notices, the booking of a purchase,
//                          the shortfall dialog and its coin video
//   GameSceneLevel.cpp     the level and coin panel
// The car's pictures come from wexUISp and garage/CarTables.h.
//
// Every handler does nothing while the record's input gate getButtonTouch() is false; a
// drive, a service or a dialog closes it and opens it again when it ends.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/core/Scene.h"
#include "engine/input/Event.h"
#include "engine/ui/Widget.h"
#include "garage/CatalogItems.h"

namespace engine {
class ClippingNode;
class LabelAtlas;
class ProgressTimer;
class Sprite;
class Touch;
namespace ui {
class Button;
class ScrollView;
}  // namespace ui
}  // namespace engine

class MySprite;

/// The car number shown in the garage, copied from GameData::getCarNum() each time the
/// garage is built; the garage's car drawing reads it.
extern int getCarNumber;

/// 1 once a wash stage was completed in the current scrub, 0 at each scrub's start.
extern int carZangDongXiSpriteQJ;
/// The pump display's running count.
extern int setJiaYouNum;

class GameScene : public engine::Layer {
public:
    /// Entries of the decoration ownership table: item i is owned when entry i is 0.
    static constexpr int kDecorations = 200;
    static constexpr int kNotOwned = -1;
    static constexpr int kOwned = 0;

    /// A scene whose only child is a new garage.
    static engine::Scene* createScene();
    /// A garage, built; null when the build fails.
    static GameScene* create();
    bool init() override;
    const char* getClassName() const override { return "GameScene"; }
    /// The layer's own touch handling is on but claims no touch.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    // --- frame (GameScene.cpp)
    /// Gives a clickable sprite the click sound: while the gate is open, a press plays
    /// "audio/addCoin.wav" when effects are on.
    void sound(MySprite* s);
    /// The app came back to the foreground ("resumeClip"): the car is built again from the
    /// record, as its painted pictures did not survive the loss of the graphics context.
    void onClickTest(engine::Ref* sender);
    /// The pieces of `text` between occurrences of `sep`: an empty text gives one empty
    /// piece, a text ending in `sep` a last empty piece; spaces are kept. An empty `sep`
    /// gives the whole text as one piece.
    static std::vector<std::string> split(const std::string& text, const std::string& sep);
    /// The ownership table's entry for item `index` (kNotOwned outside 0 to 199).
    int getDecorationPrice(int index) const;

    // --- the car and driving (GameSceneCar.cpp)
    /// A new car node with every piece, kept as the car node; the caller adds it to the
    /// main layer at z 10. It stands at its station's resting point.
    engine::Node* addCar();
    /// Each builds one piece on the car node and keeps it, replacing the piece it kept
    /// before.
    engine::Sprite* carzhuangShi();
    engine::Sprite* addCarBodyTire();
    /// The body with its smoke, painted with the record's paint.
    engine::Sprite* addCarBody();
    engine::Sprite* addCarBodyLight();
    /// The body pattern "huawen_an_%d_1.png", clipped to the body.
    engine::Sprite* addHuaWenCar();
    engine::Sprite* addCarBodyMirror();
    engine::Sprite* addCarTireLeft();
    engine::Sprite* addCarTireRight();
    /// The car's resting point on the screen (mode 2: the computer car's).
    engine::Vec2 setPositionCar(int mode);
    /// Drives one station (step +-1) or two (+-2): the gate closes, the tyres spin by
    /// `angle` every 0.25 s, the markers dim, the station changes, and the car moves by
    /// carShift screen widths while the main layer moves by layerShift, in 0.75 s (1.5 s
    /// for two stations); then the gate opens and stopRotaAndConversionCol() runs.
    void carMove(float angle, int step, float carShift, float layerShift);
    /// Stops the tyres and lights the new station's marker.
    void stopRotaAndConversionCol();
    /// Fades a marker up (by 2 every 0.01 s until above 252) or down (until below 51).
    /// Starting one fade ends the other.
    void setCol255(engine::Node* node);
    void setCol50(engine::Node* node);
    void set255(engine::Node* node);
    void set50(engine::Node* node);

    // --- stations and the way out (GameSceneServices.cpp)
    void addTank();
    void addCarWash();
    void addCarRepair();
    /// The way out at the fuel pump: to the level selection when the car is clean, intact
    /// and fuelled; otherwise a notice and a drive back to the station it needs.
    static void GoToGame(GameScene* scene);
    /// Removes `n` from its parent with clean-up.
    void myDefine(engine::Node* n);

    // --- catalog, menu commands and purchases (GameSceneCatalog.cpp, GameSceneMenu.cpp,
    // GameScenePurchase.cpp)
    /// The four tabs, the panel and the four lists (paint shown, the others parked), in
    /// place of any catalog built before.
    void decorationFigure();
    void addHuaWenCarNum();
    void addLunTaiCarNum();
    void addZhuangShiCarNum();
    void addColorCarNum();
    /// The price tag (node tag = barcode) and, below the level, the lock badge on `item`.
    void addDecorationPrice(engine::ui::Button* item, int price, int barcode, int level);
    /// Move the category's selection marker onto `item`.
    void addSelectedColor(engine::Node* item);
    void addSelectedTire(engine::Node* item);
    void addSelectedHuaWen(engine::Node* item);
    void addSelectedzhuangshi(engine::Node* item);
    /// Redraw one part of the car from the record, with the shine.
    void updatecarzhuangShi();
    void updateaddCarTireLeft();
    void updetaaddHuaWenCarNum();
    /// Tab n (1 to 4) tapped.
    void onCatalogTab(int n);
    /// Every item button's touch listener: at the end of a touch applies an owned or free
    /// item, or offers an unowned one.
    void menu_callBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    /// Offers the item: the level notice, the shortfall dialog, or the confirmation.
    void buyProspects(int barcode, int price, int level);
    /// Removes the first price tag whose node tag is `barcode`.
    void removeProspects(int barcode);
    /// Save ownership entries 0 to 99 ("DecorationPrice") and 100 to 199 ("DecorationPrice5").
    void tiledMapCun();
    void tiledMapCun1();
    /// The dialog for too few coins, with the coin video (grey without a loaded video).
    void addSpTanKuang();
    /// Plays the coin video behind a transparent layer that blocks the garage.
    void showSpAddMoney();
    /// End of the coin video, with the 500 coins and without.
    void updateVedioPlayEnd_stateZl(float dt);
    void updateVedioPlayEnd_stateZl1(float dt);

    /// For tests: the kill tests stop the process between the writes of a purchase, or of
    /// the first visit's ownership lists.
    using PurchaseStepHook = void (*)(const char* step);
    static void setPurchaseStepHookForTesting(PurchaseStepHook hook);

    MySprite* getCatalogTab(int n) const;                 // 1 to 4
    engine::ui::ScrollView* getCatalogList(int n) const;  // 1 to 4
    engine::Sprite* getSelectionMarker(int n) const;      // 1 to 4
    /// The price tags shown, in creation order (removed ones are gone).
    std::vector<engine::Sprite*> getPriceTags() const;
    engine::Node* getOfferSlot() const { return m_offerSlot.get(); }
    engine::Node* getNoticeSlot() const { return m_noticeSlot.get(); }
    engine::Node* getShortfallSlot() const { return m_shortfallSlot.get(); }

    // ===== services, money, experience and level (GameSceneServices.cpp, GameSceneLevel.cpp)
    // --- level panel
    /// A new level panel; the caller adds it to the garage and keeps it. Building it applies
    /// the level rule and may open the level-up dialog.
    engine::Node* starSprite();
    /// Replaces the level panel; `hideSmoke` also makes the car's smoke transparent. A
    /// level-up not yet shown (getUpgrade()) opens the level-up dialog.
    void updatestarSpriteNode(bool hideSmoke);
    engine::ProgressTimer* wexSpExp(float x, float y);
    MySprite* wexSpModels(float x, float y);
    MySprite* wexSpRepair(float x, float y);
    MySprite* wexSpDecoration(float x, float y);
    MySprite* wexSpStartGame(float x, float y);
    /// Gauge pieces; the two gauges add themselves to `tab`.
    engine::ProgressTimer* wexSpProgress(float units, float fx, float fy, float state, MySprite* tab);
    engine::ProgressTimer* wexSpProgress1(float fx, float fy, float state, MySprite* tab);
    engine::Sprite* progressSp(float x, float y, float state);
    engine::Node* addSpXing(float unused, float x, float y);
    engine::Sprite* particleSystemSp();
    /// Floating labels of a charge and the experience it gave (kind 1 wash, 2 repair,
    /// 3 refuel); nothing below 1 coin. They only show: the caller books.
    void addCarPlayMoneyAndExp(int amount, int kind);

    // --- services
    /// One repair step: body condition + 1 (unless 5 or below 0) and a new crack overlay.
    void updateLieWen();
    /// The end of a repair: a shine, condition 5, the crack overlay gone.
    void updetaaddLieWenCarNum();
    /// Rebuilds the level panel and, when there is one, the dirt overlay for the record's
    /// cleanliness.
    void updetaaddZangDongXiCarNum();
    /// The pump display's 99-frame count.
    void setJiaYouStar();
    void updateSetLabelNum(float dt);
    void updateSetLabel(int n);
    void addhammer(engine::Node* car);
    void addSpark(engine::Node* car);
    void addWrench(engine::Node* tyre);
    void addWrenchMuisc();
    /// The wash check, scheduled only while a scrub runs.
    void update(float dt) override;
    /// A garage left in the middle of a scrub stops its looping wash sound.
    void onExit() override;
    /// Handlers of the pump, the repair button and an upgrade row (1 to 3).
    void onRefuel();
    void onRepair();
    void onUpgrade(int row);

    MySprite* getSponge() const { return m_sponge.get(); }
    engine::Node* getBubbles() const { return m_bubbles.get(); }
    engine::Sprite* getNozzle() const { return m_nozzle.get(); }
    engine::LabelAtlas* getPumpLabel(int index) const { return m_pumpLabels[index].get(); }
    engine::Node* getPumpButton() const { return m_pumpButton.get(); }
    engine::Node* getRepairButton() const { return m_repairButton.get(); }
    /// Upgrade row 1 to 3: its picture and its button (null at level 5).
    engine::Sprite* getUpgradeRow(int row) const { return m_upgradeRows[row - 1].get(); }
    engine::Sprite* getUpgradeButton(int row) const { return m_upgradeButtons[row - 1].get(); }
    engine::Node* getNoVideoDialog() const { return m_noVideoDialog.get(); }
    engine::Node* getVideoDialog() const { return m_videoDialog.get(); }
    engine::Node* getLevelUpDialog() const { return m_levelUpDialog.get(); }
    int getWashStages() const { return m_washStages; }
    bool isScrubbing() const { return m_scrubbing; }

    /// For tests: called between the writes of a service booking.
    using ServiceStepHook = void (*)(const char* step);
    static void setServiceStepHookForTesting(ServiceStepHook hook);

    // --- what the garage holds, for the scenes' own code and for tests
    engine::Node* getMainLayer() const { return m_mainLayer.get(); }
    engine::Node* getCarNode() const { return m_carNode.get(); }
    /// Marker of station 2, 3 or 4 (index 0, 1, 2).
    engine::Sprite* getMarker(int index) const;
    MySprite* getLeftArrow() const { return m_leftArrow.get(); }
    MySprite* getRightArrow() const { return m_rightArrow.get(); }
    engine::Node* getLevelPanel() const { return m_levelPanel.get(); }
    engine::Sprite* getCarBody() const { return m_carBody.get(); }
    engine::Sprite* getCarSmoke() const { return m_carYanWu.get(); }
    engine::Sprite* getOrnament() const { return m_zhuangShi.get(); }
    /// Car 2's ornament 9 parts (null where there are none).
    engine::Sprite* getOrnamentPart(int index) const;
    engine::Sprite* getBumper() const { return m_bumper.get(); }
    engine::Sprite* getTireLeft() const { return m_tireLeft.get(); }
    engine::Sprite* getTireRight() const { return m_tireRight.get(); }
    engine::Sprite* getBodyPattern() const { return m_huaWen.get(); }
    engine::ClippingNode* getDirtOverlay() const { return m_zangDongXi.get(); }
    engine::ClippingNode* getCrackOverlay() const { return m_lieWen.get(); }

    GameScene();

protected:
    ~GameScene() override;

private:
    // GameScene.cpp
    void readOwnershipLists();
    /// Calls the purchase step hook (tests), if one is set.
    static void purchaseStep(const char* step);
    void coverWithHomePage();
    void buildStations();
    void placeMainLayer();
    void onLeftArrow(engine::Ref* sender);
    void onRightArrow(engine::Ref* sender);
    void onKeyReleased(engine::EventKeyboard::KeyCode key, engine::Event* event);

    // GameSceneCar.cpp
    /// Puts `piece` on the car node in place of `slot`'s old piece and keeps it.
    template <typename T>
    T* fitPiece(engine::WeakHandle<T>& slot, T* piece);
    void removeOrnamentParts();
    /// Marker of the station now stored, or null when the station is not 2 to 4.
    engine::Sprite* currentMarker() const;

    // frame
    engine::WeakHandle<engine::Node> m_mainLayer;
    engine::WeakHandle<engine::Node> m_carNode;
    std::array<engine::WeakHandle<engine::Sprite>, 3> m_markers;
    engine::WeakHandle<MySprite> m_leftArrow;
    engine::WeakHandle<MySprite> m_rightArrow;
    int m_decorationPrice[kDecorations];

    // car (each piece is a child of the car node, the smoke of the body, the pattern of its
    // clipping node, the ornament parts of the ornament)
    engine::WeakHandle<engine::Sprite> m_zhuangShi;
    std::array<engine::WeakHandle<engine::Sprite>, 4> m_zhuangShiParts;
    engine::WeakHandle<engine::Sprite> m_carBodyTire;
    engine::WeakHandle<engine::Sprite> m_carBody;
    engine::WeakHandle<engine::Sprite> m_carYanWu;
    engine::WeakHandle<engine::Sprite> m_carBodyLight;
    engine::WeakHandle<engine::Sprite> m_huaWen;
    engine::WeakHandle<engine::ClippingNode> m_huaWenClip;
    engine::WeakHandle<engine::ClippingNode> m_zangDongXi;
    engine::WeakHandle<engine::ClippingNode> m_lieWen;
    engine::WeakHandle<engine::Sprite> m_carBodyMirror;
    engine::WeakHandle<engine::Sprite> m_bumper;
    engine::WeakHandle<engine::Sprite> m_tireLeft;
    engine::WeakHandle<engine::Sprite> m_tireRight;

    // level panel
    engine::WeakHandle<engine::Node> m_levelPanel;

    // ===== services, money, experience and level
    enum class Service { Wash, Refuel, Repair };
    MySprite* stateTab(const char* frame, const char* activeFrame, int tabStation, float units, int state,
                       std::function<void()> onClick);
    void showLevelUpDialog();
    void scrubBegan(engine::Touch* touch);
    void scrubMoved(engine::Touch* touch);
    void scrubEnded();
    /// Ends a running scrub: the sound and the check stop, the sponge goes back to rest;
    /// with `showCharge` the charge of the stages completed so far is shown.
    void stopScrub(bool showCharge);
    /// The charge labels of the stages the scrub completed (each was paid as it was done).
    void showWashCharge();
    void shine();
    void nozzleFrames(bool forward, std::function<void()> then);
    void startPumping();
    void startRepairAnimation();
    void addTouchBlock(float seconds);
    void serviceShortfall(Service service);
    void grantForVideo(Service service);
    engine::Sprite* pulsingHint(engine::Node* on, const engine::Vec2& at);

    engine::WeakHandle<MySprite> m_sponge;
    engine::WeakHandle<engine::Node> m_bubbles;
    int m_washSound = 0;
    int m_washStages = 0;
    bool m_scrubbing = false;
    engine::WeakHandle<engine::Sprite> m_nozzle;
    std::array<engine::WeakHandle<engine::LabelAtlas>, 2> m_pumpLabels;
    engine::WeakHandle<engine::Node> m_pumpButton;
    engine::WeakHandle<engine::Node> m_repairButton;
    engine::WeakHandle<engine::Sprite> m_upgradeBoard;
    std::array<engine::WeakHandle<engine::Sprite>, 3> m_upgradeRows;
    std::array<engine::WeakHandle<engine::Sprite>, 3> m_upgradeButtons;
    engine::WeakHandle<engine::Node> m_noVideoDialog;
    engine::WeakHandle<engine::Node> m_videoDialog;
    engine::WeakHandle<engine::Node> m_levelUpDialog;

    // catalog, menu commands and purchases
    int partValue(catalog::Part part) const;
    void setPartValue(catalog::Part part, int value);
    void refitPart(catalog::Part part);
    void markPart(catalog::Part part, engine::Node* item);
    void buildList(catalog::Part part, int car);
    void addShine();
    void moveMarker(engine::WeakHandle<engine::Sprite>& marker, engine::Node* item);
    void confirmPurchase(engine::Node* dialog);
    /// The purchase's writes (coins, ownership list, the part's value) in one scope.
    void bookPurchase(int barcode);
    void applyByBarcode(int barcode);
    void endCoinVideoBlock();

    std::array<engine::WeakHandle<MySprite>, catalog::kParts> m_catalogTabs;
    engine::WeakHandle<engine::Sprite> m_catalogPanel;
    std::array<engine::WeakHandle<engine::ui::ScrollView>, catalog::kParts> m_catalogLists;
    std::array<engine::WeakHandle<engine::Sprite>, catalog::kParts> m_selectionMarkers;
    std::vector<engine::WeakHandle<engine::Sprite>> m_priceTags;
    // Dialog slots, each empty when nothing is shown: offer (confirmation or level notice,
    // shared with the service video offer), notice (the no-coins notice, shared with the
    // service no-video notice), shortfall (the shortfall dialog, then the video's block).
    engine::WeakHandle<engine::Node> m_offerSlot;
    engine::WeakHandle<engine::Node> m_noticeSlot;
    engine::WeakHandle<engine::Node> m_shortfallSlot;
};
