// LuckyLayer: the prize wheel the showroom opens as a modal dialog. Eight segments worth
// 10, 200, 50, 500, 10, 200, 50 and 1000 coins (LuckyWheel.h). One spin is free per
// free-spin period ("login24Time"); otherwise a watched rewarded video pays for one spin,
// and that credit survives a restart ("choujiaShiPing"). A spin turns 6 to 8 full turns
// plus the way to the chosen segment in 7.5 s, shows the prize, and the prize is credited
// when the player collects it (a tap on it, the close button, or a tap outside the board).
// The spin is used up and its prize kept in the record in one booking when the disc starts,
// so an app killed before the collection pays the prize at its next start
// (GameData::setLuckyPrize).
//
// States of the spin button: free (white, "free" label), video (white, camera icon and the
// countdown to the next free spin), wait (grey and disabled, camera icon and countdown);
// checkLoginReward picks the state every second. While the disc turns and for 0.1 s after,
// the spin button and the states do nothing, and a transparent layer blocks every touch.
#pragma once

#include <functional>
#include <string>

#include "gui/wexUIDialog.h"
#include "progression/LuckyWheel.h"

namespace engine {
class LabelAtlas;
class Sprite;
}  // namespace engine
class MySpritel;

class LuckyLayer : public wexUIDialog {
public:
    static LuckyLayer* create();
    /// The colour layer, then initData and initView.
    bool init() override;

    /// Set by the showroom; the wheel itself never calls it.
    std::function<void()> award_coin_callBack;

    bool getIsTableROtating() const { return m_isTableRotating; }
    void setIsTableROtating(bool rotating) { m_isTableRotating = rotating; }

    void initData();
    void initView();

    /// Aims a spin at `degrees` (6 to 8 extra full turns) and starts it.
    void runToDegree(float degrees);
    /// One frame of a running spin.
    void startRun(float dt);
    /// 0.1 s after a spin: the wheel answers again.
    void updateRunState(float dt);
    /// Shows the won segment's prize picture over the spin button.
    void randTargetIndexLucky();
    /// Credits the prize and flies it away.
    void LuckyLayerBlack();
    /// Every second: the countdown and the spin button's state.
    void checkLoginReward(float dt);

    void playTurntableFree_state();
    void playVedio_state();
    void wait_freeTurnTabel_state();

    /// The rewarded video's outcomes: watched (a spin is credited) and not watched.
    void updateVedioPlayEnd_stateZl(float dt);
    void updateVedioPlayEnd_stateZl1(float dt);
    /// The facade's end-of-video callback: as a watched video.
    void vedioPlayEnd_callBack();

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    // --- for the scene tests and the automation
    bool hasVideoCredit() const { return m_videoCredit; }
    bool isSpinInProgress() const { return m_spinInProgress; }
    bool isBlocked() const { return m_blockLayer.get() != nullptr; }
    int getTargetIndex() const { return m_targetIndex; }
    const lucky::SpinCurve& getCurve() const { return m_curve; }
    engine::Sprite* getDisc() const { return m_disc.get(); }
    engine::Sprite* getBoard() const { return m_board.get(); }
    MySpritel* getSpinButton() const { return m_spinButton.get(); }
    MySpritel* getCloseButton() const { return m_closeButton.get(); }
    MySpritel* getPrizePicture() const { return m_prize.get(); }
    engine::Sprite* getFreeLabel() const { return m_freeLabel.get(); }
    engine::Sprite* getVideoIcon() const { return m_videoIcon.get(); }
    engine::Sprite* getSlowLights() const { return m_slowLights.get(); }
    engine::Sprite* getFastLights() const { return m_fastLights.get(); }
    engine::Sprite* getTimerBackground() const { return m_timerBackground.get(); }
    engine::LabelAtlas* getCountdown() const { return m_countdown.get(); }

    const char* getClassName() const override { return "LuckyLayer"; }

    LuckyLayer() = default;

protected:
    ~LuckyLayer() override;

private:
    /// The spin button's click.
    void spin();
    /// The close button's click.
    void closeAction();
    /// Takes the wheel off its parent through an action.
    void closeWheel();
    /// A prize is on show and not yet credited.
    bool prizeWaiting() const;
    /// A transparent full-screen layer at z 1000 that claims every touch; replaces the old one.
    void putUpBlockLayer();
    void removeBlockLayer();
    void startCheckLoginReward();
    /// The video or wait state, as checkLoginReward picks it when no free spin is due.
    void pickVideoOrWaitState();
    /// Starts a spin to a freshly chosen target; `useSpin` uses the spin up (the free spin's
    /// clock or the video credit) in the booking that keeps the prize for the collection.
    void spinToNewTarget(const std::function<void()>& useSpin);
    void showVideo();
    /// The centre of the board's content, where the board's children are placed from.
    engine::Vec2 boardCentre() const;
    static bool videoLoaded();

    bool m_isTableRotating = false;
    engine::WeakHandle<MySpritel> m_closeButton;
    engine::WeakHandle<engine::Sprite> m_prizeGlow;
    engine::WeakHandle<MySpritel> m_prize;
    engine::WeakHandle<MySpritel> m_spinButton;
    engine::WeakHandle<engine::Sprite> m_disc;
    engine::WeakHandle<engine::Sprite> m_freeLabel;
    engine::WeakHandle<engine::Sprite> m_videoIcon;
    engine::WeakHandle<engine::Sprite> m_board;
    bool m_videoCredit = false;
    engine::WeakHandle<engine::Sprite> m_slowLights;
    engine::WeakHandle<engine::Sprite> m_fastLights;
    engine::WeakHandle<engine::Sprite> m_timerBackground;
    engine::WeakHandle<engine::LabelAtlas> m_countdown;
    engine::WeakHandle<engine::LayerColor> m_blockLayer;
    bool m_spinInProgress = false;
    int m_targetIndex = 0;

    float m_progress = 0.f;
    float m_elapsed = 0.f;
    lucky::SpinCurve m_curve;

    /// The prize on show has been credited (a second collection of it books nothing).
    bool m_prizeBooked = true;
};
