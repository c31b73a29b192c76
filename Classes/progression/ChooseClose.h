// ChooseClose: the level selection. Two tiles start the two driving games: the road race
// ("One"), always free, and the lane run ("Four"), free once every 30 minutes and otherwise
// unlocked for one play by a watched rewarded video. A countdown on the lane run's tile
// shows the time to the next free play. On entry the scene shows the level-up notice when
// the experience has reached the next level. The back arrow and the back key return to the
// garage (at the fuel pump, station 4, stored at entry).
#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/core/Scene.h"
#include "engine/input/Event.h"
#include "engine/ui/Widget.h"

namespace engine {
class LabelAtlas;
class Sprite;
namespace ui {
class Button;
}
}  // namespace engine
class MySpritel;

class ChooseClose : public engine::Layer {
public:
    static engine::Scene* createScene();
    static ChooseClose* create();
    bool init() override;
    const char* getClassName() const override { return "ChooseClose"; }

    /// The level-up notice, when the experience has reached 100 × the level.
    void addLvShen();
    /// Decorates a game tile: its picture, its play button (tagged `game`) and its marks.
    void addXuanGuan(int game, const std::string& tilePicture, const std::string& playButton,
                     engine::ui::Button* button);
    /// The tiles' touch listener: acts on ENDED only, by the sender's name.
    void menu_callBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    /// Refreshes the lane run's marks and countdown; every second until the game is free.
    void checkLoginReward(float dt);
    /// A video watched to the end: the block goes and the lane run is credited.
    void updateVedioPlayEnd_stateZl(float dt);
    /// A video clicked or cancelled: the block goes, nothing is credited.
    void updateVedioPlayEnd_stateZl1(float dt);
    /// The play command for game 1 or 4; other numbers do nothing.
    void playGame(int game, bool fromPlayButton);
    void onKeyReleased(engine::EventKeyboard::KeyCode key, engine::Event* event);

    // --- for tests and tools
    bool hasVideoCredit() const { return m_videoCredit; }
    bool isVideoRunning() const { return m_videoRunning; }
    engine::Node* getBlockingLayer() const { return m_blockingLayer.get(); }
    engine::Sprite* getFreeMark() const { return m_freeMark.get(); }
    engine::Sprite* getVideoMark() const { return m_videoMark.get(); }
    engine::LabelAtlas* getCountdown() const { return m_countdown.get(); }
    engine::Node* getLevelUpNotice() const { return m_levelUp.get(); }

    ChooseClose() = default;

protected:
    ~ChooseClose() override;

private:
    void goToGarage();
    void stopChecking();

    bool m_videoCredit = false;
    bool m_videoRunning = false;
    engine::WeakHandle<engine::Node> m_blockingLayer;
    engine::WeakHandle<engine::Sprite> m_freeMark;
    engine::WeakHandle<engine::Sprite> m_videoMark;
    engine::WeakHandle<engine::LabelAtlas> m_countdown;
    engine::WeakHandle<engine::Node> m_levelUp;
};
