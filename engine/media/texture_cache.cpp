#include "engine/media/texture_cache.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/platform/file_service.h"
#include "engine/platform/path_text.h"

namespace eng {

namespace {
std::string megabytes(std::size_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB"; }
}  // namespace

TextureCache::TextureCache(std::function<std::string(const std::string&)> resolve, std::size_t budgetBytes)
    : resolve_(std::move(resolve)), budget_(budgetBytes) {
  if (!resolve_) resolve_ = [](const std::string& s) { return s; };
}

std::size_t TextureCache::liveBytes() {
  std::erase_if(made_, [](const std::weak_ptr<Texture>& t) { return t.expired(); });
  std::size_t total = 0;
  for (const auto& weak : made_)
    if (auto t = weak.lock()) total += t->rgba.size();
  return total;
}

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

std::shared_ptr<Texture> TextureCache::decode(const std::string& key, const std::string& messageName,
                                              const std::function<std::optional<Image>(const PictureAdmission&)>& load,
                                              const std::string& name) {
  auto img = load([&](const PictureSize& size) { return admit(messageName, size); });
  if (!img) return nullptr;
  std::shared_ptr<Texture> tex;
  try {
    tex = std::make_shared<Texture>(std::move(*img), name);
  } catch (const std::bad_alloc&) {
    log::error("cannot load picture " + messageName + ": out of memory; it is not shown");
    return nullptr;
  }
  textures_.emplace(key, tex);
  made_.push_back(tex);
  madeByKey_[key] = tex;
  peak_ = std::max(peak_, liveBytes());
  return tex;
}

void TextureCache::decodeAhead(std::vector<std::string> names) {
  aheadNames_ = std::move(names);
  aheadNext_ = 0;
}

std::pair<std::string, float> TextureCache::keyFor(const std::string& name) const {
  if (std::string path2 = doubleDensityPath(name); !path2.empty()) return {path2, 2.0f};
  return {resolve_(name), 1.0f};
}

bool TextureCache::alive(const std::string& key) const {
  if (textures_.count(key) || aheadDecoded_.count(key)) return true;
  auto it = madeByKey_.find(key);
  return it != madeByKey_.end() && !it->second.expired();
}

int TextureCache::decodeSome(double milliseconds) {
  using clock = std::chrono::steady_clock;
  const auto start = clock::now();
  int decoded = 0;
  while (aheadNext_ < aheadNames_.size()) {
    if (std::chrono::duration<double, std::milli>(clock::now() - start).count() >= milliseconds) break;
    if (liveBytes() > budget_ / 2) break;  // leave room for what the screens ask for
    const std::string& name = aheadNames_[aheadNext_++];
    auto [keyFound, density] = keyFor(name);
    const std::string key = keyFound;  // a lambda may not capture a structured binding (clang before 16)
    if (alive(key)) continue;
    ++decoded;
    if (auto tex = decode(key, key, [&](const PictureAdmission& admit) { return loadPng(key, admit); }, name)) {
      tex->density = density;
      textures_.erase(key);  // waits apart until asked for
      aheadDecoded_.emplace(key, std::move(tex));
    }
  }
  return decoded;
}

bool TextureCache::wantsDoubleDensity() const {
  return pixelsPerUnit_ && pixelsPerUnit_() >= kDoubleDensityFrom;
}

std::string TextureCache::doubleDensityPath(const std::string& name) const {
  if (!wantsDoubleDensity() || name.empty() || name.find('/') != std::string::npos) return {};
  std::string path = resolve_("2x/" + name);
  if (textures_.count(path) || files().isRegularFile(path)) return path;
  return {};
}

std::shared_ptr<Texture> TextureCache::addImage(const std::string& fileOrPath) {
  if (!aheadDecoded_.empty()) {
    auto key = keyFor(fileOrPath).first;
    if (auto it = aheadDecoded_.find(key); it != aheadDecoded_.end()) {
      auto tex = std::move(it->second);
      aheadDecoded_.erase(it);
      textures_.emplace(key, tex);
      return tex;
    }
  }
  if (std::string path2 = doubleDensityPath(fileOrPath); !path2.empty()) {
    if (auto it = textures_.find(path2); it != textures_.end()) return it->second;
    auto tex = decode(path2, path2, [&](const PictureAdmission& admit) { return loadPng(path2, admit); }, fileOrPath);
    if (tex) {
      tex->density = 2;
      return tex;
    }
  }
  std::string path = resolve_(fileOrPath);
  if (auto it = textures_.find(path); it != textures_.end()) return it->second;
  return decode(path, path, [&](const PictureAdmission& admit) { return loadPng(path, admit); }, fileOrPath);
}

std::string TextureCache::doubleDensityFile(const std::string& name) const {
  if (name.empty() || name.find('/') != std::string::npos) return {};
  std::string path = resolve_("2x/" + name);
  return files().isRegularFile(path) ? path : std::string();
}

std::shared_ptr<Texture> TextureCache::addImageFromMemory(std::span<const std::uint8_t> png, const std::string& name) {
  if (auto it = textures_.find(name); it != textures_.end()) return it->second;
  return decode(name, name,
                [&](const PictureAdmission& admit) { return loadPngFromMemory(png.data(), png.size(), name, admit); },
                name);
}

std::shared_ptr<Texture> TextureCache::getTextureForKey(const std::string& fileOrPath) const {
  if (std::string path2 = doubleDensityPath(fileOrPath); !path2.empty())
    if (auto it = textures_.find(path2); it != textures_.end()) return it->second;
  auto it = textures_.find(resolve_(fileOrPath));
  return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeAllTextures() {
  textures_.clear();
  std::erase_if(madeByKey_, [](const auto& entry) { return entry.second.expired(); });
  aheadNext_ = 0;  // what went is decoded ahead again
}

std::vector<std::string> pictureFilesIn(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(pathFromUtf8(dir), ec)) {
    const std::string n = utf8FromPath(e.path().filename());
    if (e.path().extension() == ".png" && n.front() != '_') names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace eng
