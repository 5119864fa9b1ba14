/*
 * Keeps the host's methods in a map keyed by class, name and signature, and looks them up afresh
 * at each call. Registration checks the signature's return type; the variant index (0 for void, 1
 * for boolean) makes a lookup of the wrong kind count as not found. Focus events go straight to
 * two optional callbacks.
 */
#include "engine/platform/activity.h"

#include "engine/core/log.h"

namespace eng {
namespace {

// The type must be the single character after the first ')': in "()V" that is at 1, and 1 + 2
// equals the size 3, while "()VV" fails with size 4. The parameters are not checked.
bool returns(const std::string& sig, char type) {
  auto close = sig.find(')');
  return !sig.empty() && sig.front() == '(' && close != std::string::npos && close + 2 == sig.size() &&
         sig.back() == type;
}

}  // namespace

void Activity::provideVoid(const std::string& cls, const std::string& name, const std::string& sig,
                           std::function<void()> method) {
  if (!returns(sig, 'V') || !method) {
    log::error("activity: refused to register " + cls + "." + name + " with signature \"" + sig +
               "\" as a void method");
    return;
  }
  // Registering the same key again replaces the earlier method.
  methods_[{cls, name, sig}] = std::move(method);
}

void Activity::provideBool(const std::string& cls, const std::string& name, const std::string& sig,
                           std::function<bool()> method) {
  if (!returns(sig, 'Z') || !method) {
    log::error("activity: refused to register " + cls + "." + name + " with signature \"" + sig +
               "\" as a boolean method");
    return;
  }
  methods_[{cls, name, sig}] = std::move(method);
}

const Activity::Method* Activity::find(const std::string& cls, const std::string& name, const std::string& sig,
                                       size_t kind) {
  auto it = methods_.find({cls, name, sig});
  const Method* m = it != methods_.end() && it->second.index() == kind ? &it->second : nullptr;
  // Told before the method runs, so nested calls are reported after the outer one.
  if (onCall) onCall(cls, name, sig, m != nullptr);
  return m;
}

bool Activity::callStaticVoidMethod(const std::string& cls, const std::string& name, const std::string& sig) {
  const Method* m = find(cls, name, sig, 0);
  if (!m) return false;
  auto fn = std::get<0>(*m);  // a copy: the method may register or replace methods
  fn();
  return true;
}

std::optional<bool> Activity::callStaticBooleanMethod(const std::string& cls, const std::string& name,
                                                      const std::string& sig) {
  const Method* m = find(cls, name, sig, 1);
  if (!m) return std::nullopt;
  // Copied as in callStaticVoidMethod, so replacing the entry cannot destroy the function while it
  // runs.
  auto fn = std::get<1>(*m);
  return fn();
}

void Activity::notifyFocusLost() {
  if (volumeOff) volumeOff();
}

void Activity::notifyFocusGained() {
  if (volumeOn) volumeOn();
}

}  // namespace eng
