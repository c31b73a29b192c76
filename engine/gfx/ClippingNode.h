// ClippingNode: draws its children only where its stencil node drew (or, inverted, only
// where it did not). The stencil is any node (a sprite, a draw node, a tree); it is drawn
// into the clip mask with this node's transform and never shows itself. With an alpha
// threshold below 1, stencil pixels whose alpha is at or below the threshold leave no mark,
// so a sprite's transparent parts do not let the children through. Clipping nodes nest.
// Without a stencil the children are drawn unclipped.
#pragma once

#include "engine/core/Node.h"

namespace engine {

class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);
    bool init() override;
    bool init(Node* stencil);

    /// Retains the stencil; it follows this node on and off the stage and runs its actions.
    void setStencil(Node* stencil);
    Node* getStencil() const { return m_stencil.get(); }
    /// 1 (the default): every drawn stencil pixel marks; t < 1: only pixels with alpha > t mark.
    void setAlphaThreshold(float threshold) { m_alphaThreshold = clampValue(threshold, 0.f, 1.f); }
    float getAlphaThreshold() const { return m_alphaThreshold; }
    void setInverted(bool inverted) { m_inverted = inverted; }
    bool isInverted() const { return m_inverted; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void cleanup() override;
    void pause() override;
    void resume() override;

    void visit(RenderQueue& queue, const AffineTransform& parentTransform, bool parentDirty) override;
    const char* getClassName() const override { return "ClippingNode"; }

    ClippingNode() = default;

private:
    RefPtr<Node> m_stencil;
    float m_alphaThreshold = 1.f;
    bool m_inverted = false;
};

}  // namespace engine
