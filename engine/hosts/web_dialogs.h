#pragma once
// The host's dialogs in a browser, with the browser's own boxes: confirm() for a yes/no question,
// alert() for a message, and for the parental gate a sum whose answer a grown-up types in.

#include <cstdint>
#include <functional>

#include "engine/platform/dialogs.h"

namespace eng {

class WebDialogs : public Dialogs {
 public:
  explicit WebDialogs(std::function<uint32_t()> random) : random_(std::move(random)) {}

  bool askYesNo(const std::string& name, const std::string& title, const std::string& text) override;
  void showMessage(const std::string& name, const std::string& title, const std::string& text) override;
  // Two sums in a row; a child typing at random gets through almost never.
  bool parentalGate() override;

 private:
  std::function<uint32_t()> random_;
};

}  // namespace eng
