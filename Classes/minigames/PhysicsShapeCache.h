// PhysicsShapeCache: body description files (property lists of named bodies, each made of
// polygon and circle fixtures with material, filtering and motion settings) parsed once
// into plain records, and fresh physics bodies built from those records on request.
//
// File layout: root { "metadata": { "format": 1 }, "bodies": { name: body, ... } }.
// A body holds "anchorpoint" (point string), "is_dynamic", "affected_by_gravity",
// "allows_rotation" (booleans), "linear_damping", "angular_damping", "velocity_limit",
// "angular_velocity_limit" (reals) and "fixtures" (array). A fixture holds "density",
// "restitution", "friction" (reals), "tag", "group", "category_mask", "collision_mask",
// "contact_test_mask" (integers; masks keep all 32 bits, 4294967295 included),
// "fixture_type" ("POLYGON" or "CIRCLE") and then "polygons" (array of arrays of point
// strings) or "circle" ({ "radius", "position" }). Lengths are artwork pixels and are
// divided by the loader's scale factor; the anchor point is a fraction and is kept as read.
//
// Failures (a log line tagged "physics-cache" for everything but a missing file):
// - missing or empty file: false, cache unchanged;
// - "format" other than 1: "format not supported!", false, cache unchanged;
// - scale factor not positive and finite: false, cache unchanged;
// - a body or fixture dictionary without one of its keys (or with a container key of the
//   wrong kind): that body is not stored (an earlier definition of its name stays), loading
//   stops, bodies read before it stay cached, false;
// - an unknown "fixture_type": loading stops with false; what was read stays cached, the
//   current body included, and the fixture of unknown type adds no shape.
// Geometry the physics engine cannot use (a polygon of fewer than three points or no area,
// NaN or huge numbers) is kept as read; the body built from it gets that fixture's shape as
// an inert shape that adds no mass and collides with nothing (see engine PhysicsShape.h).
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"

namespace engine {
class Node;
class PhysicsBody;
class PhysicsShape;
}  // namespace engine

/// One convex polygon of a polygon fixture, in design points.
class Polygon_Ex : public engine::Ref {
public:
    Polygon_Ex() = default;
    ~Polygon_Ex() override = default;

    std::unique_ptr<engine::Vec2[]> vertices;
    int numVertices = 0;
};

/// One fixture of a body.
class FixtureData : public engine::Ref {
public:
    enum FixtureType { Polygon = 0, Circle = 1 };

    FixtureData() = default;
    ~FixtureData() override = default;

    FixtureType fixtureType = Polygon;
    float density = 0.f;
    float restitution = 0.f;
    float friction = 0.f;
    int tag = 0;
    int group = 0;
    int categoryMask = 0;
    int collisionMask = 0;
    int contactTestMask = 0;
    /// The circle's offset from the body origin; (0, 0) for polygons.
    engine::Vec2 center;
    /// The circle's radius; 0 for polygons.
    float radius = 0.f;
    std::vector<engine::RefPtr<Polygon_Ex>> polygons;
};

/// One named body.
class BodyDef : public engine::Ref {
public:
    BodyDef() = default;
    ~BodyDef() override = default;

    /// Fraction of the sprite's size; stored as read, not applied by body creation.
    engine::Vec2 anchorPoint;
    std::vector<engine::RefPtr<FixtureData>> fixtures;
    bool isDynamic = false;
    bool affectedByGravity = false;
    bool allowsRotation = false;
    float linearDamping = 0.f;
    float angularDamping = 0.f;
    float velocityLimit = 0.f;
    float angularVelocityLimit = 0.f;
};

class PhysicsShapeCache : public engine::Ref {
public:
    /// The one cache, made on first use; it empties itself at process exit.
    static PhysicsShapeCache* getInstance();

    /// addShapesWithFile with the director's content scale factor.
    bool addShapesWithFile(const std::string& file);
    /// Parses a body file into the cache; a body of a name already cached replaces it.
    /// True when every body was read (also when "bodies" is empty).
    bool addShapesWithFile(const std::string& file, float scaleFactor);
    /// The same from a dictionary already read (`nameForLog` names it in log lines).
    bool addShapesWithDictionary(const engine::ValueMap& dict, float scaleFactor, const std::string& nameForLog);

    /// The definition of `name`, else of the part of `name` before its last full stop
    /// ("car3.png" finds "car3"), else null.
    BodyDef* getBodyDef(const std::string& name);
    /// A new body (autoreleased) built from the named definition, or null.
    engine::PhysicsBody* createBodyWithName(const std::string& name);
    /// Builds the named body onto `sprite`, replacing its body; false (sprite untouched)
    /// when no definition matches.
    bool setBodyOnSprite(const std::string& name, engine::Node* sprite);

    /// Drops every body the file names; false when the file is missing, empty or of
    /// another format.
    bool removeShapesWithFile(const std::string& file);
    bool removeAllShapes();

    void setBodyProperties(engine::PhysicsBody* body, BodyDef* bodyDef);
    void setShapeProperties(engine::PhysicsShape* shape, FixtureData* fixtureData);
    /// Frees the vertex arrays, releases polygons and fixtures; the definition is left
    /// with no fixtures.
    void safeDeleteBodyDef(BodyDef* bodyDef);

    /// Number of cached definitions.
    size_t getBodyCount() const { return m_bodyDefs.size(); }

    PhysicsShapeCache() = default;
    ~PhysicsShapeCache() override;

private:
    std::unordered_map<std::string, engine::RefPtr<BodyDef>> m_bodyDefs;
};
