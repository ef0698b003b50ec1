// Containers: a frame (a group box with its caption, or a borderless area), and a tab
// control whose pages each hold controls. The children of a page are shown only while its
// tab is the current one; their boxes are relative to the tab control's top-left corner.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Control.h"

namespace toolkit {

class Frame : public Container {
public:
    Frame(Form& owner, std::string name, Container* parent = nullptr, bool border = true)
        : Container(owner, std::move(name), ControlKind::Frame, parent), border_(border) {}

    // A frame without border shows neither its edge nor its caption.
    bool Border() const { return border_; }

private:
    bool border_;
};

class TabControl;

class TabPage : public Container {
public:
    TabPage(Form& owner, std::string name, TabControl& tabs, int index);
    int Index() const { return index_; }

private:
    int index_;
};

class TabControl : public Container {
public:
    // One tab per caption, in one row; the first is current.
    TabControl(Form& owner, std::string name, const std::vector<std::string>& captions,
               Container* parent = nullptr);

    int TabCount() const { return static_cast<int>(pages_.size()); }
    const std::string& TabCaption(int index) const { return captions_.at(static_cast<size_t>(index)); }
    TabPage& Page(int index) { return *pages_.at(static_cast<size_t>(index)); }

    int Tab() const { return current_; }
    // Makes another tab current (by the user or from code); raises OnClick(previous tab).
    void SetTab(int index);

    std::function<void(int previousTab)> OnClick;

private:
    std::vector<std::string> captions_;
    std::vector<std::unique_ptr<TabPage>> pages_;
    int current_ = 0;
};

}  // namespace toolkit
