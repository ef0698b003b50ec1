// One entry per kind of control, each making that kind's binding.
#include "win32/bindings/binding_factory.h"

#include "toolkit/Image.h"
#include "toolkit/Timer.h"
#include "win32/bindings/image_binding.h"
#include "win32/bindings/label_binding.h"
#include "win32/bindings/timer_binding.h"

namespace win32 {

namespace {

using Maker = std::unique_ptr<ControlBinding> (*)(toolkit::Control&, BindingContext&);

std::unique_ptr<ControlBinding> MakeTimer(toolkit::Control& c, BindingContext& ctx) {
    return std::make_unique<TimerBinding>(ctx.window, ctx.nextTimerId++, static_cast<toolkit::Timer&>(c));
}

std::unique_ptr<ControlBinding> MakeImage(toolkit::Control& c, BindingContext&) {
    return std::make_unique<ImageBinding>(static_cast<toolkit::Image&>(c));
}

std::unique_ptr<ControlBinding> MakeLabel(toolkit::Control&, BindingContext&) {
    return std::make_unique<LabelBinding>();
}

struct Entry {
    toolkit::ControlKind kind;
    Maker make;
};

// Lists and the other kinds the display window holds hidden need no real control.
constexpr Entry kTable[] = {
    {toolkit::ControlKind::Timer, MakeTimer},
    {toolkit::ControlKind::Image, MakeImage},
    {toolkit::ControlKind::Label, MakeLabel},
};

}  // namespace

std::unique_ptr<ControlBinding> MakeBinding(toolkit::Control& control, BindingContext& context) {
    for (const Entry& e : kTable)
        if (e.kind == control.Kind()) return e.make(control, context);
    return nullptr;
}

}  // namespace win32
