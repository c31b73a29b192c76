// Particle systems: an emitter that spawns textured, coloured, turning quads and moves them
// by one of two models, gravity (speed, gravity, radial and tangential acceleration) or
// radius (particles circle the emitter while their radius goes from start to end).
//
// Systems are made empty with a particle budget or loaded from a particle-designer property
// list (ParticleSystemQuad::create(file)). The emitter runs on the node's per-frame update,
// so it follows scene time and pausing. With a duration other than DURATION_INFINITY the
// emitter stops after that time; once its last particle has died a stopped system with
// auto-remove on (the default for systems loaded from a file) removes itself from its parent
// with clean-up. Particles take the node's displayed colour and opacity; with position type
// FREE (the default) they stay where they were emitted in the world when the emitter moves;
// RELATIVE and GROUPED particles move with the emitter.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Value.h"
#include "engine/core/Node.h"
#include "engine/core/RenderQueue.h"
#include "engine/gfx/Texture2D.h"

namespace engine {

class ParticleSystem : public Node {
public:
    enum class Mode { GRAVITY, RADIUS };
    enum class PositionType { FREE, RELATIVE, GROUPED };
    static constexpr float DURATION_INFINITY = -1.f;
    static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1.f;
    static constexpr float START_RADIUS_EQUAL_TO_END_RADIUS = -1.f;
    /// Largest particle budget accepted (from files or callers).
    static constexpr int kMaxParticles = 10000;

    /// An empty emitter for `totalParticles` particles (no texture: a soft round dot).
    bool initWithTotalParticles(int totalParticles);
    /// Loads a particle property list; false (and a missing-resource report) when the
    /// file is absent or holds no particle description.
    bool initWithFile(const std::string& plistFile);
    /// `dirname` (ending in "/" or empty) is where the texture file is looked for first.
    bool initWithDictionary(const ValueMap& dict, const std::string& dirname);

    // --- life
    void resetSystem();
    void stopSystem();
    bool isActive() const { return m_active; }
    bool isFull() const { return int(m_particles.size()) >= m_totalParticles; }
    int getParticleCount() const { return int(m_particles.size()); }
    int getTotalParticles() const { return m_totalParticles; }
    void setTotalParticles(int n);
    void setDuration(float d) { m_duration = d; }
    float getDuration() const { return m_duration; }
    void setAutoRemoveOnFinish(bool on) { m_autoRemoveOnFinish = on; }
    bool isAutoRemoveOnFinish() const { return m_autoRemoveOnFinish; }
    void setEmissionRate(float perSecond) { m_emissionRate = perSecond; }
    float getEmissionRate() const { return m_emissionRate; }

    // --- look
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return m_texture.get(); }
    void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }
    const BlendFunc& getBlendFunc() const { return m_blend; }
    void setBlendAdditive(bool additive);
    bool isBlendAdditive() const { return m_blend == BlendFunc::additive(); }
    void setPositionType(PositionType t) { m_positionType = t; }
    PositionType getPositionType() const { return m_positionType; }

    // --- emission parameters (sizes in points, angles in degrees, times in seconds)
    void setEmitterMode(Mode m) { m_mode = m; }
    Mode getEmitterMode() const { return m_mode; }
    void setStartSize(float s) { m_startSize = s; }
    float getStartSize() const { return m_startSize; }
    void setStartSizeVar(float s) { m_startSizeVar = s; }
    float getStartSizeVar() const { return m_startSizeVar; }
    void setEndSize(float s) { m_endSize = s; }
    float getEndSize() const { return m_endSize; }
    void setEndSizeVar(float s) { m_endSizeVar = s; }
    void setLife(float l) { m_life = l; }
    float getLife() const { return m_life; }
    void setLifeVar(float l) { m_lifeVar = l; }
    void setAngle(float a) { m_angle = a; }
    float getAngle() const { return m_angle; }
    void setAngleVar(float a) { m_angleVar = a; }
    void setSpeed(float s) { m_speed = s; }
    float getSpeed() const { return m_speed; }
    void setSpeedVar(float s) { m_speedVar = s; }
    void setGravity(const Vec2& g) { m_gravity = g; }
    const Vec2& getGravity() const { return m_gravity; }
    void setRadialAccel(float a) { m_radialAccel = a; }
    void setRadialAccelVar(float a) { m_radialAccelVar = a; }
    void setTangentialAccel(float a) { m_tangentialAccel = a; }
    void setTangentialAccelVar(float a) { m_tangentialAccelVar = a; }
    void setRotationIsDir(bool on) { m_rotationIsDir = on; }
    void setStartRadius(float r) { m_startRadius = r; }
    float getStartRadius() const { return m_startRadius; }
    void setStartRadiusVar(float r) { m_startRadiusVar = r; }
    void setEndRadius(float r) { m_endRadius = r; }
    void setEndRadiusVar(float r) { m_endRadiusVar = r; }
    void setRotatePerSecond(float d) { m_rotatePerSecond = d; }
    void setRotatePerSecondVar(float d) { m_rotatePerSecondVar = d; }
    void setStartSpin(float d) { m_startSpin = d; }
    void setStartSpinVar(float d) { m_startSpinVar = d; }
    void setEndSpin(float d) { m_endSpin = d; }
    void setEndSpinVar(float d) { m_endSpinVar = d; }
    void setPosVar(const Vec2& v) { m_posVar = v; }
    const Vec2& getPosVar() const { return m_posVar; }
    void setStartColor(const Color4F& c) { m_startColor = c; }
    const Color4F& getStartColor() const { return m_startColor; }
    void setStartColorVar(const Color4F& c) { m_startColorVar = c; }
    void setEndColor(const Color4F& c) { m_endColor = c; }
    const Color4F& getEndColor() const { return m_endColor; }
    void setEndColorVar(const Color4F& c) { m_endColorVar = c; }

    /// Where the particles' texture came from ("" for none, the file name, or
    /// "<embedded>" for data in the property list). For logs and tests.
    const std::string& getTextureSource() const { return m_textureSource; }

    void onEnter() override;
    void update(float dt) override;
    void draw(RenderQueue& queue, const AffineTransform& transform) override;
    const char* getClassName() const override { return "ParticleSystem"; }
    /// The property list the system was loaded from ("" for one made in code).
    const std::string& getFile() const { return m_file; }
    /// Node::describe() and file="..." for a system loaded from a file.
    std::string describe() const override;

    ParticleSystem() = default;

