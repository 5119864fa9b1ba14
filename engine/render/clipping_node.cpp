#include "engine/render/clipping_node.h"

#include "engine/render/renderer.h"

namespace eng {

std::shared_ptr<ClippingNode> ClippingNode::create(NodePtr stencil) {
  return std::make_shared<ClippingNode>(std::move(stencil));
}

ClippingNode::ClippingNode(NodePtr stencil) : stencil_(std::move(stencil)) {}

ClippingNode::~ClippingNode() { stopStencil(); }

// Stops the stencil if we started it and no running parent has taken it since.
void ClippingNode::stopStencil() {
  if (enteredStencil_ && stencil_ && stencil_->isRunning()) {
    Node* parent = stencil_->getParent();
    if (!parent || !parent->isRunning()) stencil_->onExit();
  }
  enteredStencil_ = false;
}

void ClippingNode::setStencil(NodePtr stencil) {
  if (stencil == stencil_) return;
  stopStencil();
  stencil_ = std::move(stencil);
  if (isRunning() && stencil_ && !stencil_->isRunning()) {
    stencil_->onEnter();
    enteredStencil_ = true;
  }
}

void ClippingNode::onEnter() {
  Node::onEnter();  // children first: a stencil that is also our descendant is started there
  if (stencil_ && !stencil_->isRunning()) {
    stencil_->onEnter();
    enteredStencil_ = true;
  }
}

void ClippingNode::onExit() {
  stopStencil();
  Node::onExit();
}

void ClippingNode::visit(Renderer& renderer, const Affine& parentToWorld) {
  if (!isVisible()) return;
  // Inside a stencil, a clipping node's children simply shape that stencil.
  if (renderer.isDrawingStencil()) {
    Node::visit(renderer, parentToWorld);
    return;
  }
  if (!stencil_ || !stencil_->isVisible()) {
    if (inverted_) Node::visit(renderer, parentToWorld);
    return;
  }
  Affine world = parentToWorld * getNodeToParentTransform();
  renderer.beginClip(threshold_, inverted_);
  stencil_->visit(renderer, world);
  renderer.beginClipContent();
  Node::visit(renderer, parentToWorld);
  renderer.endClip();
}

}  // namespace eng
