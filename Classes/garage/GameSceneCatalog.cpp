// The decoration catalog on the wash bay: four category tabs (paint, tyres, patterns,
// ornaments) and their scrolling item lists, with prices, lock badges and selection
// markers, and the refits that redraw one part of the car.
//
// Not built yet: decorationFigure() is called in its place in the garage's build and adds
// nothing until the catalog is written here.
#include "garage/GameScene.h"

void GameScene::decorationFigure() {}
