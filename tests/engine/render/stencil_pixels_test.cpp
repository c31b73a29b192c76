// The backend's stencil markers, driven by a minimal clipping node written here: the
// children show inside the stencil's marks and nowhere else, stencil pixels at or under
// the alpha threshold leave no mark, inversion and nesting work.
#include "support/RenderFixture.h"

#include "engine/base/Log.h"
#include "engine/gfx/Sprite.h"

namespace engine::test {
namespace {

/// Draws `stencil` into the clip mask, then its children through it.
class MaskNode : public Node {
public:
    static MaskNode* create(Node* stencil, float threshold = 1.f, bool inverted = false) {
        auto* n = new MaskNode();
        n->init();
        n->m_stencil = stencil;
        n->m_threshold = threshold;
        n->m_inverted = inverted;
        n->autorelease();
        return n;
    }
    void visit(RenderQueue& q, const AffineTransform& parent, bool dirty) override {
        AffineTransform world = parent.concat(getNodeToParentTransform());
        q.addMarker(DrawCommand::Type::StencilBegin, m_threshold, m_inverted, m_globalZOrder);
        m_stencil->visit(q, world, dirty);
        q.addMarker(DrawCommand::Type::StencilApply, m_threshold, m_inverted, m_globalZOrder);
        for (Node* c : getChildren()) c->visit(q, world, dirty);
        q.addMarker(DrawCommand::Type::StencilEnd, m_threshold, m_inverted, m_globalZOrder);
    }

private:
    RefPtr<Node> m_stencil;
    float m_threshold = 1.f;
    bool m_inverted = false;
};

Sprite* square(float x, float y, float size, Rgba c) {
    auto* s = Sprite::createWithTexture(solidTexture(int(size), int(size), c));
    s->setPosition(x, y);
    return s;
}

class StencilPixels : public RenderTest {};

TEST_F(StencilPixels, ChildrenShowOnlyInsideTheMarks) {
    // Stencil 100 x 100 around (300, 300); content 300 x 300 white around the same point.
    auto* mask = MaskNode::create(square(300, 300, 100, {255, 0, 0, 255}));
    mask->addChild(square(300, 300, 300, {255, 255, 255, 255}));
    scene->addChild(mask);
    auto* after = square(600, 300, 40, {0, 255, 0, 255});  // drawn after the region, unclipped
    scene->addChild(after);
    frame();
    EXPECT_PIXEL(at(300, 300), {255, 255, 255, 255});
    EXPECT_PIXEL(at(345, 345), {255, 255, 255, 255});
    EXPECT_PIXEL(at(360, 300), {0, 0, 0, 255});  // content there, but outside the mask
    EXPECT_PIXEL(at(300, 420), {0, 0, 0, 255});
    EXPECT_PIXEL(at(600, 300), {0, 255, 0, 255});
}

TEST_F(StencilPixels, PixelsAtOrUnderTheAlphaThresholdDoNotMark) {
    // Stencil picture: left half alpha 50 (0.2), right half opaque.
    auto makeStencil = [] {
        auto* s = Sprite::createWithTexture(makeTexture(100, 100, [](int x, int) -> Rgba {
            return x < 50 ? Rgba{255, 255, 255, 50} : Rgba{255, 255, 255, 255};
        }));
        s->setPosition(0, 0);
        return s;
    };
    struct Case {
        float threshold;
        bool leftShown;
    };
    const Case cases[] = {{0.5f, false}, {0.1f, true}, {1.f, true}};
    int i = 0;
    for (const Case& c : cases) {
        auto* mask = MaskNode::create(makeStencil(), c.threshold);
        mask->setPosition(200 + 250 * i++, 300);
        mask->addChild(square(0, 0, 200, {255, 255, 0, 255}));
        scene->addChild(mask);
    }
    frame();
    i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.threshold);
        const float x = 200 + 250 * i++;
        EXPECT_PIXEL(at(x + 25, 300), {255, 255, 0, 255});
        if (c.leftShown)
            EXPECT_PIXEL(at(x - 25, 300), {255, 255, 0, 255});
        else
            EXPECT_PIXEL(at(x - 25, 300), {0, 0, 0, 255});
        EXPECT_PIXEL(at(x - 75, 300), {0, 0, 0, 255});
    }
}

