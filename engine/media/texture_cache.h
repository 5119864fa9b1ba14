#pragma once
// Textures by path. The same file asked for twice gives the same texture. Clearing the cache drops
// its references only: textures still in use stay alive in their sprites, and the next request for
// any file reads the file again (so a picture rewritten on disk is seen fresh).
//
// Every picture the cache decodes counts against one memory budget for the whole game, weighed
// from its header before its pixels are set aside: a picture that would take the live pictures
// past the budget first lets go of cached pictures nothing else uses, and if that is not enough it
// is refused with one message and stays missing (as a picture that cannot be read).
//
// Two densities: the generator draws every picture also at twice the pixels, as 2x/NAME beside
// NAME. Where the output shows at least 1.5 pixels per design unit (the host says how many it
// shows), a bare name loads the 2x picture when there is one; its texture says density 2, so
// sprites keep measuring it in design units. Without a host's word (headless runs) it is 1x.
//
// Decoding ahead: a host that draws in real time hands the cache the pictures a visit will ask for
// (decodeAhead) and lets it decode some of them after each frame (decodeSome), a few
// milliseconds at a time, so that a new screen finds its pictures decoded instead of stalling the
// frame that builds it. Pictures decoded ahead wait apart from the cache until first asked for,
// so clearing the cache (which the game does to see its own rewritten photos afresh) keeps them;
// these are the game's asset pictures, which nothing rewrites. After a clear the list is walked
// again for what went. Ahead-decoding stops while the pictures in memory pass half the budget.
// The headless runner does not decode ahead: its runs stay the same frame for frame.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/texture.h"

namespace eng {

class TextureCache {
 public:
  // A whole visit holds at most about 96 MB of decoded 1x pictures at once (all of the 1x set is
  // about 270 MB); the 2x set has four times the pixels, about 390 MB at once. The default leaves
  // more than twice that.
  static constexpr std::size_t kDefaultBudgetBytes = std::size_t(1) << 30;

  // resolve turns a file name as the game gives it into the path to read (the engine passes the
  // asset lookup of its Paths; tests may pass the identity).
  explicit TextureCache(std::function<std::string(const std::string&)> resolve,
                        std::size_t budgetBytes = kDefaultBudgetBytes);

  // The texture of a file, loaded on first use. A missing, damaged or over-budget file logs one
  // message naming it and gives nullptr.
  std::shared_ptr<Texture> addImage(const std::string& fileOrPath);
  // A texture from PNG bytes in memory (a picture inside a particle file), kept under name.
  std::shared_ptr<Texture> addImageFromMemory(std::span<const std::uint8_t> png, const std::string& name);
  // The file of a bare name's 2x picture whatever the output shows (for a picture drawn at twice
  // the size, a file of its own); "" when it has none.
  std::string doubleDensityFile(const std::string& name) const;
  // The cached texture of a file, without loading; nullptr when it is not cached.
  std::shared_ptr<Texture> getTextureForKey(const std::string& fileOrPath) const;
  void removeAllTextures();
  std::size_t size() const { return textures_.size(); }

  // The budget, and the bytes of the decoded pictures made here that are still alive (in the cache
  // or anywhere else), and the most they ever were.
  std::size_t budgetBytes() const { return budget_; }
  void setBudgetBytes(std::size_t bytes) { budget_ = bytes; }
  std::size_t liveBytes();
  std::size_t peakBytes() const { return peak_; }

  // Pictures to decode ahead, in order (file names as the game gives them).
  void decodeAhead(std::vector<std::string> names);
  // Decodes pictures from that list until `milliseconds` have passed (starting none after that;
  // none at all when it is 0 or less). Returns the number decoded; 0 once the list is done.
  int decodeSome(double milliseconds);
  // What a host gives decodeSome after drawing a frame that has taken frameSoFarMs: what is left
  // of the frame's first kDecodeAheadFrameMs. A large background takes about ten milliseconds to
  // decode by itself, so only a quick frame starts one, and a frame that was busy (a photo being
  // saved) starts none and stays within 60 Hz.
  static constexpr double kDecodeAheadFrameMs = 4;
  static double decodeAheadMsLeft(double frameSoFarMs) { return kDecodeAheadFrameMs - frameSoFarMs; }
  std::size_t waitingAhead() const { return aheadNames_.size() - aheadNext_; }

  // How many output pixels a design unit covers now; asked at each first load.
  void setPixelsPerUnit(std::function<double()> pixelsPerUnit) { pixelsPerUnit_ = std::move(pixelsPerUnit); }
  // Whether a first load now takes the 2x picture.
  bool wantsDoubleDensity() const;
  static constexpr double kDoubleDensityFrom = 1.5;

 private:
  std::shared_ptr<Texture> decode(const std::string& key, const std::string& messageName,
                                  const std::function<std::optional<Image>(const PictureAdmission&)>& load,
                                  const std::string& name);
  bool admit(const std::string& messageName, const PictureSize& size);

  // The 2x picture's path for a bare name, when the output wants it and the file is there.
  std::string doubleDensityPath(const std::string& name) const;

  std::function<std::string(const std::string&)> resolve_;
  std::function<double()> pixelsPerUnit_;
  std::unordered_map<std::string, std::shared_ptr<Texture>> textures_;
  std::vector<std::weak_ptr<Texture>> made_;  // every texture made here, to weigh the live ones
  // The key (path) a first load of name would read now, and its density.
  std::pair<std::string, float> keyFor(const std::string& name) const;
  // A texture of that key still alive anywhere (in the cache, decoded ahead, or in a sprite).
  bool alive(const std::string& key) const;

  std::vector<std::string> aheadNames_;
  std::size_t aheadNext_ = 0;
  std::unordered_map<std::string, std::shared_ptr<Texture>> aheadDecoded_;  // by key, not yet asked for
  std::unordered_map<std::string, std::weak_ptr<Texture>> madeByKey_;
  std::size_t budget_;
  std::size_t peak_ = 0;
};

// The picture files (*.png, not the generator's "_" review files) of an asset folder, sorted: what
// a host hands to decodeAhead.
std::vector<std::string> pictureFilesIn(const std::string& dir);

}  // namespace eng
