/*
 * Builds a screen-sized layer and ties its touch listener to it by scene-graph priority, so the
 * blocking follows the layer's place in the scene.
 */
#include "gui/TouchBlocker.h"

#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"

using namespace engine;

LayerColor* createTouchBlocker(const Color4B& color) {
    const Size screen = Director::getInstance()->getVisibleSize();
    LayerColor* layer = LayerColor::create(color, screen.width, screen.height);
    // Lets the centre anchor count: on an 800x480 screen the layer stands at (400, 240) and its
    // corner falls on (0, 0).
    layer->setIgnoreAnchorPointForPosition(false);
    layer->setAnchorPoint(Vec2(0.5f, 0.5f));
    layer->setPosition(Vec2(screen.width * 0.5f, screen.height * 0.5f));
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
    return layer;
}
