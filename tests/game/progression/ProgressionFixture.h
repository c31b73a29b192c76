// The showroom and the wheel in the headless driver: the baked resources with the home
// page's sheets in the frame cache, a fresh store, a wall clock the test sets, the engine's
// random generator seeded, the recording audio backend, and the recording Java shell, whose
// isRewardedAdLoaded answers what the test says (no video by default).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShellFixture.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/Math.h"

namespace engine {
class GLView;
class Node;
}  // namespace engine

class ProgressionTest : public shelltest::ShellTest {
protected:
    void SetUp() override;
    void TearDown() override;
    /// True to draw on a 1280 by 720 headless GL surface (screenshots).
    virtual bool wantsSurface() const { return false; }
    /// The language folder on the search path.
    virtual std::string languageFolder() const { return "english"; }
    /// Draws a frame and saves it as `name` in the build folder; its path.
    std::string screenshot(const std::string& name);

    /// The wall clock every allowance reads, in seconds since 1970.
    static void setNow(int64_t seconds);
    static int64_t now();
    static void setVideoLoaded(bool loaded);

    /// Runs `scene` in place of the running one and steps one frame.
    void run(engine::Scene* scene);
    /// Opens the showroom at level 1 on `car`, with the record's unlock and purchase
    /// counters for car 1, browsing (the left-right mode) or not, and the car's slide-in
    /// flag as given.
    void openShowroom(int car, int unlock, int buy, bool browsing, bool carMoveTo);
    /// The first node named `name`, front-most first.
    engine::Node* find(const std::string& name) const;
    /// Taps the centre of a node through the dispatcher; fails the test when it is null.
    void tap(engine::Node* node);
    void tap(const std::string& name) { tap(find(name)); }
    /// Whether the shell saw `call` ("RewardedAdsLibrary.requestAds()").
    static bool shellCalled(const std::string& call);
    /// Effects played so far, relative to the resource root ("audio/buy.wav").
    std::vector<std::string> effectsPlayed() const;

    engine::RecordingAudioBackend* audio = nullptr;
    engine::GLView* view = nullptr;
    std::string resources;
};
