// The home page: the title picture over the background, the game's sprite sheets loaded,
// the background music started, and a progress bar that fills in 30 steps of 0.02 s
// with twinkling stars; at 100 % it opens the garage at its second station.
#pragma once

#include <string>

#include "engine/core/Scene.h"

namespace engine {
class ProgressTimer;
class Label;
class Sprite;
}  // namespace engine

class HomePage : public engine::Layer {
public:
    /// The title picture, also loaded ahead by the loading page.
    static std::string m_installImage;

    static engine::Scene* createScene();
    static HomePage* create();
    bool init() override;

    /// Spawns one twinkling star on the bar at (x × 4.5, y) in the bar's coordinates.
    void addSpXing(float x, float y);
    /// Removes `node` from its parent with clean-up (the end of a star's action).
    void myDefine(engine::Node* node);

    engine::ProgressTimer* getProgressBar() const { return m_progress.get(); }

    /// The sprite sheets the home page loads, description and texture, in loading order.
    static const char* const kSheets[7][2];

    /// True once every sheet's frames are in the sprite-frame cache.
    bool sheetsLoaded() const { return m_sheetsPending == 0; }

private:
    void progressStep(float dt);
    void loadSheets();
    void openGarage();

    int m_sheetsPending = 0;
    bool m_barFull = false;

    engine::WeakHandle<engine::ProgressTimer> m_progress;
    engine::WeakHandle<engine::Label> m_label;
    engine::WeakHandle<engine::Sprite> m_barPicture;
};
