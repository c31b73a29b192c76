// The garage with its catalog: helpers that give ownership before the build, find item
// buttons in the four lists, read an item's price tag and lock badge, and send an item
// button's end of touch to the menu handler.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "GarageFixture.h"
#include "engine/gfx/LabelAtlas.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"

class CatalogFixture : public GarageFixture {
protected:
    /// Stores ownership lists in which exactly `owned` (and the first visit's free items)
    /// are owned; the next garage build reads them.
    static void own(std::initializer_list<int> owned) { own(std::vector<int>(owned)); }
    static void own(const std::vector<int>& owned) {
        std::vector<int> entries(200, -1);
        for (int i : {5, 10, 16, 23, 30}) entries[size_t(i)] = 0;
        for (int i : owned) entries[size_t(i)] = 0;
        std::string first, second;
        for (int i = 0; i < 100; ++i) first += std::to_string(entries[size_t(i)]) + ",";
        for (int i = 100; i < 200; ++i) second += std::to_string(entries[size_t(i)]) + ",";
        data()->setFirstTheGame(false);
        data()->setFirstTheGameOne(false);
        store()->setStringForKey("DecorationPrice", first);
        store()->setStringForKey("DecorationPrice5", second);
    }
    /// The item buttons of tab `tab`'s list, top first.
    static std::vector<engine::ui::Button*> items(GameScene* g, int tab) {
        std::vector<engine::ui::Button*> out;
        engine::ui::ScrollView* list = g->getCatalogList(tab);
        if (!list) return out;
        for (engine::Node* child : list->getInnerContainer()->getChildren())
            if (auto* b = dynamic_cast<engine::ui::Button*>(child)) out.push_back(b);
        return out;
    }
    static engine::ui::Button* item(GameScene* g, int tab, const std::string& name) {
        engine::ui::ScrollView* list = g->getCatalogList(tab);
        return list ? dynamic_cast<engine::ui::Button*>(list->getInnerContainer()->getChildByName(name)) : nullptr;
    }
    /// The child sprite of `item` showing `frame`, or null.
    static engine::Sprite* childShowing(engine::Node* item, const std::string& frame) {
        for (engine::Node* child : item->getChildren())
            if (auto* s = dynamic_cast<engine::Sprite*>(child); s && s->getResourceName() == frame) return s;
        return nullptr;
    }
    /// The digits on a price tag or badge ("" when there is none).
    static std::string digitsOn(engine::Node* holder) {
        if (!holder) return "";
        for (engine::Node* child : holder->getChildren())
            if (auto* l = dynamic_cast<engine::LabelAtlas*>(child)) return l->getString();
        return "";
    }
    static std::string priceOf(engine::Node* item) { return digitsOn(childShowing(item, "suo_2.png")); }
    static std::string badgeOf(engine::Node* item) { return digitsOn(childShowing(item, "suo_5.png")); }
    /// The marker's item for tab `tab` (null without a marker).
    static engine::Node* markedItem(GameScene* g, int tab) {
        engine::Sprite* marker = g->getSelectionMarker(tab);
        return marker ? marker->getParent() : nullptr;
    }
    /// The end of a touch on the item named `name` of tab `tab`, as its button reports it.
    static void press(GameScene* g, int tab, const std::string& name,
                      engine::ui::Widget::TouchEventType type = engine::ui::Widget::TouchEventType::ENDED) {
        engine::ui::Button* b = item(g, tab, name);
        ASSERT_NE(b, nullptr) << name;
        g->menu_callBack(b, type);
    }
    /// The first node below `root` (depth first) showing `frame`, or null.
    static engine::Sprite* findIn(engine::Node* root, const std::string& frame) {
        if (!root) return nullptr;
        for (engine::Node* child : root->getChildren()) {
            if (auto* s = dynamic_cast<engine::Sprite*>(child); s && s->getResourceName() == frame) return s;
            if (engine::Sprite* deeper = findIn(child, frame)) return deeper;
        }
        return nullptr;
    }
    /// Effects played so far whose path ends in `file`.
    size_t played(const std::string& file) const {
        size_t n = 0;
        for (const auto& call : audio->callsOf("playEffect"))
            if (call.path.size() >= file.size() && call.path.compare(call.path.size() - file.size(), file.size(), file) == 0) ++n;
        return n;
    }
    static engine::Vec2 at(float x, float y) { return engine::Vec2(1280.f * x, 720.f * y); }
};
