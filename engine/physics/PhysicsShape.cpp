/*
 * Turns a shape description (points or radius, offset, material) into Chipmunk shapes and into the
 * mass and moment its body sums up. The constructors store unscaled geometry and evaluate it once
 * at scale 1. updateGeometry() derives area, mass and moment for a scale and decides whether the
 * shape is usable; build() runs it again and creates Chipmunk shapes only if it is. The setters
 * push changes into the built shapes or ask the owning body to sum its mass again.
 */
#include "engine/physics/PhysicsShape.h"

#include <chipmunk/chipmunk.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/physics/PhysicsBody.h"

namespace engine {

namespace {

// Coordinates past this many design points are treated as broken input.
constexpr double kMaxCoordinate = 1e6;

bool sane(double v) { return std::isfinite(v) && std::fabs(v) <= kMaxCoordinate; }

struct P {
    double x, y;
};

// Twice the signed area of the triangle o, a, b: positive for a left turn at a, zero when the
// points are collinear. (0,0), (1,0), (1,1) gives 1.
double cross(const P& o, const P& a, const P& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Monotone-chain convex hull, counter-clockwise, collinear points dropped. Iterative, so a
// huge or adversarial point list costs O(n log n) time and no stack.
std::vector<P> convexHull(std::vector<P> pts) {
    // NaN would break the strict ordering std::sort relies on, so callers pass points through
    // sane() first.
    std::sort(pts.begin(), pts.end(), [](const P& a, const P& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    pts.erase(std::unique(pts.begin(), pts.end(), [](const P& a, const P& b) { return a.x == b.x && a.y == b.y; }),
              pts.end());
    if (pts.size() < 3) return pts;
    std::vector<P> hull(2 * pts.size());
    size_t k = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
        hull[k++] = pts[i];
    }
    // The upper chain runs back from the second-to-last point, the last one being in the hull
    // already; t stops it from popping points of the lower chain.
    for (size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], pts[i - 1]) <= 0) --k;
        hull[k++] = pts[i - 1];
    }
    // The upper chain ends by adding pts[0] a second time, so the last entry is dropped. Collinear
    // input such as (0,0), (1,0), (2,0) leaves just its 2 end points, which updateGeometry()
    // rejects.
    hull.resize(k - 1);
    return hull;
}

// Shoelace formula; positive for the counter-clockwise order convexHull() returns.
double polygonArea(const std::vector<P>& v) {
    double a = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const P& p = v[i];
        const P& q = v[(i + 1) % v.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

// A scale with one negative factor mirrors the points and reverses their winding, which is why
// users of polygon points take the hull again afterwards.
std::vector<P> scaled(const std::vector<Vec2>& pts, const Vec2& s) {
    std::vector<P> out;
    out.reserve(pts.size());
    for (const Vec2& p : pts) out.push_back({double(p.x) * s.x, double(p.y) * s.y});
    return out;
}

// A circle or border has a single radius, so uneven scaling uses the mean of both magnitudes: (2,
// -4) gives 3.
double radiusScale(const Vec2& s) { return (std::fabs(double(s.x)) + std::fabs(double(s.y))) / 2; }

// Clamps before the cast because converting a double outside float's range is undefined behaviour.
float toFloat(double v) {
    if (!std::isfinite(v)) return 0.f;
    return static_cast<float>(std::clamp(v, -3.0e38, 3.0e38));
}

}  // namespace

PhysicsShape::PhysicsShape(Type type, const PhysicsMaterial& material, const Vec2& offset)
    : m_type(type), m_material(material), m_offset(offset) {
    static uint64_t nextSerial = 0;
    m_serial = ++nextSerial;
}

PhysicsShape::~PhysicsShape() { unbuild(); }

void PhysicsShape::updateGeometry(const Vec2& scale) {
    m_scale = scale;
    // Results are cleared first, so each early return below leaves the shape inert, with no
    // computed mass.
    m_usable = false;
    m_area = 0.f;
    m_computedMass = 0.f;
    m_computedMoment = 0.f;
    if (m_broken) return;
    if (!std::isfinite(scale.x) || !std::isfinite(scale.y) || !std::isfinite(m_radius) || m_radius < 0.f) return;
    // An invalid density counts as 0: the shape still collides but computes no mass.
    double density = std::isfinite(m_material.density) && m_material.density > 0.f ? m_material.density : 0.0;
    switch (m_type) {
        case Type::CIRCLE: {
            double r = double(m_radius) * radiusScale(scale);
            double ox = double(m_offset.x) * scale.x, oy = double(m_offset.y) * scale.y;
            if (!(r > 0) || !sane(r) || !sane(ox) || !sane(oy)) return;
            double area = M_PI * r * r;
            double mass = density * area;
            m_area = toFloat(area);
            m_computedMass = toFloat(mass);
            // The offset makes this the moment about the body's origin, adding mass times squared
            // distance. Radius 2 at density 1 without offset has mass 12.57 and moment 25.13.
            m_computedMoment = toFloat(cpMomentForCircle(mass, 0, r, cpv(ox, oy)));
            m_usable = true;
            return;
        }
        // Edges have no interior, so area, computed mass and computed moment stay 0 even though
        // the shape is usable.
        case Type::EDGE_BOX: {
            std::vector<P> pts = scaled(m_points, scale);
            for (const P& p : pts)
                if (!sane(p.x) || !sane(p.y)) return;
            if (!sane(double(m_radius) * radiusScale(scale))) return;
            m_usable = true;
            return;
        }
        case Type::BOX:
        case Type::POLYGON: {
            std::vector<P> pts = scaled(m_points, scale);
            for (const P& p : pts)
                if (!sane(p.x) || !sane(p.y)) return;
            std::vector<P> hull = convexHull(pts);
            if (hull.size() < 3) return;
            double area = polygonArea(hull);
            // Nearly flat hulls are refused, since the polygon moment formula divides by the area;
            // the negated test refuses NaN too.
            if (!(area > 1e-9)) return;
            double mass = density * area;
            std::vector<cpVect> verts;
            for (const P& p : hull) verts.push_back(cpv(p.x, p.y));
            m_area = toFloat(area);
            m_computedMass = toFloat(mass);
            // The offset argument is zero because the points already contain it. The rounding
            // radius is left out of area, mass and moment.
            m_computedMoment = toFloat(cpMomentForPoly(mass, int(verts.size()), verts.data(), cpvzero, 0));
            m_usable = true;
            return;
        }
    }
}

// Replaces whatever was built before and appends the new Chipmunk shapes to out without adding
// them to a space. m_built keeps ownership, so the pointers in out are valid only until the next
// build() or unbuild().
void PhysicsShape::build(cpBody* body, const Vec2& scale, std::vector<cpShape*>& out) {
    unbuild();
    updateGeometry(scale);
    if (!m_usable) return;
    double rs = radiusScale(scale);
    switch (m_type) {
        case Type::CIRCLE:
            m_built.push_back(
                cpCircleShapeNew(body, double(m_radius) * rs, cpv(double(m_offset.x) * scale.x, double(m_offset.y) * scale.y)));
            break;
        case Type::EDGE_BOX: {
            std::vector<P> pts = scaled(m_points, scale);
            // The modulo joins the last corner to the first and closes the frame. Each wall
            // reaches the scaled border to both sides of its line.
            for (size_t i = 0; i < pts.size(); ++i) {
                const P& a = pts[i];
                const P& b = pts[(i + 1) % pts.size()];
                m_built.push_back(cpSegmentShapeNew(body, cpv(a.x, a.y), cpv(b.x, b.y), double(m_radius) * rs));
            }
            break;
        }
        case Type::BOX:
        case Type::POLYGON: {
            std::vector<P> hull = convexHull(scaled(m_points, scale));
            std::vector<cpVect> verts;
            for (const P& p : hull) verts.push_back(cpv(p.x, p.y));
            // The raw constructor takes the vertices as given, so they must already be convex and
            // counter-clockwise.
            m_built.push_back(cpPolyShapeNewRaw(body, int(verts.size()), verts.data(), double(m_radius) * rs));
            break;
        }
    }
    // The user data leads from a Chipmunk shape back to its owner.
    for (cpShape* s : m_built) cpShapeSetUserData(s, this);
    applyMaterialToBuilt();
    out.insert(out.end(), m_built.begin(), m_built.end());
}

void PhysicsShape::unbuild() {
    for (cpShape* s : m_built) {
        // A shape must leave its space before it is freed, or the space keeps a dangling pointer.
        // Chipmunk forbids the removal while the space is stepping.
        if (cpSpace* space = cpShapeGetSpace(s)) cpSpaceRemoveShape(space, s);
        cpShapeFree(s);
    }
    m_built.clear();
}

void PhysicsShape::applyMaterialToBuilt() {
    float e = std::isfinite(m_material.restitution) ? std::max(0.f, m_material.restitution) : 0.f;
    float f = std::isfinite(m_material.friction) ? std::max(0.f, m_material.friction) : 0.f;
    for (cpShape* s : m_built) {
        cpShapeSetElasticity(s, e);
        cpShapeSetFriction(s, f);
    }
}

void PhysicsShape::setMaterial(const PhysicsMaterial& material) {
    m_material = material;
    // Density affects mass, so the figures are recomputed at the last scale used; the Chipmunk
    // shapes stay and just take the new surface values.
    updateGeometry(m_scale);
    applyMaterialToBuilt();
    if (m_body) m_body->updateMass();
}

void PhysicsShape::setDensity(float density) {
    PhysicsMaterial m = m_material;
    m.density = density;
    setMaterial(m);
}

void PhysicsShape::setRestitution(float restitution) {
    m_material.restitution = restitution;
    applyMaterialToBuilt();
}

void PhysicsShape::setFriction(float friction) {
    m_material.friction = friction;
    applyMaterialToBuilt();
}

float PhysicsShape::getMass() const { return m_massSet ? m_mass : m_computedMass; }

// From here on the given mass wins over the computed one, even when it is 0 and after later
// density or scale changes. Invalid or negative input becomes 0. The moment is not adjusted to
// match.
void PhysicsShape::setMass(float mass) {
    m_massSet = true;
    m_mass = std::isfinite(mass) && mass > 0.f ? mass : 0.f;
    if (m_body) m_body->updateMass();
}

float PhysicsShape::getMoment() const { return m_momentSet ? m_moment : m_computedMoment; }

void PhysicsShape::setMoment(float moment) {
    m_momentSet = true;
    m_moment = std::isfinite(moment) && moment > 0.f ? moment : 0.f;
    if (m_body) m_body->updateMass();
}

// --- the four kinds

PhysicsShapeBox::PhysicsShapeBox(const Size& size, const PhysicsMaterial& material, const Vec2& offset, float radius)
    : PhysicsShape(Type::BOX, material, offset), m_size(size) {
    float w = size.width / 2, h = size.height / 2;
    if (w > 0.f && h > 0.f)  // an empty or negative size leaves no points: inert
        m_points = {offset + Vec2(-w, -h), offset + Vec2(w, -h), offset + Vec2(w, h), offset + Vec2(-w, h)};
    m_radius = radius;
    // Evaluating at scale 1 gives usable mass and moment figures before a body builds the shape.
    updateGeometry(Vec2(1.f, 1.f));
}

PhysicsShapeBox* PhysicsShapeBox::create(const Size& size, const PhysicsMaterial& material, const Vec2& offset,
                                         float radius) {
    auto* s = new PhysicsShapeBox(size, material, offset, radius);
    s->autorelease();
    return s;
}

PhysicsShapeEdgeBox::PhysicsShapeEdgeBox(const Size& size, const PhysicsMaterial& material, float border,
                                         const Vec2& offset)
    : PhysicsShape(Type::EDGE_BOX, material, offset), m_size(size), m_border(border) {
    float w = size.width / 2, h = size.height / 2;
    // Corners go around the rectangle in order because build() joins each one to the next.
    m_points = {offset + Vec2(-w, -h), offset + Vec2(w, -h), offset + Vec2(w, h), offset + Vec2(-w, h)};
    m_radius = border;
    updateGeometry(Vec2(1.f, 1.f));
}

PhysicsShapeEdgeBox* PhysicsShapeEdgeBox::create(const Size& size, const PhysicsMaterial& material, float border,
                                                 const Vec2& offset) {
    auto* s = new PhysicsShapeEdgeBox(size, material, border, offset);
    s->autorelease();
    return s;
}

PhysicsShapePolygon::PhysicsShapePolygon(const Vec2* points, int count, const PhysicsMaterial& material,
                                         const Vec2& offset, float radius)
    : PhysicsShape(Type::POLYGON, material, offset) {
    if (points && count > 0) {
        std::vector<P> raw;
        raw.reserve(size_t(count));
        // Adding the offset to the points here means later scaling moves the polygon's offset
        // along with its outline.
        for (int i = 0; i < count; ++i) raw.push_back({double(points[i].x) + offset.x, double(points[i].y) + offset.y});
        bool finite = std::all_of(raw.begin(), raw.end(), [](const P& p) { return sane(p.x) && sane(p.y); });
        // Keep only the hull: that is what collides, and it is all later rescaling needs.
        if (finite)
            for (const P& p : convexHull(raw)) m_points.push_back(Vec2(float(p.x), float(p.y)));
        else
            for (const P& p : raw) m_points.push_back(Vec2(toFloat(p.x), toFloat(p.y)));
        m_broken = !finite;  // stays inert whatever the scale
    }
    m_radius = radius;
    updateGeometry(Vec2(1.f, 1.f));
    // Besides broken coordinates, this catches a null or empty list, collinear points and a
    // negative radius.
    if (!isUsable()) ENGINE_LOG_WARN("physics", "polygon shape of %d points is unusable; it will not collide", count);
}

PhysicsShapePolygon* PhysicsShapePolygon::create(const Vec2* points, int count, const PhysicsMaterial& material,
                                                 const Vec2& offset, float radius) {
    auto* s = new PhysicsShapePolygon(points, count, material, offset, radius);
    s->autorelease();
    return s;
}

PhysicsShapeCircle::PhysicsShapeCircle(float radius, const PhysicsMaterial& material, const Vec2& offset)
    : PhysicsShape(Type::CIRCLE, material, offset) {
    // Stored unchecked: updateGeometry() makes a zero, negative or non-finite radius inert. With
    // no points to shift, the offset stays in m_offset and is scaled there.
    m_radius = radius;
    updateGeometry(Vec2(1.f, 1.f));
}

PhysicsShapeCircle* PhysicsShapeCircle::create(float radius, const PhysicsMaterial& material, const Vec2& offset) {
    auto* s = new PhysicsShapeCircle(radius, material, offset);
    s->autorelease();
    return s;
}

}  // namespace engine