TEST_F(StencilPixels, InvertedRegionShowsOutsideTheMarks) {
    auto* mask = MaskNode::create(square(300, 300, 100, {255, 0, 0, 255}), 1.f, true);
    mask->addChild(square(300, 300, 300, {255, 255, 255, 255}));
    scene->addChild(mask);
    frame();
    EXPECT_PIXEL(at(300, 300), {0, 0, 0, 255});
    EXPECT_PIXEL(at(400, 300), {255, 255, 255, 255});
}

TEST_F(StencilPixels, NestedRegionsIntersectAndTheOuterOneResumesAfterTheInner) {
    // Outer mask: x 200..400; inner mask: x 300..500 (both 200 high around y 300).
    auto* outer = MaskNode::create(square(300, 300, 200, {255, 0, 0, 255}));
    auto* inner = MaskNode::create(square(400, 300, 200, {255, 0, 0, 255}));
    inner->addChild(square(350, 300, 400, {0, 0, 255, 255}));
    outer->addChild(inner);
    outer->addChild(square(250, 250, 400, {0, 255, 0, 128}));  // after the inner region: outer mask only
    scene->addChild(outer);
    frame();
    EXPECT_PIXEL(at(350, 350), {0, 127, 128, 255});  // blue inside both, green half over it
    EXPECT_PIXEL(at(250, 350), {0, 128, 0, 255});    // outer only: green over black
    EXPECT_PIXEL(at(450, 350), {0, 0, 0, 255});      // inner only: nothing
    EXPECT_PIXEL(at(150, 300), {0, 0, 0, 255});
}

TEST_F(StencilPixels, RegionsNestedPastEightLevelsAreIgnoredWithAWarning) {
    // Ten nested regions, each mask 20 points narrower on the right; the ninth and tenth
    // would need stencil bits the buffer does not have, so only the first eight clip.
    logging::clear();
    Node* parent = scene;
    for (int level = 0; level < 10; ++level) {
        const float right = 600.f - 20.f * level;  // each mask spans x 300..right, y 250..350
        auto* stencil = Sprite::createWithTexture(solidTexture(int(right - 300), 100, {255, 0, 0, 255}));
        stencil->setPosition((300 + right) / 2, 300);
        auto* mask = MaskNode::create(stencil);
        parent->addChild(mask);
        parent = mask;
    }
    parent->addChild(square(450, 300, 300, {255, 255, 255, 255}));
    frame();
    // Eighth mask ends at x 460; the ninth would end at 440.
    EXPECT_PIXEL(at(450, 300), {255, 255, 255, 255});
    EXPECT_PIXEL(at(470, 300), {0, 0, 0, 255});
    EXPECT_PIXEL(at(360, 300), {255, 255, 255, 255});
    EXPECT_EQ(logging::matching("nested clipping regions").size(), 1u);
    // The ignored regions' stencil shapes never show as colour.
    parent->removeAllChildren();
    frame();
    EXPECT_PIXEL(at(350, 300), {0, 0, 0, 255});
}

TEST_F(StencilPixels, ARegionSortsAsOnePieceByItsGlobalZ) {
    auto* mask = MaskNode::create(square(300, 300, 100, {255, 0, 0, 255}));
    mask->setGlobalZOrder(5.f);
    mask->addChild(square(300, 300, 100, {255, 255, 255, 255}));
    scene->addChild(mask);
    scene->addChild(square(300, 300, 100, {0, 0, 255, 255}));  // later in visit order, lower z
    frame();
    EXPECT_PIXEL(at(300, 300), {255, 255, 255, 255});
}

}  // namespace
}  // namespace engine::test
