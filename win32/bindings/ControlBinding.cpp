// Redrawing and painting of the controls a window draws itself (labels, images).
#include "win32/bindings/ControlBinding.h"

namespace win32 {

void ControlBinding::Repaint(const toolkit::Control& control) {
    if (const toolkit::Container* container = control.Parent()) {
        if (auto* holder = dynamic_cast<ControlBinding*>(container->Peer())) holder->RepaintChildren();
        return;
    }
    if (toolkit::FormPeer* peer = control.Owner().Peer()) peer->Redraw();
}

void PaintDrawnLayer(const std::vector<toolkit::Control*>& controls, const toolkit::Container* parent,
                     const PaintContext& ctx, ControlBinding::Layer layer) {
    for (toolkit::Control* c : controls) {
        if (c->Parent() != parent || !c->Shown()) continue;
        auto* binding = dynamic_cast<ControlBinding*>(c->Peer());
        if (binding && binding->PaintLayer() == layer) binding->Paint(*c, ctx);
    }
}

void PaintDrawnControls(const std::vector<toolkit::Control*>& controls, const toolkit::Container* parent,
                        const PaintContext& ctx) {
    for (auto layer : {ControlBinding::Pictures, ControlBinding::Texts}) PaintDrawnLayer(controls, parent, ctx, layer);
}

}  // namespace win32
