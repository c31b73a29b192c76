// StartGame: the car showroom. One of the four cars stands on a card in the middle of the
// screen; the player browses with swipes or the two arrows, a car unlocks once the level
// is high enough, an unlocked car is bought for coins, and an owned car on show becomes
// the garage's car. Around the card: the level panel, a side column (free-coin video,
// rate, the music switch, the lucky wheel) and the way back to the garage.
//
// Two modes (record "leftRight"): normal, with the side column in view and the arrows
// hidden, and browsing, with the arrows in view and the column out of sight. Every change
// of car, unlock and purchase ends in a fresh showroom that reads everything from the
// record, so the scene itself keeps no state between builds.
#pragma once

#include <string>

#include "engine/core/Scene.h"

namespace engine {
class ClippingNode;
class LabelAtlas;
class Sprite;
}  // namespace engine
class MySprite;
class LuckyLayer;

/// One car of the showroom: its two card pictures (silhouette, colour), the level that
/// unlocks it, its price and the notice shown when it unlocks.
struct ShowroomCar {
    const char* firstPicture;
    const char* secondPicture;
    int unlockLevel;
    int price;
    const char* unlockMessage;
};

class StartGame : public engine::Layer {
public:
    static constexpr int kCarCount = 4;
    /// Cars 1 to 4; car 1 is always unlocked and owned.
    static const ShowroomCar kCars[kCarCount];
    static const ShowroomCar& car(int number);
    /// The car before / after `number`, wrapping between 1 and 4.
    static int previousCar(int number);
    static int nextCar(int number);

    static engine::Scene* createScene();
    static StartGame* create();
    bool init() override;

    /// The card of the displayed car for its unlock and purchase states (1 locked /
    /// 2 unlocked; 1 not owned / 2 owned).
    MySprite* chooseCar(int unlockState, int buyState, const std::string& firstPicture,
                        const std::string& secondPicture);
    /// The picture and price of an unlocked car not owned; returns the price label.
    engine::LabelAtlas* carBuy(const std::string& picture, MySprite* card);
    /// Unlocks the displayed car and returns the notice that says so.
    engine::Node* nodeSpUnlock();
    /// The purchase dialog for the displayed car.
    engine::Node* nodeSpBuy();
    /// The displayed car drawn with its saved parts, as the garage draws it.
    engine::Node* addCar();
    /// Adds the body pattern to the car drawing (nothing for pattern 0).
    void addHuaWenCar(engine::Sprite* body, int pattern);
    /// Makes the displayed car the garage car and stamps a tick on the card.
    void addCarNum(MySprite* card);
    /// Gives a card the drag hooks.
    void sliding(MySprite* card);
    /// Slides the current card away and builds the showroom afresh.
    void StartGameScene(bool toRight);
    /// Opens the lucky wheel over the showroom.
    void createOtherDlg();
    /// Shows the wheel hint when a spin is to be had.
    void anniuTiShi();
    /// The free-coin video and its two outcomes (500 coins, nothing).
    void showSpAddMoney();
    void updateVedioPlayEnd_stateZl(float dt);
    void updateVedioPlayEnd_stateZl1(float dt);
    /// The click sound in the sprite's touch-began hook, while the input gate is on.
    void sound(MySprite* sprite);

    void update(float dt) override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    /// On the app's return to the foreground: the car drawing and the level panel anew.
    void onClickTest(engine::Ref* sender);

    // --- for the scene tests and the automation
    engine::Node* getSideColumn() const { return m_sideColumn.get(); }
    MySprite* getPreviousArrow() const { return m_previousArrow.get(); }
    MySprite* getNextArrow() const { return m_nextArrow.get(); }
    MySprite* getCard() const { return m_card.get(); }
    engine::Node* getCarPicture() const { return m_carPicture.get(); }
    engine::Node* getCarDrawing() const { return m_carDrawing.get(); }
    engine::Sprite* getFrame() const { return m_frame.get(); }
    engine::Sprite* getWheelHint() const { return m_wheelHint.get(); }
    MySprite* getMusicOnSwitch() const { return m_musicOn.get(); }
    MySprite* getMusicOffSwitch() const { return m_musicOff.get(); }
    MySprite* getFreeCoinButton() const { return m_freeCoin.get(); }
    LuckyLayer* getLuckyLayer() const { return m_lucky.get(); }
    float getDragTotal() const { return m_dragTotal; }
    bool isBlocked() const { return m_blockLayer.get() != nullptr; }

    const char* getClassName() const override { return "StartGame"; }

    StartGame();

protected:
    ~StartGame() override;

private:
    void buildSideColumn();
    void placeMusicSwitches(bool musicOn);
    void setMusic(bool on);
    void buildArrows();
    /// The slide-in of the car picture, or its resting place at once.
    void placeCarPicture(engine::Node* picture, const engine::Vec2& rest);
    engine::ClippingNode* makeWindow();
    /// The owned car's drawing at its scale in `window`, kept as the car drawing.
    engine::Node* addCarDrawing(engine::ClippingNode* window);
    /// Where the owned car's drawing rests on its card.
    static engine::Vec2 carRestingPlace(const MySprite* card);
    /// Where the displayed car rests on the screen in the garage.
    static engine::Vec2 carRestPoint();
    /// What every touch on the card or the screen does at its end.
    void endDrag();
    void switchToNormalMode();
    void switchToBrowsingMode();
    /// The displayed car goes back to the garage car, with the picture sliding away.
    void showGarageCar();
    /// Blocks touches while the car picture slides 0.8 screen widths to the right or left,
    /// then builds the showroom afresh with that direction as the next slide-in's.
    void slideCarAwayAndRebuild(bool toRight);
    void wayBack();
    void buyCar();
    /// The black notice layer with its panel; `panel` receives the panel.
    engine::Node* noticeLayer(engine::Sprite** panel);
    void noCoinsNotice();
    /// A transparent layer that swallows every touch for `seconds` (0: until removed).
    void blockTouches(float seconds);
    void replaceLevelPanel();
    engine::Node* levelPanel();
    float levelPanelWidth() const;
    /// The purchase hooks of an unlocked car not owned.
    void purchaseHooks(MySprite* card);
    void beginDrag(MySprite* card);
    static void rebuild();

    engine::WeakHandle<engine::Node> m_starNode;
    engine::WeakHandle<engine::Node> m_sideColumn;
    engine::WeakHandle<MySprite> m_previousArrow;
    engine::WeakHandle<MySprite> m_nextArrow;
    engine::WeakHandle<MySprite> m_musicOn;
    engine::WeakHandle<MySprite> m_musicOff;
    engine::WeakHandle<engine::Sprite> m_musicOnLabel;
    engine::WeakHandle<engine::Sprite> m_musicOffLabel;
    engine::WeakHandle<engine::Sprite> m_wheelHint;
    engine::WeakHandle<MySprite> m_freeCoin;
    engine::WeakHandle<MySprite> m_card;
    engine::WeakHandle<engine::ClippingNode> m_window;
    engine::WeakHandle<engine::Node> m_carPicture;
    engine::WeakHandle<engine::Node> m_carDrawing;
    engine::WeakHandle<engine::Sprite> m_frame;
    engine::WeakHandle<engine::Node> m_buyDialog;
    engine::WeakHandle<engine::LayerColor> m_blockLayer;
    float m_dragTotal = 0.f;
    int m_unlockLevel = 0;
    int m_price = 0;
    engine::WeakHandle<LuckyLayer> m_lucky;
    float m_slack = 0.f;
};
