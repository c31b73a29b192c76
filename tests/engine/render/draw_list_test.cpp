// Ordering and batching of a frame's commands before they reach the GPU.
#include "support/RenderFixture.h"

#include "engine/gfx/Sprite.h"
#include "engine/render/DrawList.h"
#include "engine/render/GLRenderer.h"

namespace engine::test {
namespace {

/// A quad whose first vertex x identifies it in the output.
void quad(RenderQueue& q, Texture2D* tex, float id, float globalZ, ShaderKind shader = ShaderKind::Textured,
          BlendFunc blend = BlendFunc::normal()) {
    const Vec2 pos[4] = {{id, 0}, {id + 1, 0}, {id, 1}, {id + 1, 1}};
    const Vec2 uv[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    q.addQuad(tex, shader, blend, globalZ, pos, uv, Color4B::WHITE);
}

/// The ids of the quads in drawing order.
std::vector<int> order(const RenderQueue& q, const DrawList& list) {
    std::vector<int> ids;
    for (size_t i = 0; i < list.indices().size(); i += 6) ids.push_back(int(q.vertices()[list.indices()[i]].x));
    return ids;
}

Texture2D* const kA = reinterpret_cast<Texture2D*>(0x10);
Texture2D* const kB = reinterpret_cast<Texture2D*>(0x20);

TEST(DrawList, SortsStablyByGlobalZAndMergesEqualStateNeighbours) {
    RenderQueue q;
    quad(q, kA, 1, 0);
    quad(q, kB, 2, 1);
    quad(q, kA, 3, 0);  // same state as 1 and, once 2 moves back, next to it
    quad(q, kA, 4, -1);
    quad(q, kB, 5, 1);
    DrawList list;
    list.build(q);
    EXPECT_EQ(order(q, list), (std::vector<int>{4, 1, 3, 2, 5}));
    EXPECT_EQ(list.drawCallCount(), 2u);  // A (4, 1, 3), B (2, 5)
}

TEST(DrawList, StateChangesSplitBatches) {
    RenderQueue q;
    quad(q, kA, 1, 0);
    quad(q, kA, 2, 0, ShaderKind::Greyscale);
    quad(q, kA, 3, 0, ShaderKind::Greyscale, BlendFunc::additive());
    quad(q, nullptr, 4, 0, ShaderKind::Solid);
    quad(q, kA, 5, 0);
    DrawList list;
    list.build(q);
    EXPECT_EQ(list.drawCallCount(), 5u);
}

TEST(DrawList, AClippingRegionMovesAsOnePieceAndStrayMarkersAreDropped) {
    RenderQueue q;
    q.addMarker(DrawCommand::Type::StencilEnd);  // stray
    quad(q, kA, 1, 0);
    q.addMarker(DrawCommand::Type::StencilBegin, 0.5f, false, 2.f);
    quad(q, kB, 2, 0);
    q.addMarker(DrawCommand::Type::StencilApply, 0.5f, false, 2.f);
    quad(q, kA, 3, 9);  // z inside a region does not pull it out
    q.addMarker(DrawCommand::Type::StencilEnd, 0.5f, false, 2.f);
    quad(q, kA, 4, 1);
    q.addMarker(DrawCommand::Type::StencilBegin, 1.f, false, 3.f);  // left open: closed at the end
    quad(q, kA, 5, 3);
    DrawList list;
    list.build(q);
    EXPECT_EQ(order(q, list), (std::vector<int>{1, 4, 2, 3, 5}));
    std::vector<DrawCommand::Type> types;
    for (const DrawBatch& b : list.batches()) types.push_back(b.type);
    using T = DrawCommand::Type;
    EXPECT_EQ(types, (std::vector<T>{T::Triangles, T::StencilBegin, T::Triangles, T::StencilApply, T::Triangles,
                                     T::StencilEnd, T::StencilBegin, T::Triangles, T::StencilEnd}));
    EXPECT_FLOAT_EQ(list.batches()[1].alphaThreshold, 0.5f);
}

class Batching : public RenderTest {};

TEST_F(Batching, SpritesOfOneSheetDrawInOneCall) {
    RefPtr<Texture2D> sheet = solidTexture(64, 64, {255, 255, 255, 255});
    for (int i = 0; i < 100; ++i) {
        auto* s = Sprite::createWithTexture(sheet.get(), Rect(float(i % 4) * 16, 0, 16, 16));
        s->setPosition(float(20 + (i % 20) * 30), float(100 + (i / 20) * 30));
        scene->addChild(s);
    }
    frame();
    EXPECT_EQ(view->getRenderer()->getLastDrawCalls(), 1u);
    // A sprite of another texture between them splits the run in three.
    std::vector<Node*> sheetSprites = scene->getChildren();
    auto* other = Sprite::createWithTexture(solidTexture(8, 8, {255, 0, 0, 255}));
    scene->addChild(other);
    for (size_t i = 50; i < sheetSprites.size(); ++i) sheetSprites[i]->setLocalZOrder(1);
    frame();
    EXPECT_EQ(view->getRenderer()->getLastDrawCalls(), 3u);
}

}  // namespace
}  // namespace engine::test