protected:
    struct Particle {
        Vec2 pos;         // relative to the emitter (node space)
        Vec2 startWorld;  // emitter's world origin at emission (FREE)
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float timeToLive = 0;
        Vec2 dir;  // gravity mode: velocity
        float radialAccel = 0, tangentialAccel = 0;
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;  // radius mode
    };
    void addParticle();
    void updateParticle(Particle& p, float dt);
    bool loadTexture(const ValueMap& dict, const std::string& dirname);

    std::vector<Particle> m_particles;
    int m_totalParticles = 0;
    bool m_active = true;
    float m_duration = DURATION_INFINITY;
    float m_elapsed = 0.f;
    float m_emitCounter = 0.f;
    float m_emissionRate = 0.f;
    bool m_autoRemoveOnFinish = false;
    std::string m_file;

    Mode m_mode = Mode::GRAVITY;
    PositionType m_positionType = PositionType::FREE;
    Vec2 m_posVar;
    float m_life = 1.f, m_lifeVar = 0.f;
    float m_angle = 90.f, m_angleVar = 0.f;
    float m_startSize = 10.f, m_startSizeVar = 0.f, m_endSize = START_SIZE_EQUAL_TO_END_SIZE, m_endSizeVar = 0.f;
    float m_startSpin = 0.f, m_startSpinVar = 0.f, m_endSpin = 0.f, m_endSpinVar = 0.f;
    Color4F m_startColor{1, 1, 1, 1}, m_startColorVar{0, 0, 0, 0}, m_endColor{1, 1, 1, 0}, m_endColorVar{0, 0, 0, 0};
    // gravity mode
    Vec2 m_gravity;
    float m_speed = 0.f, m_speedVar = 0.f;
    float m_radialAccel = 0.f, m_radialAccelVar = 0.f, m_tangentialAccel = 0.f, m_tangentialAccelVar = 0.f;
    bool m_rotationIsDir = false;
    // radius mode
    float m_startRadius = 0.f, m_startRadiusVar = 0.f, m_endRadius = START_RADIUS_EQUAL_TO_END_RADIUS,
          m_endRadiusVar = 0.f;
    float m_rotatePerSecond = 0.f, m_rotatePerSecondVar = 0.f;

    RefPtr<Texture2D> m_texture;
    std::string m_textureSource;
    BlendFunc m_blend = BlendFunc::normal();
};

/// The quad-drawing particle system (the one to create).
class ParticleSystemQuad : public ParticleSystem {
public:
    /// nullptr (and a missing-resource report) when the file is absent or not a particle file.
    static ParticleSystemQuad* create(const std::string& plistFile);
    static ParticleSystemQuad* createWithTotalParticles(int totalParticles);
    /// A system from an already parsed description (fuzzing, generated effects).
    static ParticleSystemQuad* createWithDictionary(const ValueMap& dict, const std::string& dirname = "");
    const char* getClassName() const override { return "ParticleSystemQuad"; }
};

/// The built-in sun: an endless additive burst of orange-yellow particles rising from the
/// emitter in all directions. Give it a texture with setTexture.
class ParticleSun : public ParticleSystemQuad {
public:
    static ParticleSun* create() { return createWithTotalParticles(350); }
    static ParticleSun* createWithTotalParticles(int totalParticles);
    bool initWithTotalParticles(int totalParticles);
    const char* getClassName() const override { return "ParticleSun"; }
};

}  // namespace engine
