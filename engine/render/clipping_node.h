#pragma once
// A clipping node draws its children only where its stencil is drawn (or, inverted, only where it
// is not). The stencil is any node (a sprite, or a plain node with sprites in it); it is drawn with
// the clipping node's transform, as if it were a child, but it is not a child: the same node may
// also be an ordinary child elsewhere (even of this clipping node's own subtree).
//
// Alpha threshold 1 (the default) counts every pixel of the stencil's quads, transparent ones
// too, so a sprite stencil clips to its rectangle. Below 1, only stencil pixels whose alpha is
// above the threshold count, so a sprite stencil clips to its silhouette.
//
// Without a stencil (or with an invisible one) nothing is inside: a plain clipping node draws
// nothing, an inverted one draws its children unclipped. Clipping nodes nest.

#include <memory>

#include "engine/core/node.h"

namespace eng {

class ClippingNode : public Node {
 public:
  static std::shared_ptr<ClippingNode> create(NodePtr stencil = nullptr);
  explicit ClippingNode(NodePtr stencil = nullptr);
  ~ClippingNode() override;
  const char* className() const override { return "Clip"; }

  void setStencil(NodePtr stencil);
  Node* getStencil() const { return stencil_.get(); }
  void setInverted(bool inverted) { inverted_ = inverted; }
  bool isInverted() const { return inverted_; }
  void setAlphaThreshold(float threshold) { threshold_ = threshold; }
  float getAlphaThreshold() const { return threshold_; }

  // The stencil lives with the clipping node: it enters and leaves the running tree with it (when
  // it is not already running elsewhere), so its actions and schedules run.
  void onEnter() override;
  void onExit() override;
  void visit(Renderer& renderer, const Affine& parentToWorld) override;

 private:
  void stopStencil();

  NodePtr stencil_;
  bool inverted_ = false;
  float threshold_ = 1;
  bool enteredStencil_ = false;  // we started the stencil, so we stop it
};

}  // namespace eng
