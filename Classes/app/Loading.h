// The loading page: a white screen with the splash picture while the two large pictures
// of the home page load on the texture loader; when both have arrived (loaded or not) it
// hands over to the home page.
#pragma once

#include "engine/core/Scene.h"

namespace engine {
class Texture2D;
}

class Loading : public engine::Layer {
public:
    static engine::Scene* createScene();
    static Loading* create();
    bool init() override;

    /// Completion of each asynchronous load; the texture is not looked at.
    void loadingCallBack(engine::Texture2D* texture);

    int getTotal() const { return total; }
    int getCount() const { return count; }

private:
    int total = 2;
    int count = 0;
};
