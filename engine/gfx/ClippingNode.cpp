/*
 * Brackets the node's normal visit with stencil markers, so that the stencil goes into the mask
 * first and the children are then drawn through it. The stencil is held apart from the children,
 * so life-cycle calls are forwarded to it by hand: after the node itself on entering, pausing and
 * resuming, before it on leaving and clean-up.
 */
#include "engine/gfx/ClippingNode.h"

#include "engine/core/RenderQueue.h"

namespace engine {

ClippingNode* ClippingNode::create() { return createAutoreleased<ClippingNode>(); }

ClippingNode* ClippingNode::create(Node* stencil) { return createAutoreleased<ClippingNode>(stencil); }

bool ClippingNode::init() { return Node::init(); }

bool ClippingNode::init(Node* stencil) {
    if (!Node::init()) return false;
    setStencil(stencil);
    return true;
}

void ClippingNode::setStencil(Node* stencil) {
    if (m_stencil.get() == stencil) return;
    // The old stencil leaves before the assignment, which may drop its last reference. If this
    // node is not running yet, onEnter brings the new one in later.
    if (m_stencil && m_running) m_stencil->onExit();
    m_stencil = stencil;
    if (m_stencil && m_running) m_stencil->onEnter();
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (m_stencil) m_stencil->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (m_stencil) m_stencil->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart() {
    if (m_stencil) m_stencil->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    if (m_stencil) m_stencil->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    if (m_stencil) m_stencil->cleanup();
    Node::cleanup();
}

void ClippingNode::pause() {
    Node::pause();
    if (m_stencil) m_stencil->pause();
}

void ClippingNode::resume() {
    Node::resume();
    if (m_stencil) m_stencil->resume();
}

void ClippingNode::visit(RenderQueue& queue, const AffineTransform& parentTransform, bool parentDirty) {
    if (!m_visible) return;
    if (!m_stencil) {
        Node::visit(queue, parentTransform, parentDirty);
        return;
    }
    AffineTransform world = parentTransform.concat(getNodeToParentTransform());
    queue.addMarker(DrawCommand::Type::StencilBegin, m_alphaThreshold, m_inverted, m_globalZOrder);
    m_stencil->visit(queue, world, true);
    queue.addMarker(DrawCommand::Type::StencilApply, m_alphaThreshold, m_inverted, m_globalZOrder);
    Node::visit(queue, parentTransform, parentDirty);
    // Each path that adds StencilBegin also reaches this marker, so regions stay paired when
    // clipping nodes nest.
    queue.addMarker(DrawCommand::Type::StencilEnd, m_alphaThreshold, m_inverted, m_globalZOrder);
}

}  // namespace engine
