/*
 * Multiplies fractions by a size, taken from the screen or a node; a null node counts as zero size
 * and gives (0, 0).
 */
#include "gui/Common.h"

#include "engine/core/Director.h"
#include "engine/core/Node.h"

using namespace engine;

Vec2 perVec2(float x, float y, const Size& size) { return Vec2(size.width * x, size.height * y); }

Vec2 perVec2(float x, float y) { return perVec2(x, y, Director::getInstance()->getVisibleSize()); }

Vec2 perVec2(float x, float y, const Node* node) { return perVec2(x, y, node ? node->getContentSize() : Size::ZERO); }
