// The catalog's item buttons all report to menu_callBack: at the end of a touch, the item
// named by the button is put on the car when it is free or owned, and offered for sale
// otherwise. Nothing happens while the input gate is closed or when the item is already
// on the car.
#include "engine/core/Node.h"
#include "garage/CatalogItems.h"
#include "garage/GameScene.h"
#include "record/GameData.h"

using namespace engine;

void GameScene::menu_callBack(Ref* sender, ui::Widget::TouchEventType type) {
    // 1
    if (type != ui::Widget::TouchEventType::ENDED) return;
    auto* button = dynamic_cast<Node*>(sender);
    if (!button) return;
    // 2
    const catalog::Item* item = catalog::findByName(button->getName());
    if (!item) return;
    // 3
    if (!GameData::getInstance()->getButtonTouch()) return;
    // 4
    if (partValue(item->part) == item->value) return;
    // 5
    if (item->sold && getDecorationPrice(item->code) == kNotOwned) {
        buyProspects(item->code, item->price, item->level);
        return;
    }
    // 6
    setPartValue(item->part, item->value);
    refitPart(item->part);
    markPart(item->part, button);
}
