// The level and coin panel along the top of the garage: the station tabs with their service
// gauges, the coins, the level and the experience bar (which applies the level rule).
//
// Not built yet: starSprite() makes no panel until it is written here, so the garage shows
// none; updatestarSpriteNode() already replaces whatever panel there is.
#include "engine/core/InstantActions.h"
#include "engine/gfx/Sprite.h"
#include "garage/GameScene.h"

using namespace engine;

Node* GameScene::starSprite() { return nullptr; }

void GameScene::updatestarSpriteNode(bool hideSmoke) {
    if (Node* old = m_levelPanel.get()) old->runAction(RemoveSelf::create());
    m_levelPanel = nullptr;
    if (hideSmoke) {
        if (Sprite* smoke = m_carYanWu.get()) smoke->setOpacity(0);
    }
    if (Node* panel = starSprite()) {
        addChild(panel);
        m_levelPanel = panel;
    }
    // A level gained but not yet shown opens the level-up dialog here, once the panel
    // applies the level rule.
}
