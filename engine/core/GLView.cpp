/*
 * Maps a fixed design area onto a frame of varying size. init and the two size setters run through
 * updateViewport, which derives the scales and the centred viewport that windowToDesign and the
 * visible-area getters work with. createWithRect first asks a single shared factory for a view,
 * and builds the base view when no factory is set or it returns null.
 */
#include "engine/core/GLView.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

GLView* GLView::create(const std::string& title) { return createWithRect(title, Rect(0, 0, 1280, 720)); }

namespace {
GLView::Factory& factory() {
    static GLView::Factory f;
    return f;
}
}  // namespace

void GLView::setFactory(Factory f) { factory() = std::move(f); }

GLView* GLView::createWithRect(const std::string& title, const Rect& rect) {
    if (factory()) {
        if (GLView* made = factory()(title, rect)) return made;
    }
    // This fallback view is autoreleased, so a caller that keeps it must retain it. A view from
    // the factory is returned exactly as the factory made it.
    auto* v = new GLView();
    v->init(title, rect.size);
    v->autorelease();
    return v;
}

bool GLView::init(const std::string& title, const Size& frameSize) {
    m_title = title;
    m_frameSize = frameSize;
    updateViewport();
    return true;
}

void GLView::setFrameSize(float w, float h) {
    m_frameSize = Size(w, h);
    updateViewport();
}

void GLView::setDesignResolutionSize(float w, float h, ResolutionPolicy policy) {
    if (w <= 0.f || h <= 0.f) return;
    m_designSize = Size(w, h);
    m_policy = policy;
    updateViewport();
}

void GLView::updateViewport() {
    if (m_designSize.isEmpty() || m_frameSize.isEmpty()) return;
    m_scaleX = m_frameSize.width / m_designSize.width;
    m_scaleY = m_frameSize.height / m_designSize.height;
    // With a 1280x720 design in a 1920x1200 frame the scales are 1.5 and 1.667. SHOW_ALL takes
    // 1.5, giving a 1920x1080 viewport at y = 60. NO_BORDER takes 1.667, so the viewport is about
    // 2133 wide and starts near x = -107.
    if (m_policy == ResolutionPolicy::SHOW_ALL) m_scaleX = m_scaleY = std::min(m_scaleX, m_scaleY);
    if (m_policy == ResolutionPolicy::NO_BORDER) m_scaleX = m_scaleY = std::max(m_scaleX, m_scaleY);
    float vw = m_designSize.width * m_scaleX;
    float vh = m_designSize.height * m_scaleY;
    m_viewport = Rect((m_frameSize.width - vw) * 0.5f, (m_frameSize.height - vh) * 0.5f, vw, vh);
}

Size GLView::getVisibleSize() const {
    if (m_policy == ResolutionPolicy::NO_BORDER)
        return Size(m_frameSize.width / m_scaleX, m_frameSize.height / m_scaleY);
    return m_designSize;
}

Vec2 GLView::getVisibleOrigin() const {
    if (m_policy == ResolutionPolicy::NO_BORDER) {
        Size v = getVisibleSize();
        // In that 1920x1200 frame 1152 of the 1280 design points are visible across, so the origin
        // is x = 64.
        return Vec2((m_designSize.width - v.width) * 0.5f, (m_designSize.height - v.height) * 0.5f);
    }
    return Vec2::ZERO;
}

Vec2 GLView::windowToDesign(const Vec2& px) const {
    float x = (px.x - m_viewport.origin.x) / m_scaleX;
    float yFromTop = (px.y - m_viewport.origin.y) / m_scaleY;
    return Vec2(x, m_designSize.height - yFromTop);
}

void GLView::render(const RenderQueue&) {}

bool GLView::readPixels(std::vector<unsigned char>&, int&, int&) { return false; }

}  // namespace engine
