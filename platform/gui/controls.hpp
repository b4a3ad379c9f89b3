#pragma once
// The controls of dialogs and data windows. Each is bound to a control of its window's dialog
// resource by id (Window::bind) and reports its events to that window.
#include "platform/gui/window.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace varo::platform::gui {

// A control's value: none, a logical, a number or a text.
using Value = std::variant<std::monostate, bool, long long, std::string>;

class Control : public Widget {
  public:
    ~Control() override;
    int id() const { return id_; }
    const std::string& name() const { return hyperLabel().name; }
    Window& ownerWindow() const { return owner_; }

    virtual Value value() const;               // the default: the control's text
    virtual void setValue(const Value& value); // the default: the value's text

    // Runs the control's validation (set with setValidator); true when it passes or has none.
    bool performValidations();
    void setValidator(std::function<bool(Control&)> validator) {
        validator_ = std::move(validator);
    }
    // The label that describes a failed validation.
    const HyperLabel& status() const { return status_; }
    void setStatus(HyperLabel status) { status_ = std::move(status); }

    void setToolTip(std::string_view tip);
    const std::string& toolTip() const { return toolTip_; }

    std::shared_ptr<void> keepAlive() override { return owner_.keepAlive(); }

  protected:
    Control(Window& owner, int id, std::string_view name);
    bool isChild() const override { return true; }
    int referenceHeight() const override;
    void notified(const Notification& notification) override;
    // The control has ended with its window (its peer is gone, nothing reaches it any more): a
    // control that holds something of its own that runs or stays open releases it here.
    virtual void ended() {}

  private:
    friend class Window;
    void ownerEnded() {
        detachPeer();
        ended();
    }

    Window& owner_;
    int id_;
    std::function<bool(Control&)> validator_;
    HyperLabel status_;
    std::string toolTip_;
};

class FixedText : public Control {
  public:
    FixedText(Window& owner, int id, std::string_view name) : Control(owner, id, name) {}
    std::string className() const override { return "FIXEDTEXT"; }
};

class GroupBox : public Control {
  public:
    GroupBox(Window& owner, int id, std::string_view name) : Control(owner, id, name) {}
    std::string className() const override { return "GROUPBOX"; }
};

class FixedIcon : public Control {
  public:
    FixedIcon(Window& owner, int id, std::string_view name) : Control(owner, id, name) {}
    std::string className() const override { return "FIXEDICON"; }
    void setImage(const Icon& icon);
};

class FixedBitmap : public Control {
  public:
    FixedBitmap(Window& owner, int id, std::string_view name) : Control(owner, id, name) {}
    std::string className() const override { return "FIXEDBITMAP"; }
    void setImage(const Bitmap& bitmap);
    // Draws a picture stretched over the whole control, as the runtime's StretchBitmap does: it
    // stays until the control is painted again, so a window draws it in its expose handler.
    void drawStretched(const ImageResource& picture);
};

class PushButton : public Control {
  public:
    PushButton(Window& owner, int id, std::string_view name) : Control(owner, id, name) {}
    std::string className() const override { return "PUSHBUTTON"; }
};

class CheckBox : public Control {
  public:
    CheckBox(Window& owner, int id, std::string_view name) : Control(owner, id, name) {}
    std::string className() const override { return "CHECKBOX"; }
    bool checked() const;
    void setChecked(bool checked);
    Value value() const override { return checked(); }
    void setValue(const Value& value) override;
};

class RadioButton : public Control {
  public:
    RadioButton(Window& owner, int id, std::string_view name) : Control(owner, id, name) {}
    std::string className() const override { return "RADIOBUTTON"; }
    bool checked() const;
    void setChecked(bool checked);
};

// A group of radio buttons, each standing for a value; the group's value is that of the
// button that is checked.
class RadioButtonGroup : public Control {
  public:
    RadioButtonGroup(Window& owner, int id, std::string_view name,
                     std::vector<std::pair<RadioButton*, Value>> buttons)
        : Control(owner, id, name), buttons_(std::move(buttons)) {}
    std::string className() const override { return "RADIOBUTTONGROUP"; }
    Value value() const override;               // none when no button is checked
    void setValue(const Value& value) override; // checks the button of this value only
    const std::vector<std::pair<RadioButton*, Value>>& buttons() const { return buttons_; }

  private:
    std::vector<std::pair<RadioButton*, Value>> buttons_;
};

// A drop-down list of shown texts, each with a value.
class ComboBox : public Control {
  public:
    ComboBox(Window& owner, int id, std::string_view name) : Control(owner, id, name) {}
    std::string className() const override { return "COMBOBOX"; }
    void addItem(std::string_view text, Value value);
    void addItem(std::string_view text) { addItem(text, std::string(text)); }
    std::size_t itemCount() const { return items_.size(); }
    int selectedIndex() const;
    void selectIndex(int index);
    std::string selectedText() const;           // "" when nothing is selected
    Value value() const override;               // none when nothing is selected
    void setValue(const Value& value) override; // selects the first item of this value

  private:
    std::vector<std::pair<std::string, Value>> items_;
};

class Edit : public Control {
  public:
    std::string currentText() const { return caption(); }
    void setCurrentText(std::string_view text) { setCaption(text); }
    std::pair<int, int> selection() const;
    void setSelection(int start, int end);

  protected:
    Edit(Window& owner, int id, std::string_view name) : Control(owner, id, name) {}
};

// A single-line edit. Its value is its text, or the number in it for a numeric edit (an empty
// numeric edit holds 0). A picture ("9999") formats what the user types.
class SingleLineEdit : public Edit {
  public:
    SingleLineEdit(Window& owner, int id, std::string_view name) : Edit(owner, id, name) {}
    std::string className() const override { return "SINGLELINEEDIT"; }
    const std::string& picture() const { return picture_; }
    void setPicture(std::string_view picture) { picture_ = picture; }
    bool numeric() const { return numeric_; }
    void setNumeric(bool numeric) { numeric_ = numeric; }
    Value value() const override;
    void setValue(const Value& value) override;

  private:
    std::string picture_;
    bool numeric_ = false;
};

class MultiLineEdit : public Edit {
  public:
    MultiLineEdit(Window& owner, int id, std::string_view name) : Edit(owner, id, name) {}
    std::string className() const override { return "MULTILINEEDIT"; }
    void scrollPageDown();
};

// A browse grid. The toolkit keeps its switches; the data it browses is the program's.
class DataBrowser : public Control {
  public:
    DataBrowser(Window& owner, int id, std::string_view name) : Control(owner, id, name) {}
    std::string className() const override { return "DATABROWSER"; }
    void enableGrid(bool on) { grid_ = on; }
    void enableHorizontalScroll(bool on) { horizontalScroll_ = on; }
    void enableVerticalScroll(bool on) { verticalScroll_ = on; }
    bool gridEnabled() const { return grid_; }
    bool horizontalScrollEnabled() const { return horizontalScroll_; }
    bool verticalScrollEnabled() const { return verticalScroll_; }

  private:
    bool grid_ = false;
    bool horizontalScroll_ = false;
    bool verticalScroll_ = false;
};

// The runtime's picture formatting: the text laid into a picture of template characters
// (9 and # digits, A letters, N letters and digits, X and ! any character, ! in upper case) and
// literal characters. Characters that do not fit their place are dropped; the result ends
// where the text runs out.
std::string transformPicture(std::string_view text, std::string_view picture);

} // namespace varo::platform::gui
