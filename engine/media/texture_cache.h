#pragma once
// Textures by path. The same file asked for twice gives the same texture. Clearing the cache drops
// its references only: textures still in use stay alive in their sprites, and the next request for
// a file of the changing folder (the game's own photos) reads the file again, so a picture
// rewritten on disk is seen fresh. Any other picture still in use is handed out again: the assets
// never change while the game runs. Without a changing folder every file is read again.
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
// Pictures ahead of time, so that no screen stops to decode its files:
//
//   cache.setDecoder(std::make_unique<PictureDecoder>(PictureDecoder::workersForThisMachine()));
//   cache.preload(names);       // each screen's build: its pictures and those of the screens that
//                               // can come next (app/screen_registry.h)
//   cache.pump(ms);             // the host, once a frame, before it draws
//
// The decoder decodes the list in order, on its worker threads (or, without them, on the main
// thread within pump's milliseconds); pump takes in what it finished. Pictures decoded ahead wait
// apart from the cache until first asked for, so clearing the cache (which the game does to see
// its own rewritten photos afresh) keeps them: these are the game's asset pictures, which nothing
// rewrites. After a clear the list is walked again for what went. Ahead-decoding stops while the
// pictures in memory pass half the budget. A picture that fails to decode ahead is named when a
// screen asks for it, with the message loading it then would give, once.
//
// Once a list has been given, pump also lets go of the pictures that only the cache holds and the
// list does not name (those of the screens left behind), so memory holds what is shown and what
// can come next. Pictures from memory (inside particle files) are small and stay. While the screen
// left behind still shows pictures of its own (during the fade to the new one), nothing more is
// decoded ahead, for at most kHoldAfterNewList pumps: the two screens and the next ones are then
// never all in memory at once.
//
// Pixels a GPU holds: a host that draws with one hands each texture to its executor, then lets
// the cache drop its decoded pixels (releasePixels; canvases, whose pixels change, keep theirs). A
// host that turns to software drawing asks for them again (restorePixels), read from their files.
//
// Without a decoder (headless runs) nothing is decoded ahead: the runs stay the same frame for
// frame, and the lists only say what to keep.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/media/picture_decoder.h"
#include "engine/media/texture.h"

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
  ~TextureCache();

  // The texture of a file, loaded on first use. A missing, damaged or over-budget file logs one
  // message naming it and gives nullptr; it is tried again when asked for again (it may have been
  // written since), but named once a run. A file missing because its whole folder is (an asset
  // folder given wrongly) is not named: the folder is, where it was chosen.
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
  // The folder whose pictures the game rewrites ("": every folder).
  void setChangingFolder(std::string dir) { changingFolder_ = std::move(dir); }

  // The budget, and the bytes of the decoded pictures made here that are still alive (in the cache
  // or anywhere else), and the most they ever were.
  std::size_t budgetBytes() const { return budget_; }
  std::size_t liveBytes();
  std::size_t peakBytes() const { return peak_; }

  // Where pictures are decoded ahead; nullptr: nowhere (the default).
  void setDecoder(std::unique_ptr<PictureDecoder> decoder);
  PictureDecoder* decoder() const { return decoder_.get(); }
  // The pictures to keep and decode ahead, in the order they will be asked for (file names as the
  // game gives them). Replaces the list before.
  void preload(std::vector<std::string> names);
  // Once a frame on the main thread: takes in what the decoder finished and gives it more; without
  // worker threads decodes on this thread until `milliseconds` have passed (starting none after
  // that; none at all for 0 or less); lets go of what only the cache holds and the list does not
  // name. Returns the number of pictures that came in.
  int pump(double milliseconds);
  // Pictures of the list not yet decoded ahead (nor alive).
  std::size_t waitingAhead();
  // Pictures decoded ahead that no screen has asked for yet (a GPU host sends them ahead).
  std::vector<std::shared_ptr<Texture>> decodedAhead() const;
  // A host that sends the pictures decoded ahead to the GPU, and lets their pixels go there: the
  // decoder waits while those not sent yet hold more than this many bytes of pixels (0: no limit,
  // as for software drawing, which keeps them).
  void limitUnsentPixels(std::size_t bytes) { unsentLimit_ = bytes; }
  static constexpr std::size_t kUnsentPixelsOnGpu = std::size_t(8) << 20;

  // Drops the decoded pixels of every live texture made here for which held says the GPU has a
  // copy (not a canvas's). Their textures keep their size and density; the software rasterizer
  // draws nothing of them until restorePixels.
  void releasePixels(const std::function<bool(const Texture&)>& held);
  // Reads the pixels of every live texture that let them go back from its file (a host that turns
  // to software drawing); a file that cannot be read is named once and its texture stays blank.
  void restorePixels();
  // Something draws the pictures in software beside the GPU (a canvas the GPU could not make):
  // the pixels gone are read back and none are let go from now on.
  void keepPixels();

  // How many output pixels a design unit covers now; asked at each first load.
  void setPixelsPerUnit(std::function<double()> pixelsPerUnit) { pixelsPerUnit_ = std::move(pixelsPerUnit); }
  // Whether a first load now takes the 2x picture.
  bool wantsDoubleDensity() const;
  static constexpr double kDoubleDensityFrom = 1.5;

  // Pictures being decoded ahead at once, at most (what is finished waits for pump).
  static constexpr std::size_t kAheadInFlight = 4;
  // Pumps (frames) that decoding ahead waits at most after a new list for the pictures of the
  // screen left behind to go.
  static constexpr int kHoldAfterNewList = 90;
  // What a host without worker threads gives pump before drawing a frame that has taken
  // frameSoFarMs so far: what is left of the frame's first kDecodeAheadFrameMs. A large background
  // takes about ten milliseconds to decode by itself, so only a quick frame starts one, and a
  // frame that was busy (a photo being saved) starts none and stays within 60 Hz.
  static constexpr double kDecodeAheadFrameMs = 4;
  static double decodeAheadMsLeft(double frameSoFarMs) { return kDecodeAheadFrameMs - frameSoFarMs; }

 private:
  // What the cache knows of a texture it made.
  struct Made {
    std::weak_ptr<Texture> texture;
    std::string key;  // the path read; "" for a picture from memory
  };
  // A picture being decoded ahead: the name the game gave and the density of its file.
  struct Ahead {
    std::string name;
    float density = 1;
  };

  std::shared_ptr<Texture> decode(const std::string& key, const std::string& messageName,
                                  const std::function<std::optional<Image>(const PictureAdmission&)>& load,
                                  const std::string& name);
  std::shared_ptr<Texture> adopt(const std::string& key, Image img, const std::string& name, float density,
                                 const TexelBox* content = nullptr);
  bool admit(const std::string& messageName, const PictureSize& size);
  // Reads and decodes a picture file; a failure is named once (tell).
  std::optional<Image> load(const std::string& path, const PictureAdmission& admit);
  void tell(const std::string& path, const std::string& message);
  // The texture of key decoded ahead, or the worker's result for it (waiting for a decode under
  // way); nullptr with *failed set when the decode ahead failed (its message is then logged).
  std::shared_ptr<Texture> takeAhead(const std::string& key, bool* failed);
  void takeIn(PictureDecoder::Finished done);
  void submitAhead();
  void trim();
  // Empties a texture no one else will draw (or whose pixels the GPU holds), freeing them on the
  // decoder's worker where there is one.
  void letGoOfPixels(Texture& texture);
  // Whether a screen left behind still holds asset pictures the list does not name.
  bool pastScreenShowing();

  // The 2x picture's path for a bare name, when the output wants it and the file is there.
  std::string doubleDensityPath(const std::string& name) const;
  // The key (path) a first load of name would read now, and its density.
  std::pair<std::string, float> keyFor(const std::string& name) const;
  // A texture of that key still alive anywhere (in the cache, decoded ahead, or in a sprite).
  bool alive(const std::string& key) const;
  // The texture of key still in use since a clear, when its file cannot have changed.
  std::shared_ptr<Texture> stillInUse(const std::string& key);

  std::function<std::string(const std::string&)> resolve_;
  std::function<double()> pixelsPerUnit_;
  std::string changingFolder_;
  std::unordered_map<std::string, std::shared_ptr<Texture>> textures_;
  std::unordered_set<std::string> fromMemory_;  // keys of textures_ made from bytes in memory
  std::vector<Made> made_;  // every texture made here, to weigh the live ones
  std::unordered_map<std::string, std::weak_ptr<Texture>> madeByKey_;

  std::unique_ptr<PictureDecoder> decoder_;
  bool listGiven_ = false;
  int pumpsSinceList_ = 0;
  bool keepPixels_ = false;
  std::size_t unsentLimit_ = 0;
  std::vector<std::string> aheadNames_;
  std::unordered_set<std::string> wanted_;  // the keys of the list
  std::size_t aheadNext_ = 0;
  std::unordered_map<std::string, Ahead> submitted_;  // by key: given to the decoder, not yet taken in
  std::unordered_map<std::string, std::shared_ptr<Texture>> aheadDecoded_;  // by key, not yet asked for
  std::unordered_map<std::string, std::string> aheadFailed_;  // by key: the message to give when asked for
  std::size_t budget_;
  std::size_t peak_ = 0;
  std::unordered_set<std::string> named_;  // files whose failure was told
};

// The picture files (*.png, not the generator's "_" review files) of an asset folder and of its
// 2x folder, by name, sorted, each once.
std::vector<std::string> pictureFilesIn(const std::string& dir);

}  // namespace eng
