// The lucky wheel's frames, logic alone (no drawing), over a running showroom: each
// iteration plays one whole free spin and times one frame of it, the one the case names:
//   open     the wheel built by the showroom and its first frame
//   spin     the release on the spin button (target, block layer, the spin's timer) and
//            its frame
//   turning  a frame in the middle of the spin
//   stop     the frame the spin ends in (the disc at rest, the prize put up and stored)
//   collect  the release on the prize (its coins booked in one transaction) and its frame
//   gain     the frame the prize has flown away in: the showroom shows the gain, rebuilds
//            its level panel and clears the prize in one transaction
// The store lives in a temporary folder.
//
//   build/bench/lucky_wheel_bench
#include <benchmark/benchmark.h>

#include "BakedGame.h"
#include "gui/MySpritel.h"
#include "progression/LuckyLayer.h"
#include "progression/StartGame.h"
#include "record/GameData.h"
#include "engine/base/Ref.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/io/UserDefault.h"
#include "engine/testing/HeadlessDriver.h"

using namespace engine;

namespace {

enum Frame : int { kOpen, kSpin, kTurning, kStop, kCollect, kGain };
const char* const kFrameNames[] = {"open", "spin", "turning", "stop", "collect", "gain"};

constexpr Frame kNone = static_cast<Frame>(-1);
constexpr int kHalfSpin = 225;  // frames: half of the spin's 7.5 s

// One free spin from the wheel's opening to the prize's gain, with the wheel taken off
// after it. Only `measured` runs under the timer, which the caller has paused. False, with
// the benchmark stopped, when the round did not go as a player's would.
class Round {
public:
    Round(benchmark::State& state, HeadlessDriver& driver, StartGame* showroom)
        : m_state(state), m_driver(driver), m_showroom(showroom) {}

    bool play(Frame measured) {
        GameData* data = GameData::getInstance();
        HeadlessDriver& d = m_driver;
        UserDefault::getInstance()->setLargeIntForKey("login24Time", 0);  // a free spin is due
        timed(measured == kOpen, [&] {
            m_showroom->createOtherDlg();
            d.step(1);
        });
        LuckyLayer* wheel = m_showroom->getLuckyLayer();
        if (!wheel || !wheel->getSpinButton()->isEnabled()) return fail("no free spin offered");
        d.step(15);  // the button's pop-in

        tapTimed(HeadlessDriver::centerOf(wheel->getSpinButton()), measured == kSpin);
        if (!wheel->getIsTableROtating()) return fail("the spin did not start");
        d.step(kHalfSpin);
        timed(measured == kTurning, [&] { d.step(1); });
        // The spin's timer ran in every frame since the release (the release's own frame only
        // armed it); half a frame short of the end, so that the next frame ends the spin.
        wheel->startRun(lucky::kDuration - (kHalfSpin + 1.5f) * d.dt());
        if (!wheel->isSpinInProgress()) return fail("the spin ended early");
        timed(measured == kStop, [&] { d.step(1); });
        if (wheel->isSpinInProgress() || !wheel->getPrizePicture()) return fail("the spin did not end");

        tapTimed(HeadlessDriver::centerOf(wheel->getPrizePicture()), measured == kCollect);
        if (data->getPresentMoney() == 0) return fail("no prize on show");
        if (m_framesToGain == 0) {
            // The first round finds the frame of the gain.
            while (data->getPresentMoney() != 0 && m_framesToGain < 600) {
                d.step(1);
                ++m_framesToGain;
            }
            if (data->getPresentMoney() != 0) return fail("the gain never came");
        } else {
            d.step(m_framesToGain - 1);
            timed(measured == kGain, [&] { d.step(1); });
            if (data->getPresentMoney() != 0) return fail("the gain did not come in its frame");
        }

        wheel->removeFromParent();
        d.step(1);
        AutoreleasePool::current().drain();
        return true;
    }

private:
    template <class Work>
    void timed(bool measured, Work work) {
        if (measured) m_state.ResumeTiming();
        work();
        if (measured) m_state.PauseTiming();
    }
    // A tap: the press gets a frame of its own, the release and its frame are timed when measured.
    void tapTimed(Vec2 at, bool measured) {
        m_driver.press(at);
        m_driver.step(1);
        timed(measured, [&] {
            m_driver.release(at);
            m_driver.step(1);
        });
    }
    bool fail(const char* why) {
        m_state.SkipWithError(why);
        return false;
    }

    benchmark::State& m_state;
    HeadlessDriver& m_driver;
    StartGame* m_showroom;
    int m_framesToGain = 0;
};

void BM_LuckyWheelFrame(benchmark::State& state) {
    bench::useBakedGame();
    random::seed(3);
    const Frame measured = static_cast<Frame>(state.range(0));
    HeadlessDriver driver;
    GameData::getInstance()->setCarMoveTo(false);
    Director::getInstance()->runWithScene(StartGame::createScene());
    driver.step(2);
    StartGame* showroom = bench::runningLayer<StartGame>();
    if (!showroom) return state.SkipWithError("no showroom");
    Round round(state, driver, showroom);
    if (!round.play(kNone)) return;
    for (auto _ : state) {
        state.PauseTiming();
        if (!round.play(measured)) break;
        state.ResumeTiming();
    }
    state.SetLabel(kFrameNames[measured]);
}
// Every iteration plays a whole spin (some 330 frames) outside the timer, so the count is
// fixed rather than grown until the timed part fills a second.
BENCHMARK(BM_LuckyWheelFrame)
    ->Arg(kOpen)->Arg(kSpin)->Arg(kTurning)->Arg(kStop)->Arg(kCollect)->Arg(kGain)
    ->Iterations(100)->Unit(benchmark::kMicrosecond);

}  // namespace
