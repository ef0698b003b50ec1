// One entry per kind of control, each making that kind's binding. Child-control bindings
// create their real control only when the control is first shown.
#include "win32/bindings/BindingFactory.h"

#include "toolkit/Image.h"
#include "toolkit/Timer.h"
#include "win32/bindings/ButtonBinding.h"
#include "win32/bindings/DirListBinding.h"
#include "win32/bindings/DriveListBinding.h"
#include "win32/bindings/FrameBinding.h"
#include "win32/bindings/ImageBinding.h"
#include "win32/bindings/LabelBinding.h"
#include "win32/bindings/ListBinding.h"
#include "win32/bindings/MediaPlayerBinding.h"
#include "win32/bindings/MenuBinding.h"
#include "win32/bindings/OptionButtonBinding.h"
#include "win32/bindings/TabBinding.h"
#include "win32/bindings/TimerBinding.h"

namespace win32 {

namespace {

using Maker = std::unique_ptr<ControlBinding> (*)(toolkit::Control&, BindingContext&);

std::unique_ptr<ControlBinding> MakeTimer(toolkit::Control& c, BindingContext& ctx) {
    return std::make_unique<TimerBinding>(ctx.window, ctx.nextTimerId++, static_cast<toolkit::Timer&>(c));
}

std::unique_ptr<ControlBinding> MakeImage(toolkit::Control& c, BindingContext& ctx) {
    return std::make_unique<ImageBinding>(static_cast<toolkit::Image&>(c), ctx.host);
}

std::unique_ptr<ControlBinding> MakeLabel(toolkit::Control&, BindingContext&) {
    return std::make_unique<LabelBinding>();
}

std::unique_ptr<ControlBinding> MakeMenuItem(toolkit::Control&, BindingContext& ctx) {
    return std::make_unique<MenuItemBinding>(ctx.menus);
}

// A binding whose constructor takes the control and the host.
template <typename B>
std::unique_ptr<ControlBinding> MakeChild(toolkit::Control& c, BindingContext& ctx) {
    return std::make_unique<B>(c, ctx.host);
}

struct Entry {
    toolkit::ControlKind kind;
    Maker make;
};

constexpr Entry kTable[] = {
    {toolkit::ControlKind::Timer, MakeTimer},
    {toolkit::ControlKind::Image, MakeImage},
    {toolkit::ControlKind::Label, MakeLabel},
    {toolkit::ControlKind::ListBox, MakeChild<ListBinding>},
    {toolkit::ControlKind::FileListBox, MakeChild<ListBinding>},
    {toolkit::ControlKind::DirListBox, MakeChild<DirListBinding>},
    {toolkit::ControlKind::DriveListBox, MakeChild<DriveListBinding>},
    {toolkit::ControlKind::Button, MakeChild<ButtonBinding>},
    {toolkit::ControlKind::OptionButton, MakeChild<OptionButtonBinding>},
    {toolkit::ControlKind::Frame, MakeChild<FrameBinding>},
    {toolkit::ControlKind::TabControl, MakeChild<TabControlBinding>},
    {toolkit::ControlKind::TabPage, MakeChild<TabPageBinding>},
    {toolkit::ControlKind::MenuItem, MakeMenuItem},
    {toolkit::ControlKind::MediaPlayer, MakeChild<MediaPlayerBinding>},
};

}  // namespace

std::unique_ptr<ControlBinding> MakeBinding(toolkit::Control& control, BindingContext& context) {
    for (const Entry& e : kTable)
        if (e.kind == control.Kind()) return e.make(control, context);
    return nullptr;
}

}  // namespace win32
