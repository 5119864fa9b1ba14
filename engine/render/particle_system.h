#pragma once
// Particle systems described by the XML property lists that particle editors write.
//
// A system emits particles from its node's position for its duration (or for ever), each living
// its own lifespan while it moves (gravity mode: speed, gravity, radial and tangential
// acceleration; radius mode: circling the emitter while its radius shrinks or grows), changes
// colour and size and spins. Every variance draws from the engine's one random source, so a run
// with the same seed repeats. The node's scale scales the whole effect.
//
// The game prepares a burst stopped and starts it later: stopSystem() ends the emission and lets
// live particles finish; resetSystem() clears the system and emits again from the beginning.
// A missing or damaged file gives one message naming it and a valid node that emits nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/node.h"

namespace eng {

class PlistValue;
struct Texture;

struct Color4F {
  float r = 0, g = 0, b = 0, a = 0;
};

enum class ParticleEmitterMode { gravity = 0, radius = 1 };
// free: particles stay where they were emitted when the system moves (the trail of a moving
// emitter); relative: they stay put in the parent's space, so they follow the parent but not
// the system's own moves; grouped: they move with the system.
enum class ParticlePositionType { free = 0, relative = 1, grouped = 2 };
enum class ParticleBlend { normal, additive };

// Everything a particle file says. Angles are degrees (rotations positive clockwise, like node
// rotation); positions, sizes, speeds and accelerations are in the system's own units.
struct ParticleConfig {
  ParticleEmitterMode mode = ParticleEmitterMode::gravity;
  float duration = -1;        // seconds of emission; negative: endless
  int maxParticles = 0;       // live at once
  float emissionRate = 0;     // particles per second
  float life = 0, lifeVar = 0;
  float angle = 0, angleVar = 0;  // direction of emission, counter-clockwise from +x
  Vec2 posVar;                    // emitted within +-posVar of the emitter

  // Gravity mode.
  Vec2 gravity;
  float speed = 0, speedVar = 0;
  float radialAccel = 0, radialAccelVar = 0;
  float tangentialAccel = 0, tangentialAccelVar = 0;
  bool rotationIsDir = false;  // each particle turns to face its direction of travel

  // Radius mode: a particle starts at startRadius from the emitter and ends at endRadius,
  // turning rotatePerSecond degrees a second around it.
  float startRadius = 0, startRadiusVar = 0;
  float endRadius = 0, endRadiusVar = 0;
  float rotatePerSecond = 0, rotatePerSecondVar = 0;

  Color4F startColor, startColorVar, endColor, endColorVar;  // 0..1
  float startSize = 0, startSizeVar = 0;
  float endSize = -1, endSizeVar = 0;  // endSize -1: the start size throughout
  float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0;

  int blendSource = 1, blendDestination = 771;  // GL blend factors as the editors write them
  ParticlePositionType positionType = ParticlePositionType::free;

  std::string textureFileName;   // as written in the file
  std::string textureImageData;  // base64 of a gzip'd (or zlib'd, or plain) PNG; may be empty

  // (SRC_ALPHA or ONE, ONE) adds light; every other pair draws normally.
  ParticleBlend blend() const;
};

// Reads a particle description from a parsed property list (a <dict>). On failure (not a dict,
// no maxParticles, a value that is not a number or out of range) returns nullopt and says why.
std::optional<ParticleConfig> particleConfigFromPlist(const PlistValue& root, std::string* error = nullptr);

// Undoes the packing of embedded textures: base64, then gzip or zlib (or nothing). Returns the
// PNG bytes, or nullopt (and why) when the text is not that.
std::optional<std::vector<std::uint8_t>> unpackEmbeddedImage(const std::string& base64, std::string* error = nullptr);

// Where a particle system gets its files. fromEngine() uses the running engine's paths and
// texture cache; tests hand in their own.
struct ParticleAssets {
  // The bytes of a file named as the game names it; on failure logs one message naming it.
  std::function<std::optional<std::vector<std::uint8_t>>(const std::string& name)> readFile;
  // A texture by file name, null when it cannot be loaded (the loader reports that).
  std::function<std::shared_ptr<Texture>(const std::string& name)> loadTexture;
  // A texture from PNG bytes in memory, null when they do not decode (the decoder says so).
  std::function<std::shared_ptr<Texture>(std::span<const std::uint8_t> png, const std::string& name)> decodeTexture;
  // Says what is wrong with a particle file; without it every message is logged. The engine's
  // logs each file's first problem only, and reads a file that failed once no more.
  std::function<void(const std::string& file, const std::string& message)> report;

  static ParticleAssets fromEngine();
};

// The picture file a particle file draws its particles with, beside the particle file as the
// game names it; "" when it carries its picture inside or cannot be read (quietly: building the
// system reports that). The screens name it among the pictures to decode ahead.
std::string particlePictureOf(const std::string& plistFile);

class ParticleSystem : public Node {
 public:
  // Loads a particle file through the engine's asset paths and texture cache.
  static std::shared_ptr<ParticleSystem> create(const std::string& plistFile);
  static std::shared_ptr<ParticleSystem> create(const std::string& plistFile, const ParticleAssets& assets);
  // A system from a description made in code.
  static std::shared_ptr<ParticleSystem> createWithConfig(const ParticleConfig& config,
                                                          std::shared_ptr<Texture> texture = nullptr);
  ParticleSystem();
  ~ParticleSystem() override;

  const char* className() const override { return "Particles"; }

  // Ends the emission; live particles finish their lives.
  void stopSystem();
  // Removes every live particle and emits again from the beginning of the duration.
  void resetSystem();
  // Emitting (false after the duration has passed, after stopSystem, and for a system that
  // could not be loaded).
  bool isActive() const { return active_; }
  int getParticleCount() const { return static_cast<int>(particles_.size()); }
  // Whether the file was read and understood.
  bool isLoaded() const { return loaded_; }
  const std::string& fileName() const { return fileName_; }
  const ParticleConfig& config() const { return config_; }
  const std::shared_ptr<Texture>& texture() const { return texture_; }
  void setTexture(std::shared_ptr<Texture> texture) { texture_ = std::move(texture); }
  float getEmissionRate() const { return config_.emissionRate; }
  double elapsed() const { return elapsed_; }

  void onEnter() override;
  // One frame: emits what the rate asks for, then moves, colours, sizes and retires particles.
  void update(float dt) override;
  void draw(Renderer& renderer, const Affine& nodeToWorld) override;

  // Where live particles are in the system's own space (for tests and tools).
  std::vector<Vec2> particlePositions() const;

  struct Particle {
    Vec2 pos;     // offset from the origin, in the system's units
    Vec2 origin;  // where the emitter was (free: world space, relative: parent space, grouped: 0)
    Color4F color, deltaColor;
    float size = 0, deltaSize = 0;
    float rotation = 0, deltaRotation = 0;
    float timeToLive = 0;
    // Gravity mode.
    Vec2 dir;
    float radialAccel = 0, tangentialAccel = 0;
    // Radius mode (angle in radians).
    float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
  };
  const std::vector<Particle>& particles() const { return particles_; }

 private:
  void setConfig(const ParticleConfig& config);
  void emit(Vec2 origin);
  void advance(Particle& p, float dt) const;
  Vec2 currentOrigin() const;
  Vec2 localPosition(const Particle& p, const Affine& originToNode) const;

  ParticleConfig config_;
  std::shared_ptr<Texture> texture_;
  std::string fileName_;
  std::vector<Particle> particles_;
  double elapsed_ = 0;
  double emitCounter_ = 0;
  bool active_ = false;
  bool loaded_ = false;
};

}  // namespace eng
