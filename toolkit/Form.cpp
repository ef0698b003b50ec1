// Window life and the pointer-move filter shared by every window.
#include "Form.h"

#include <algorithm>

namespace toolkit {

bool Form::RequestClose(CloseReason reason) {
    if (unloaded_) return true;
    const bool refused = Form_QueryUnload(reason);
    // The handler may wait on a dialog, during which another close (a log-off) can go
    // ahead: the window is then gone and must not be unloaded a second time.
    if (unloaded_) return true;
    if (refused) return false;
    unloaded_ = true;
    Form_Unload();
    if (peer_) peer_->Destroy();
    return true;
}

void Form::SetPointerPosition(int screenX, int screenY) {
    havePointer_ = true;
    pointerX_ = screenX;
    pointerY_ = screenY;
}

void Form::RaiseMouseMove(int screenX, int screenY) {
    // Windows also sends move messages when a window appears under the pointer or the
    // pointer is shown or hidden; only a real change of position is a movement.
    if (havePointer_ && screenX == pointerX_ && screenY == pointerY_) return;
    SetPointerPosition(screenX, screenY);
    if (!unloaded_) Form_MouseMove();
}

float Form::Width() const { return peer_ ? peer_->Width() : 0.0f; }
float Form::Height() const { return peer_ ? peer_->Height() : 0.0f; }
float Form::TwipsPerPixel() const { return peer_ ? peer_->TwipsPerPixel() : 15.0f; }
std::intptr_t Form::Handle() const { return peer_ ? peer_->Handle() : 0; }

void Form::FadeIn(int ms) {
    if (peer_) peer_->FadeIn(ms);
}

void Form::Unregister(Control* c) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), c), controls_.end());
}

}  // namespace toolkit
