/*
 * Loads PNG pictures into shared textures, keyed by resolved path, and weighs their pixels against
 * a memory budget. A lookup in addImage() tries the cache, then what was decoded ahead, then
 * textures held elsewhere, and reads the file last. preload() names the pictures to come; each
 * pump() after it drops what that list does not want and takes in what the decoder finished. made_
 * keeps weak references to the textures adopt() made: the budget sum and the release and restoring
 * of pixels all walk it.
 */
#include "engine/media/texture_cache.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/core/log.h"
#include "engine/platform/file_service.h"
#include "engine/platform/path_text.h"

namespace eng {

namespace {
// Rounds up to whole megabytes: 1 byte reads as 1 MB and 1048577 bytes as 2 MB, so no picture with
// pixels is said to take 0 MB.
std::string megabytes(std::size_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB"; }
}  // namespace

TextureCache::TextureCache(std::function<std::string(const std::string&)> resolve, std::size_t budgetBytes)
    : resolve_(std::move(resolve)), budget_(budgetBytes) {
  // An empty resolver becomes the identity, so the lookups can call resolve_ without a check.
  if (!resolve_) resolve_ = [](const std::string& s) { return s; };
#if defined(__GLIBC__)
  // Pictures of several megabytes come and go with every screen. glibc gives a block that large
  // back to the system when it is freed, but then raises its threshold to that size, so the
  // next ones stay in its heap, resident after they are freed: the threshold is kept at 1 MB.
  static std::once_flag once;
  // The setting holds for the whole process, hence once however many caches are made. Setting it
  // by hand also stops glibc from adjusting the threshold itself.
  std::call_once(once, [] { mallopt(M_MMAP_THRESHOLD, 1 << 20); });
#endif
}

TextureCache::~TextureCache() = default;

// Counts only pixels held in memory now: a texture whose pixels were let go adds 0. It erases
// expired entries from made_, so it must not be called from inside a loop over made_.
std::size_t TextureCache::liveBytes() {
  std::erase_if(made_, [](const Made& m) { return m.texture.expired(); });
  std::size_t total = 0;
  for (const auto& m : made_)
    if (auto t = m.texture.lock()) total += t->rgba.size();
  return total;
}

// Weighs a picture by its size before its pixels are decoded. With a budget of 100 MB, 90 in use
// and 20 needed, the pictures only the cache holds are dropped; if that frees 15, then 75 + 20
// fits and the picture is let in.
bool TextureCache::admit(const std::string& messageName, const PictureSize& size) {
  const auto need = static_cast<std::size_t>(size.bytes());
  std::size_t live = liveBytes();
  if (live + need > budget_) {
    // Pictures only the cache still holds can go: they are read again when next asked for.
    std::erase_if(textures_, [](const auto& entry) { return entry.second.use_count() == 1; });
    live = liveBytes();
  }
  if (live + need <= budget_) return true;
  log::error("cannot load picture " + messageName + ": its " + std::to_string(size.width) + " x " +
             std::to_string(size.height) + " pixels (" + megabytes(need) + ") would take the pictures in memory past their budget of " +
             megabytes(budget_) + " (" + megabytes(live) + " in use); it is not shown");
  return false;
}

// Every texture of the cache is made here. An empty key marks a picture that came from memory: it
// goes into made_, so the budget counts it, but not into madeByKey_, as no file stands behind it.
std::shared_ptr<Texture> TextureCache::adopt(const std::string& key, Image img, const std::string& name, float density,
                                             const TexelBox* content) {
  std::shared_ptr<Texture> tex;
  try {
    tex = content ? std::make_shared<Texture>(std::move(img), name, *content) : std::make_shared<Texture>(std::move(img), name);
  } catch (const std::bad_alloc&) {
    log::error("cannot load picture " + key + ": out of memory; it is not shown");
    return nullptr;
  }
  tex->density = density;
  made_.push_back({tex, key});
  if (!key.empty()) madeByKey_[key] = tex;
  // Comes after the entry in made_, so the new picture is part of the peak.
  peak_ = std::max(peak_, liveBytes());
  return tex;
}

std::optional<Image> TextureCache::load(const std::string& path, const PictureAdmission& admit) {
  std::string why;
  auto img = readPng(path, &why, admit);
  if (!img && !why.empty()) tell(path, "cannot load picture " + path + ": " + why);  // as loadPng says it
  return img;
}

void TextureCache::tell(const std::string& path, const std::string& message) {
  // The folder test comes first, so a path skipped by it is not put in named_ and can still be
  // logged later. Otherwise each path is logged once.
  if (!files().missingWithItsFolder(path) && named_.insert(path).second) log::error(message);
}

std::shared_ptr<Texture> TextureCache::decode(const std::string& key, const std::string& messageName,
                                              const std::function<std::optional<Image>(const PictureAdmission&)>& load,
                                              const std::string& name) {
  auto img = load([&](const PictureSize& size) { return admit(messageName, size); });
  if (!img) return nullptr;
  // Density starts at 1; addImage() sets it to 2 afterwards for a picture of the 2x set.
  auto tex = adopt(key, std::move(*img), name, 1);
  if (tex) textures_.emplace(key, tex);
  return tex;
}

// --------------------------------------------------------------------------- decoding ahead

void TextureCache::setDecoder(std::unique_ptr<PictureDecoder> decoder) {
  decoder_ = std::move(decoder);
  // These entries belong to the decoder just replaced. The list is walked again from its start,
  // and submitAhead() passes over what is already alive or has failed.
  submitted_.clear();
  aheadNext_ = 0;
}

void TextureCache::preload(std::vector<std::string> names) {
  listGiven_ = true;
  pumpsSinceList_ = 0;
  aheadNames_ = std::move(names);
  aheadNext_ = 0;
  wanted_.clear();
  // Holds resolved keys, not names, and must be filled before dropQueued() asks it which paths to
  // keep.
  for (const auto& name : aheadNames_) wanted_.insert(keyFor(name).first);
  if (!decoder_) return;
  // What the screens left behind asked for and the decoder has not started goes.
  decoder_->dropQueued([this](const std::string& path) { return wanted_.count(path) > 0; });
  std::erase_if(submitted_, [this](const auto& entry) { return !decoder_->isOutstanding(entry.first); });
}

// The key depends on the screen's density at the time of the call: the 2x file when one is wanted
// and found, else the plain one.
std::pair<std::string, float> TextureCache::keyFor(const std::string& name) const {
  if (std::string path2 = doubleDensityPath(name); !path2.empty()) return {path2, 2.0f};
  return {resolve_(name), 1.0f};
}

bool TextureCache::alive(const std::string& key) const {
  if (textures_.count(key) || aheadDecoded_.count(key)) return true;
  auto it = madeByKey_.find(key);
  // A texture dropped from the cache may still be held outside; decoding it again would keep the
  // same picture twice.
  return it != madeByKey_.end() && !it->second.expired();
}

void TextureCache::submitAhead() {
  // Stays 0 when there is no limit or pixels are kept for good, and the test below then lets
  // everything through.
  std::size_t unsent = 0;
  if (unsentLimit_ > 0 && !keepPixels_)
    for (const auto& [key, tex] : aheadDecoded_) unsent += tex->rgba.size();
  if (unsent > unsentLimit_) return;  // the GPU takes them in first
  // On their way to a GPU, pictures are decoded one a worker at a time, so that few are held twice.
  const std::size_t inFlight =
      unsentLimit_ > 0 ? static_cast<std::size_t>(std::max(1, decoder_->workers())) : kAheadInFlight;
  while (aheadNext_ < aheadNames_.size() && decoder_->outstanding() < inFlight) {
    // With a budget of 100 MB, nothing more is sent once over 50 MB is live. aheadNext_ has not
    // moved yet, so the same name is tried at a later pump.
    if (liveBytes() > budget_ / 2) break;  // leave room for what the screens ask for
    const std::string& name = aheadNames_[aheadNext_++];
    auto [key, density] = keyFor(name);
    // A name skipped here is not looked at again until aheadNext_ goes back to 0.
    if (alive(key) || submitted_.count(key) || aheadFailed_.count(key)) continue;
    submitted_[key] = {name, density};
    decoder_->submit(key);
  }
}

void TextureCache::takeIn(PictureDecoder::Finished done) {
  auto it = submitted_.find(done.path);
  if (it == submitted_.end()) return;  // the list went on without it
  // A copy, since the erase below destroys the entry.
  const Ahead ahead = it->second;
  submitted_.erase(it);
  if (!done.image) {
    // Kept without logging: takeAhead() tells of it only if a screen asks for the picture.
    if (!done.failure.empty()) aheadFailed_[done.path] = std::move(done.failure);
    return;
  }
  // Over the budget it waits for a screen's own request, which weighs it again and says so.
  if (liveBytes() + done.image->rgba.size() > budget_ || alive(done.path)) return;
  if (auto tex = adopt(done.path, std::move(*done.image), ahead.name, ahead.density, &done.content))
    aheadDecoded_.emplace(done.path, std::move(tex));
}

// True while a texture read from a file outside the changing folder is alive and not on the new
// list, which means the screen before is still up.
bool TextureCache::pastScreenShowing() {
  for (const auto& m : made_) {
    if (m.key.empty() || wanted_.count(m.key)) continue;
    if (!changingFolder_.empty() && m.key.compare(0, changingFolder_.size(), changingFolder_) == 0) continue;
    if (!m.texture.expired()) return true;
  }
  return false;
}

int TextureCache::pump(double milliseconds) {
  int came = 0;
  // Before the first list wanted_ is empty, and trimming would drop every file picture only the
  // cache holds. It runs before pastScreenShowing(), so that what is left unwanted there is held
  // by someone else.
  if (listGiven_) trim();
  // The hold lasts at most kHoldAfterNewList pumps, so a texture that stays in use for long cannot
  // stop decoding ahead.
  const bool hold = decoder_ && pumpsSinceList_ < kHoldAfterNewList && pastScreenShowing();
  if (pumpsSinceList_ < kHoldAfterNewList) ++pumpsSinceList_;
  if (decoder_ && !hold) {
    submitAhead();
    decoder_->decodeHere(milliseconds);
    for (auto& done : decoder_->takeFinished()) {
      takeIn(std::move(done));
      ++came;
    }
    // The pictures just taken in have changed the live and unsent sums, so the limits are weighed
    // again and free places filled in the same frame.
    submitAhead();
  } else if (decoder_) {
    // During a hold nothing new is sent, but finished decodes are still taken in.
    for (auto& done : decoder_->takeFinished()) {
      takeIn(std::move(done));
      ++came;
    }
  }
  return came;
}

void TextureCache::trim() {
  std::erase_if(textures_, [this](auto& entry) {
    // Pictures from memory stay even when unwanted, as there is no file to read them from again.
    if (entry.second.use_count() != 1 || wanted_.count(entry.first) || fromMemory_.count(entry.first)) return false;
    letGoOfPixels(*entry.second);
    return true;
  });
  std::erase_if(aheadDecoded_, [this](auto& entry) {
    if (wanted_.count(entry.first)) return false;
    // decodedAhead() hands out these same textures, so the pixels are let go only when nobody else
    // holds one.
    if (entry.second.use_count() == 1) letGoOfPixels(*entry.second);
    return true;
  });
  std::erase_if(aheadFailed_, [this](const auto& entry) { return !wanted_.count(entry.first); });
}

// Counts the list's names that are neither alive nor failed, including those the decoder is
// working on.
std::size_t TextureCache::waitingAhead() {
  std::size_t n = 0;
  for (const auto& name : aheadNames_) {
    const std::string key = keyFor(name).first;
    n += !alive(key) && !aheadFailed_.count(key);
  }
  return n;
}

std::vector<std::shared_ptr<Texture>> TextureCache::decodedAhead() const {
  std::vector<std::shared_ptr<Texture>> out;
  out.reserve(aheadDecoded_.size());
  for (const auto& [key, tex] : aheadDecoded_) out.push_back(tex);
  return out;
}

std::shared_ptr<Texture> TextureCache::stillInUse(const std::string& key) {
  if (key.compare(0, changingFolder_.size(), changingFolder_) == 0) return nullptr;
  auto it = madeByKey_.find(key);
  if (it == madeByKey_.end()) return nullptr;
  // If someone still holds the texture it goes back into the cache, and later lookups find it
  // directly.
  auto tex = it->second.lock();
  if (tex) textures_.emplace(key, tex);
  return tex;
}

std::shared_ptr<Texture> TextureCache::takeAhead(const std::string& key, bool* failed) {
  *failed = false;
  if (decoder_ && submitted_.count(key)) {
    // Asked for while the decoder has it: a decode under way is waited for, a queued one is
    // done here.
    if (auto done = decoder_->claim(key)) takeIn(std::move(*done));
    else submitted_.erase(key);
  }
  if (auto it = aheadDecoded_.find(key); it != aheadDecoded_.end()) {
    auto tex = std::move(it->second);
    aheadDecoded_.erase(it);
    textures_.emplace(key, tex);
    return tex;
  }
  // The failure is told and forgotten: this request does not read the file a second time, but a
  // later one tries it again.
  if (auto it = aheadFailed_.find(key); it != aheadFailed_.end()) {
    tell(key, it->second);
    aheadFailed_.erase(it);
    *failed = true;
  }
  return nullptr;
}

// --------------------------------------------------------------------------- pixels on a GPU

void TextureCache::releasePixels(const std::function<bool(const Texture&)>& held) {
  if (keepPixels_) return;
  for (const auto& m : made_) {
    if (m.key.empty()) continue;  // from memory: nowhere to read it again
    auto t = m.texture.lock();
    // Passed over are canvases, whose pixels change, textures already emptied, and those that
    // held() does not confirm.
    if (!t || t->changing || t->rgba.empty() || !held(*t)) continue;
    letGoOfPixels(*t);
  }
}

// Leaves rgba empty with its capacity gone, which clear() would not do; width and height stay, so
// the texture can still be measured.
void TextureCache::letGoOfPixels(Texture& texture) {
  // Large buffers take the C library a millisecond or so each to give back: a worker does it.
  if (decoder_) decoder_->letGo(std::exchange(texture.rgba, {}));
  else std::vector<std::uint8_t>().swap(texture.rgba);
}

void TextureCache::keepPixels() {
  if (keepPixels_) return;
  // From here on releasePixels() does nothing, and submitAhead() no longer waits for unsent
  // pictures.
  keepPixels_ = true;
  restorePixels();
}

void TextureCache::restorePixels() {
  for (const auto& m : made_) {
    auto t = m.texture.lock();
    if (m.key.empty() || !t || !t->rgba.empty() || t->empty()) continue;
    // No admission check is passed: admit() would call liveBytes(), which erases from made_ under
    // this loop.
    auto img = load(m.key, {});
    // A file whose size has changed since is not used, because the texture's box and size describe
    // the old picture.
    if (img && img->width == t->width && img->height == t->height) t->rgba = std::move(img->rgba);
  }
}

// --------------------------------------------------------------------------- lookups

bool TextureCache::wantsDoubleDensity() const {
  return pixelsPerUnit_ && pixelsPerUnit_() >= kDoubleDensityFrom;
}

std::string TextureCache::doubleDensityPath(const std::string& name) const {
  // Only bare names have a 2x twin: "car.png" is looked for as "2x/car.png", while "ui/car.png"
  // gives an empty path.
  if (!wantsDoubleDensity() || name.empty() || name.find('/') != std::string::npos) return {};
  std::string path = resolve_("2x/" + name);
  // The maps are asked first, which spares a look at the disk for pictures already loaded.
  if (textures_.count(path) || aheadDecoded_.count(path) || files().isRegularFile(path)) return path;
  return {};
}

std::shared_ptr<Texture> TextureCache::addImage(const std::string& fileOrPath) {
  bool failed = false;
  if (std::string path2 = doubleDensityPath(fileOrPath); !path2.empty()) {
    if (auto it = textures_.find(path2); it != textures_.end()) return it->second;
    if (auto tex = takeAhead(path2, &failed)) return tex;
    if (auto tex = stillInUse(path2)) return tex;
    // When decoding ahead has already failed on the 2x file it is not read again; the plain
    // picture is tried instead.
    if (!failed) {
      auto tex = decode(path2, path2, [&](const PictureAdmission& admit) { return load(path2, admit); }, fileOrPath);
      if (tex) {
        // A 2x picture 200 pixels wide then measures 100 design units.
        tex->density = 2;
        return tex;
      }
    }
  }
  std::string path = resolve_(fileOrPath);
  if (auto it = textures_.find(path); it != textures_.end()) return it->second;
  if (auto tex = takeAhead(path, &failed)) return tex;
  if (failed) return nullptr;
  if (auto tex = stillInUse(path)) return tex;
  return decode(path, path, [&](const PictureAdmission& admit) { return load(path, admit); }, fileOrPath);
}

// Unlike doubleDensityPath(), takes no account of the screen's density or of what is loaded, only
// of the file.
std::string TextureCache::doubleDensityFile(const std::string& name) const {
  if (name.empty() || name.find('/') != std::string::npos) return {};
  std::string path = resolve_("2x/" + name);
  return files().isRegularFile(path) ? path : std::string();
}

std::shared_ptr<Texture> TextureCache::addImageFromMemory(std::span<const std::uint8_t> png, const std::string& name) {
  // The name itself is the key, unresolved. A second call with the same name returns the first
  // texture without looking at the new bytes.
  if (auto it = textures_.find(name); it != textures_.end()) return it->second;
  auto img = loadPngFromMemory(png.data(), png.size(), name,
                               [&](const PictureSize& size) { return admit(name, size); });
  if (!img) return nullptr;
  auto tex = adopt("", std::move(*img), name, 1);
  if (!tex) return nullptr;
  textures_.emplace(name, tex);
  fromMemory_.insert(name);
  return tex;
}

// Only looks in the cache: it loads nothing and does not see pictures decoded ahead. If the 2x
// file exists but is not cached, the plain entry is returned.
std::shared_ptr<Texture> TextureCache::getTextureForKey(const std::string& fileOrPath) const {
  if (std::string path2 = doubleDensityPath(fileOrPath); !path2.empty())
    if (auto it = textures_.find(path2); it != textures_.end()) return it->second;
  auto it = textures_.find(resolve_(fileOrPath));
  return it == textures_.end() ? nullptr : it->second;
}

// Gives up the cache's own hold only. Textures held elsewhere live on with their pixels, and their
// madeByKey_ entries stay so they can be found again.
void TextureCache::removeAllTextures() {
  for (auto& [key, tex] : textures_)
    if (tex.use_count() == 1) letGoOfPixels(*tex);
  textures_.clear();
  fromMemory_.clear();
  std::erase_if(madeByKey_, [](const auto& entry) { return entry.second.expired(); });
  aheadNext_ = 0;  // what went is decoded ahead again
}

std::vector<std::string> pictureFilesIn(const std::string& dir) {
  std::vector<std::string> names;
  // The 2x folder too: a browser on a sharp screen unpacks only the 2x pictures.
  for (const std::string& folder : {dir, dir + (dir.empty() || dir.back() == '/' ? "" : "/") + "2x"}) {
    // With an error code, a folder that cannot be opened gives an empty loop instead of an
    // exception, so a missing 2x folder is simply passed over.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(pathFromUtf8(folder), ec)) {
      const std::string n = utf8FromPath(e.path().filename());
      if (e.path().extension() == ".png" && n.front() != '_') names.push_back(n);
    }
  }
  std::sort(names.begin(), names.end());
  // A picture found in both folders is listed once; unique() drops only neighbours, so the sort
  // must come first.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

}  // namespace eng
