#pragma once
// Touch ids for a host's fingers: touch 0 is the mouse; fingers get 1, 2, ... in the order they
// go down, numbering starting again at 1 once every finger is up. A finger is known by the id its
// platform gives it (SDL's finger id, a browser touch's identifier).

#include <cstdint>
#include <map>

namespace eng {

class FingerIds {
 public:
  // The touch id of a finger going down (a new one unless it is down already).
  int down(std::int64_t finger) {
    auto it = ids_.find(finger);
    if (it != ids_.end()) return it->second;
    if (ids_.empty()) next_ = 1;
    int id = next_++;
    ids_[finger] = id;
    return id;
  }
  // The touch id of a finger that is down, or -1 for one that never went down here.
  int find(std::int64_t finger) const {
    auto it = ids_.find(finger);
    return it == ids_.end() ? -1 : it->second;
  }
  // The finger is up (or cancelled); returns its touch id, or -1.
  int up(std::int64_t finger) {
    int id = find(finger);
    ids_.erase(finger);
    return id;
  }
  bool empty() const { return ids_.empty(); }

 private:
  std::map<std::int64_t, int> ids_;
  int next_ = 1;
};

}  // namespace eng
