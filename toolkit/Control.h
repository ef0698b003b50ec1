// Base of the portable controls: a name, visibility and a box in twips.
// A binding may attach a ControlPeer to mirror the state into a real control.
#pragma once

#include <string>

namespace toolkit {

class Form;
class Control;

class ControlPeer {
public:
    virtual ~ControlPeer() = default;
    virtual void StateChanged(Control& control) = 0;
};

class Control {
public:
    Control(Form& owner, std::string name);
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    virtual ~Control();

    const std::string& Name() const { return name_; }
    Form& Owner() const { return owner_; }

    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    float Left() const { return left_; }
    float Top() const { return top_; }
    float Width() const { return width_; }
    float Height() const { return height_; }
    void SetLeft(float v);
    void SetTop(float v);
    void SetWidth(float v);
    void SetHeight(float v);
    void SetBounds(float left, float top, float width, float height);

    void AttachPeer(ControlPeer* peer) { peer_ = peer; }
    ControlPeer* Peer() const { return peer_; }

protected:
    // Tells the peer and the owner's window that something visible changed.
    void Changed();

private:
    Form& owner_;
    std::string name_;
    ControlPeer* peer_ = nullptr;
    bool visible_ = true;
    float left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};

}  // namespace toolkit
