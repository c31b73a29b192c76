// The game's share of the reset between tests (engine::test::resetEngineState runs it
// first): its process-wide singletons and test hooks go back to how a process starts. Built
// into every test program that links the game. Only what is safe to touch whether or not a
// test ever made it: nothing here opens the store or makes a director.
#include "garage/Destinations.h"
#include "garage/GameScene.h"
#include "gui/wexUiGlobalData.h"
#include "platform/CAdsDelegate.h"
#include "platform/FullAdsHandler.h"
#include "record/GameData.h"
#include "support/EngineReset.h"

namespace {

void resetGame() {
    // Rewarded videos: no callback, no showing scene, so a video "loaded" or "shown" in one
    // test answers nothing in the next (the shell that said so goes with the VM's reset).
    CAdsDelegate* ads = CAdsDelegate::getInstance();
    ads->cleanRewardedCallbacks();
    ads->setIsCurrentSceneActive(false);
    ads->setIsCurrentDialogActive(false);
    FullAdsHandler* full = FullAdsHandler::getInstance();
    full->setFullCancelCallback(nullptr);
    full->setOnPopSceneCallback(nullptr);

    GameData::destroyInstance();
    GameData::setClock(nullptr);
    wexUiGlobalData::destroyInstance();
    destinations::setShowroomForTesting(nullptr);
    destinations::setLevelSelectionForTesting(nullptr);
    GameScene::setPurchaseStepHookForTesting(nullptr);
    GameScene::setServiceStepHookForTesting(nullptr);
}

[[maybe_unused]] const bool s_registered = (engine::test::addResetStep(&resetGame), true);

}  // namespace
