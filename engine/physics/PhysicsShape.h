// Physics shapes: the collision geometry of a body — box, edge box, polygon, circle — with
// its material (density, restitution, friction), its filtering (group, category, collision
// and contact-test bitmasks) and a tag.
//
// Geometry is given in the space of the body's node (design points of the node's content,
// relative to the node's anchor point) and follows the node's world scale: a shape on a node
// drawn at scale 0.35 collides at 0.35 of its size. Mass is density × area at that scale,
// unless set explicitly.
//
// Unusable geometry never reaches the simulation: a polygon whose convex hull has fewer than
// three points or no area, a box or circle without size, any NaN or infinite number, or any
// coordinate beyond ±1e6 points makes the shape inert. An inert shape stays on its body (its
// tag, masks and material can be read and set), adds no mass and collides with nothing.
// Non-convex or self-intersecting polygons are replaced by their convex hull.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"

struct cpShape;
struct cpBody;

namespace engine {

class PhysicsBody;

struct PhysicsMaterial {
    float density = 1.f;
    float restitution = 0.f;
    float friction = 0.5f;

    constexpr PhysicsMaterial() = default;
    constexpr PhysicsMaterial(float density_, float restitution_, float friction_)
        : density(density_), restitution(restitution_), friction(friction_) {}
};

/// The material shapes get when none is given: density 1, restitution 0, friction 0.5.
inline constexpr PhysicsMaterial PHYSICSSHAPE_MATERIAL_DEFAULT{1.f, 0.f, 0.5f};

class PhysicsShape : public Ref {
public:
    enum class Type { BOX, EDGE_BOX, POLYGON, CIRCLE };

    Type getType() const { return m_type; }
    /// The body this shape was added to, or null.
    PhysicsBody* getBody() const { return m_body; }

    // --- material
    void setMaterial(const PhysicsMaterial& material);
    const PhysicsMaterial& getMaterial() const { return m_material; }
    void setDensity(float density);
    float getDensity() const { return m_material.density; }
    void setRestitution(float restitution);
    float getRestitution() const { return m_material.restitution; }
    void setFriction(float friction);
    float getFriction() const { return m_material.friction; }

    // --- mass
    /// density × area at the current scale, or the value given to setMass.
    float getMass() const;
    void setMass(float mass);
    /// Moment of inertia about the body's origin, or the value given to setMoment
    /// (the games set 0 so that only the body's defaults count).
    float getMoment() const;
    void setMoment(float moment);
    /// Area at the current scale (0 for edge boxes and inert shapes).
    float getArea() const { return m_area; }

    // --- filtering
    /// Shapes with the same non-zero group always collide when it is positive and never
    /// when it is negative, whatever their bitmasks.
    void setGroup(int group) { m_group = group; }
    int getGroup() const { return m_group; }
    /// Two shapes collide when each one's category meets the other's collision bitmask.
    void setCategoryBitmask(uint32_t bits) { m_category = bits; }
    uint32_t getCategoryBitmask() const { return m_category; }
    void setCollisionBitmask(uint32_t bits) { m_collision = bits; }
    uint32_t getCollisionBitmask() const { return m_collision; }
    /// A pair is reported to contact listeners when each one's category meets the other's
    /// contact-test bitmask, whether or not it collides. Default 0: never reported.
    void setContactTestBitmask(uint32_t bits) { m_contactTest = bits; }
    uint32_t getContactTestBitmask() const { return m_contactTest; }

    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }

    // --- geometry, in node space at scale 1
    /// Polygon and box: the convex hull, counter-clockwise; edge box: its four corners.
    const std::vector<Vec2>& getPoints() const { return m_points; }
    /// The offset the shape was created with (a circle's centre).
    const Vec2& getOffset() const { return m_offset; }
    /// Circle radius; polygon edge radius; edge box: the border.
    float getRadius() const { return m_radius; }
    /// False when the geometry cannot be simulated (see the top of this file).
    bool isUsable() const { return m_usable; }

protected:
    PhysicsShape(Type type, const PhysicsMaterial& material, const Vec2& offset);
    ~PhysicsShape() override;
    /// Checks the geometry, computes area and mass at `scale`.
    void updateGeometry(const Vec2& scale);

private:
    friend class PhysicsBody;
    friend class PhysicsWorld;

    // Creates the Chipmunk shapes for `body` at `scale`; frees them again.
    void build(cpBody* body, const Vec2& scale, std::vector<cpShape*>& out);
    void unbuild();
    void applyMaterialToBuilt();

protected:
    Type m_type;
    PhysicsMaterial m_material;
    Vec2 m_offset;
    std::vector<Vec2> m_points;
    float m_radius = 0.f;
    bool m_usable = false;
    bool m_broken = false;

    Vec2 m_scale{1.f, 1.f};
    float m_area = 0.f;
    float m_computedMass = 0.f;
    float m_computedMoment = 0.f;
    bool m_massSet = false, m_momentSet = false;
    float m_mass = 0.f, m_moment = 0.f;

    int m_group = 0;
    uint32_t m_category = 0xFFFFFFFFu;
    uint32_t m_collision = 0xFFFFFFFFu;
    uint32_t m_contactTest = 0;
    int m_tag = 0;

    PhysicsBody* m_body = nullptr;
    bool m_addsMass = true;
    uint64_t m_serial;  // identifies the shape in the world's table of touching pairs
    std::vector<cpShape*> m_built;
};

class PhysicsShapeBox : public PhysicsShape {
public:
    /// A rectangle of `size` centred on `offset`; `radius` rounds its corners.
    static PhysicsShapeBox* create(const Size& size, const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                   const Vec2& offset = Vec2::ZERO, float radius = 0.f);
    const Size& getSize() const { return m_size; }

    PhysicsShapeBox(const Size& size, const PhysicsMaterial& material, const Vec2& offset, float radius);

private:
    Size m_size;
};

class PhysicsShapeEdgeBox : public PhysicsShape {
public:
    /// The outline of a rectangle of `size` centred on `offset`, as four edges that are
    /// each a rounded segment of radius `border` along a side of the rectangle: a band
    /// 2 x `border` thick, reaching `border` outside the rectangle. It has no area and no
    /// mass: made for the ground and walls of non-dynamic bodies.
    static PhysicsShapeEdgeBox* create(const Size& size,
                                       const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                       float border = 1.f, const Vec2& offset = Vec2::ZERO);
    const Size& getSize() const { return m_size; }
    float getBorder() const { return m_border; }

    PhysicsShapeEdgeBox(const Size& size, const PhysicsMaterial& material, float border, const Vec2& offset);

private:
    Size m_size;
    float m_border;
};

class PhysicsShapePolygon : public PhysicsShape {
public:
    /// A convex polygon through `count` points moved by `offset`; `radius` rounds it.
    /// Null `points` or a negative count give an inert shape.
    static PhysicsShapePolygon* create(const Vec2* points, int count,
                                       const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                       const Vec2& offset = Vec2::ZERO, float radius = 0.f);

    PhysicsShapePolygon(const Vec2* points, int count, const PhysicsMaterial& material, const Vec2& offset,
                        float radius);
};

class PhysicsShapeCircle : public PhysicsShape {
public:
    static PhysicsShapeCircle* create(float radius, const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                      const Vec2& offset = Vec2::ZERO);

    PhysicsShapeCircle(float radius, const PhysicsMaterial& material, const Vec2& offset);
};

}  // namespace engine
