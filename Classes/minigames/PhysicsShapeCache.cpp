/*
 * Turns body dictionaries into reference-counted records and builds a new physics body from a
 * record on each request. Loading runs missingKey on a body before storing anything of it, which
 * is what lets the conversion after it use at() freely. Lengths are divided by the scale factor
 * while loading, so a cached definition stays tied to the factor it was read with. A file has to
 * be loaded before createBodyWithName or setBodyOnSprite can find its bodies. Removal empties a
 * record before dropping it from the map.
 */
#include "minigames/PhysicsShapeCache.h"

#include <cfloat>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/io/FileUtils.h"
#include "engine/io/GeometryStrings.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsShape.h"

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;
using engine::Vec2;

namespace {

const char* const kTag = "physics-cache";

const char* const kBodyKeys[] = {"anchorpoint",    "is_dynamic",     "affected_by_gravity",
                                 "allows_rotation", "linear_damping", "angular_damping",
                                 "velocity_limit", "angular_velocity_limit", "fixtures"};
const char* const kFixtureKeys[] = {"density",        "restitution",    "friction",
                                    "tag",            "group",          "category_mask",
                                    "collision_mask", "contact_test_mask", "fixture_type"};

// Reals as floats without undefined conversions: out-of-range values become infinities,
// NaN stays NaN (the physics engine treats both as unusable geometry).
float toFloat(const Value& v) {
    double d = v.asDouble();
    if (std::isnan(d)) return NAN;
    // A value such as 1e39 lies beyond FLT_MAX (about 3.4e38), so it has to be turned into
    // infinity before the cast is reached.
    if (d > FLT_MAX) return INFINITY;
    if (d < -FLT_MAX) return -INFINITY;
    return static_cast<float>(d);
}

// Hands back a pointer into the map, not a copy, so the result is good only while the dictionary
// lives and keeps the entry.
const Value* find(const ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

// The first key a body dictionary lacks (or holds with the wrong kind of container), or
// null when it is complete.
const char* missingKey(const ValueMap& body) {
    // Presence of the whole key list is settled first, because the at() calls after it have no
    // fallback for an absent key.
    for (const char* key : kBodyKeys)
        if (!find(body, key)) return key;
    const Value& fixtures = body.at("fixtures");
    if (fixtures.getType() != Value::Type::VECTOR) return "fixtures";
    for (const Value& f : fixtures.asValueVector()) {
        if (f.getType() != Value::Type::MAP) return "fixtures";
        const ValueMap& fixture = f.asValueMap();
        for (const char* key : kFixtureKeys)
            if (!find(fixture, key)) return key;
        // A type that is neither of the two passes this check unreported; the loader turns it down
        // later, when the body is already stored.
        const std::string type = fixture.at("fixture_type").asString();
        if (type == "POLYGON") {
            const Value* polygons = find(fixture, "polygons");
            if (!polygons || polygons->getType() != Value::Type::VECTOR) return "polygons";
            for (const Value& p : polygons->asValueVector())
                if (p.getType() != Value::Type::VECTOR) return "polygons";
        } else if (type == "CIRCLE") {
            const Value* circle = find(fixture, "circle");
            if (!circle || circle->getType() != Value::Type::MAP) return "circle";
            if (!find(circle->asValueMap(), "radius")) return "radius";
            if (!find(circle->asValueMap(), "position")) return "position";
        }
    }
    return nullptr;
}

// A dictionary without "metadata" or without "format" is refused in the same way as one with
// another format number.
bool formatSupported(const ValueMap& dict) {
    const Value* metadata = find(dict, "metadata");
    const Value* format = metadata ? find(metadata->asValueMap(), "format") : nullptr;
    if (format && format->asInt() == 1) return true;
    ENGINE_LOG_ERROR(kTag, "format not supported!");
    return false;
}

// Falls back to the map of Value::Null, so callers can loop over the result without a null check.
// The reference points into `dict` otherwise and must not outlive it.
const ValueMap& bodiesOf(const ValueMap& dict) {
    const Value* bodies = find(dict, "bodies");
    return bodies ? bodies->asValueMap() : Value::Null.asValueMap();
}

}  // namespace

PhysicsShapeCache* PhysicsShapeCache::getInstance() {
    // The object has static storage, so callers must not balance the returned pointer with a
    // release().
    static PhysicsShapeCache instance;
    return &instance;
}

PhysicsShapeCache::~PhysicsShapeCache() { removeAllShapes(); }

bool PhysicsShapeCache::addShapesWithFile(const std::string& file) {
    // The factor is read at the moment of the call; a later change of it does not rescale what is
    // already cached.
    return addShapesWithFile(file, engine::Director::getInstance()->getContentScaleFactor());
}

bool PhysicsShapeCache::addShapesWithFile(const std::string& file, float scaleFactor) {
    // The negated comparison is true for NaN as well, since NaN compares false with everything;
    // isfinite then stops infinity. Both are refused before the file is read.
    if (!(scaleFactor > 0.f) || !std::isfinite(scaleFactor)) {
        ENGINE_LOG_ERROR(kTag, "'%s': scale factor %g is not usable", file.c_str(), double(scaleFactor));
        return false;
    }
    ValueMap dict = engine::FileUtils::getInstance().getValueMapFromFile(file);
    return addShapesWithDictionary(dict, scaleFactor, file);
}

bool PhysicsShapeCache::addShapesWithDictionary(const ValueMap& dict, float scaleFactor,
                                                const std::string& nameForLog) {
    if (dict.empty()) return false;
    // Checked again here because this method is public and can be called without going through the
    // file overload.
    if (!(scaleFactor > 0.f) || !std::isfinite(scaleFactor)) {
        ENGINE_LOG_ERROR(kTag, "'%s': scale factor %g is not usable", nameForLog.c_str(), double(scaleFactor));
        return false;
    }
    if (!formatSupported(dict)) return false;

    // Converts artwork pixels to design points: with a factor of 2, (100, 40) becomes (50, 20).
    // Only lengths go through it; the anchor point is a fraction and must not.
    auto scaled = [scaleFactor](const Vec2& p) { return Vec2(p.x / scaleFactor, p.y / scaleFactor); };
    // Bodies are stored one by one with no rollback, so an early return keeps those already
    // visited. The order is the map's own, which need not be the order in the file.
    for (const auto& [name, value] : bodiesOf(dict)) {
        if (value.getType() != Value::Type::MAP) {
            ENGINE_LOG_ERROR(kTag, "'%s': body '%s' is not a dictionary", nameForLog.c_str(), name.c_str());
            return false;
        }
        const ValueMap& bodyDict = value.asValueMap();
        if (const char* key = missingKey(bodyDict)) {
            // The message says "lacks" also when the key is there but holds the wrong kind of
            // container, because missingKey reports both cases by the key's name.
            ENGINE_LOG_ERROR(kTag, "'%s': body '%s' lacks \"%s\"", nameForLog.c_str(), name.c_str(), key);
            return false;
        }

        engine::RefPtr<BodyDef> def(new BodyDef());
        def->release();  // the RefPtr holds the one reference
        // The record enters the cache before its fields are filled, so stopping at an unknown
        // fixture type leaves it there partly read. The assignment also gives up the cache's
        // reference to an earlier definition of this name, so a plain pointer to that one must not
        // be used any more.
        m_bodyDefs[name] = def;

        def->anchorPoint = engine::pointFromString(bodyDict.at("anchorpoint").asString());
        def->isDynamic = bodyDict.at("is_dynamic").asBool();
        def->affectedByGravity = bodyDict.at("affected_by_gravity").asBool();
        def->allowsRotation = bodyDict.at("allows_rotation").asBool();
        def->linearDamping = toFloat(bodyDict.at("linear_damping"));
        def->angularDamping = toFloat(bodyDict.at("angular_damping"));
        def->velocityLimit = toFloat(bodyDict.at("velocity_limit"));
        def->angularVelocityLimit = toFloat(bodyDict.at("angular_velocity_limit"));

        for (const Value& f : bodyDict.at("fixtures").asValueVector()) {
            const ValueMap& fixtureDict = f.asValueMap();
            engine::RefPtr<FixtureData> fixture(new FixtureData());
            // The count is 1 from new and 2 with the RefPtr; without this release the fixture
            // would never be freed.
            fixture->release();
            def->fixtures.push_back(fixture);
            fixture->density = toFloat(fixtureDict.at("density"));
            fixture->restitution = toFloat(fixtureDict.at("restitution"));
            fixture->friction = toFloat(fixtureDict.at("friction"));
            fixture->tag = fixtureDict.at("tag").asInt();
            fixture->group = fixtureDict.at("group").asInt();
            fixture->categoryMask = fixtureDict.at("category_mask").asInt();
            fixture->collisionMask = fixtureDict.at("collision_mask").asInt();
            fixture->contactTestMask = fixtureDict.at("contact_test_mask").asInt();

            const std::string type = fixtureDict.at("fixture_type").asString();
            if (type == "POLYGON") {
                fixture->fixtureType = FixtureData::Polygon;
                for (const Value& p : fixtureDict.at("polygons").asValueVector()) {
                    const ValueVector& points = p.asValueVector();
                    engine::RefPtr<Polygon_Ex> polygon(new Polygon_Ex());
                    polygon->release();
                    fixture->polygons.push_back(polygon);
                    polygon->numVertices = static_cast<int>(points.size());
                    // The array carries no length of its own, so numVertices must always match it.
                    // An empty point list is accepted and gives a zero-length array with a count
                    // of 0.
                    polygon->vertices.reset(new Vec2[points.size()]);
                    for (size_t i = 0; i < points.size(); ++i)
                        polygon->vertices[i] = scaled(engine::pointFromString(points[i].asString()));
                }
            } else if (type == "CIRCLE") {
                fixture->fixtureType = FixtureData::Circle;
                const ValueMap& circle = fixtureDict.at("circle").asValueMap();
                // The radius is a length like the positions and needs the same division: 30 at a
                // factor of 2 becomes 15.
                fixture->radius = toFloat(circle.at("radius")) / scaleFactor;
                fixture->center = scaled(engine::pointFromString(circle.at("position").asString()));
            } else {
                // The fixture is already in the list with its default type Polygon and no
                // polygons, so createBodyWithName loops over nothing for it. Fixtures and bodies
                // that would follow are not read.
                ENGINE_LOG_ERROR(kTag, "'%s': body '%s' has a fixture of unknown type \"%s\"", nameForLog.c_str(),
                                 name.c_str(), type.c_str());
                return false;
            }
        }
    }
    return true;
}

// The full name is tried first, so a body stored as "car3.png" wins over "car3". Only the last
// full stop counts: "a.b.png" falls back to "a.b". The pointer belongs to the cache and must not
// be kept across a removal or a reload of that name unless the caller retains it.
BodyDef* PhysicsShapeCache::getBodyDef(const std::string& name) {
    auto it = m_bodyDefs.find(name);
    if (it != m_bodyDefs.end()) return it->second.get();
    size_t dot = name.rfind('.');
    it = m_bodyDefs.find(dot == std::string::npos ? name : name.substr(0, dot));
    return it != m_bodyDefs.end() ? it->second.get() : nullptr;
}

// Covers the motion settings only. Density, restitution and friction reach the body through the
// material of its shapes, and filtering through setShapeProperties.
void PhysicsShapeCache::setBodyProperties(engine::PhysicsBody* body, BodyDef* def) {
    if (!body || !def) return;
    body->setGravityEnable(def->affectedByGravity);
    body->setDynamic(def->isDynamic);
    body->setRotationEnable(def->allowsRotation);
    body->setLinearDamping(def->linearDamping);
    body->setAngularDamping(def->angularDamping);
    body->setVelocityLimit(def->velocityLimit);
    body->setAngularVelocityLimit(def->angularVelocityLimit);
}

void PhysicsShapeCache::setShapeProperties(engine::PhysicsShape* shape, FixtureData* fixture) {
    if (!shape || !fixture) return;
    shape->setGroup(fixture->group);
    // The masks are held as signed ints, and the cast brings back the unsigned bit pattern: -1
    // goes out as 4294967295, all 32 bits set.
    shape->setCategoryBitmask(static_cast<uint32_t>(fixture->categoryMask));
    shape->setCollisionBitmask(static_cast<uint32_t>(fixture->collisionMask));
    shape->setContactTestBitmask(static_cast<uint32_t>(fixture->contactTestMask));
    shape->setTag(fixture->tag);
}

engine::PhysicsBody* PhysicsShapeCache::createBodyWithName(const std::string& name) {
    BodyDef* def = getBodyDef(name);
    if (!def) return nullptr;
    engine::PhysicsBody* body = engine::PhysicsBody::create();
    setBodyProperties(body, def);
    for (auto& fixture : def->fixtures) {
        engine::PhysicsMaterial material(fixture->density, fixture->restitution, fixture->friction);
        if (fixture->fixtureType == FixtureData::Polygon) {
            // Each polygon becomes a shape of its own, so an outline that is not convex can be
            // made of several convex pieces. They all carry the fixture's material, tag and masks.
            for (auto& polygon : fixture->polygons) {
                // The loader sets `center` for circles only, so the offset passed here is (0, 0).
                auto* shape = engine::PhysicsShapePolygon::create(polygon->vertices.get(), polygon->numVertices,
                                                                  material, fixture->center, 0.f);
                setShapeProperties(shape, fixture.get());
                body->addShape(shape);
            }
        } else {
            auto* shape = engine::PhysicsShapeCircle::create(fixture->radius, material, fixture->center);
            setShapeProperties(shape, fixture.get());
            body->addShape(shape);
        }
    }
    return body;
}

bool PhysicsShapeCache::setBodyOnSprite(const std::string& name, engine::Node* sprite) {
    if (!sprite) return false;
    // A new body is made per call, so two sprites given the same name do not share one.
    engine::PhysicsBody* body = createBodyWithName(name);
    if (!body) return false;
    sprite->setPhysicsBody(body);
    return true;
}

bool PhysicsShapeCache::removeShapesWithFile(const std::string& file) {
    // The file is read again just to learn its body names. Entries are dropped by name alone, even
    // if a definition was since replaced from another file.
    ValueMap dict = engine::FileUtils::getInstance().getValueMapFromFile(file);
    if (dict.empty()) return false;
    if (!formatSupported(dict)) return false;
    for (const auto& entry : bodiesOf(dict)) {
        auto it = m_bodyDefs.find(entry.first);
        // A name that is not cached is skipped and does not change the result, so removing the
        // same file twice still returns true.
        if (it == m_bodyDefs.end()) continue;
        // Must come before the erase, which invalidates the iterator and gives up the cache's
        // reference to the record.
        safeDeleteBodyDef(it->second.get());
        m_bodyDefs.erase(it);
    }
    return true;
}

bool PhysicsShapeCache::removeAllShapes() {
    // Records are emptied while the map still holds them; the map itself is cleared only after the
    // loop, so no iterator is invalidated on the way.
    for (auto& entry : m_bodyDefs) safeDeleteBodyDef(entry.second.get());
    m_bodyDefs.clear();
    return true;
}

// Works from the inside out, so a polygon or fixture that someone else still retains is left
// without geometry too. The count goes to 0 together with the array, which keeps the two in step.
// The motion settings of the definition stay as they were.
void PhysicsShapeCache::safeDeleteBodyDef(BodyDef* def) {
    if (!def) return;
    for (auto& fixture : def->fixtures) {
        for (auto& polygon : fixture->polygons) {
            polygon->vertices.reset();
            polygon->numVertices = 0;
        }
        fixture->polygons.clear();
    }
    def->fixtures.clear();
}
