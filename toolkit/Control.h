// Base of the portable controls: a name, a kind, a caption, visibility, enabled state and
// a box in twips relative to the container that holds it (or to the form). A binding may
// attach a ControlPeer, which is told what changed, so it updates only that.
#pragma once

#include <string>
#include <vector>

namespace toolkit {

class Form;
class Control;
class Container;

// The kinds of control a binding is made for, one factory entry each.
enum class ControlKind {
    Timer, Label, Image, ListBox, FileListBox, DirListBox, DriveListBox, Button,
    OptionButton, Frame, TabControl, TabPage, MenuItem, MediaPlayer
};

// What a change notice says changed. Index names the entry for ItemAdded and ItemRemoved.
enum class Change {
    Items,        // the whole list was replaced (cleared, or grown by many at once)
    ItemsMerged,  // entries inserted among the others; the selection kept with its entries
    ItemAdded,    // one entry inserted at Index
    ItemRemoved,  // the entry at Index removed
    Selection,    // selected entry or entries, or the current entry
    Caption,
    Bounds,
    Visible,      // the control's own flag, or a container above it
    Enabled,      // likewise
    Checked,      // check mark, option value, current tab
    Look,         // font, colours, border, alignment, stretching
    Picture,      // an image's picture
    NextPicture,  // the pictures an image will probably show next, or its interval
    Interval,     // a timer's interval
    Filling       // a list began or ended being filled from a folder
};

struct ChangeNotice {
    Change What;
    int Index = -1;
};

class ControlPeer {
public:
    virtual ~ControlPeer() = default;
    virtual void StateChanged(Control& control, const ChangeNotice& notice) = 0;
};

class Control {
public:
    Control(Form& owner, std::string name, ControlKind kind, Container* parent = nullptr);
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    virtual ~Control();

    const std::string& Name() const { return name_; }
    ControlKind Kind() const { return kind_; }
    Form& Owner() const { return owner_; }
    // The frame or tab page that holds this control; null when it lies on the form.
    Container* Parent() const { return parent_; }

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& text);

    // The control's own flags, as the window set them.
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Whether it is seen and can be used: its own flag and that of every container above.
    bool Shown() const;
    bool Usable() const;

    float Left() const { return left_; }
    float Top() const { return top_; }
    float Width() const { return width_; }
    float Height() const { return height_; }
    void SetLeft(float v);
    void SetTop(float v);
    void SetWidth(float v);
    void SetHeight(float v);
    void SetBounds(float left, float top, float width, float height);
    // Left and top relative to the form's client area, through every container.
    float FormLeft() const;
    float FormTop() const;

    void AttachPeer(ControlPeer* peer) { peer_ = peer; }
    ControlPeer* Peer() const { return peer_; }

protected:
    // Tells the peer what changed.
    void Changed(Change what, int index = -1);

private:
    friend class Container;
    // A container above changed its visibility or enabled state.
    virtual void InheritedChange(Change what);

    Form& owner_;
    std::string name_;
    ControlKind kind_;
    Container* parent_;
    ControlPeer* peer_ = nullptr;
    std::string caption_;
    bool visible_ = true;
    bool enabled_ = true;
    float left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};

// A control that holds others (a frame, a tab page): their boxes are relative to its own,
// and they follow its visibility and enabled state.
class Container : public Control {
public:
    using Control::Control;
    ~Container() override;
    const std::vector<Control*>& Children() const { return children_; }

private:
    friend class Control;
    void InheritedChange(Change what) override;
    void Adopt(Control* c) { children_.push_back(c); }
    void Release(Control* c);

    std::vector<Control*> children_;
};

}  // namespace toolkit
