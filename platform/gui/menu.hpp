#pragma once
// Menus and accelerator tables, built from the program's resources.
#include "platform/gui/graphics.hpp"
#include "platform/gui/resources.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varo::platform::gui {

class Window;

class Accelerator {
  public:
    explicit Accelerator(std::string_view resourceName);
    virtual ~Accelerator() = default;
    // The command of a key with these modifiers, if the table has one.
    std::optional<int> command(unsigned virtualKey, unsigned modifiers) const;
    const AcceleratorTemplate& resource() const { return *resource_; }

  private:
    const AcceleratorTemplate* resource_;
};

struct MenuItem {
    int id = 0;
    std::string caption;
    bool separator = false;
    bool enabled = true;
    bool checked = false;
    HyperLabel label;
    std::vector<MenuItem> popup;
};

class Menu {
  public:
    explicit Menu(std::string_view resourceName);
    virtual ~Menu();
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    const std::string& name() const { return name_; }
    const std::vector<MenuItem>& items() const { return items_; }
    // The item with this command id anywhere in the menu; nullptr when there is none.
    const MenuItem* item(int id) const;

    // Gives an item (by command id) or a popup of the menu bar (by position) its label.
    void registerItem(int id, HyperLabel label);
    void registerPopup(int position, HyperLabel label);
    void enableItem(int id, bool enabled);
    void checkItem(int id, bool checked);

    void setAccelerator(std::shared_ptr<Accelerator> accelerator);
    const Accelerator* accelerator() const { return accelerator_.get(); }
    // The toolkit's automatic update of the menu from the active child window; kept as set.
    void setAutoUpdate(int mode) { autoUpdate_ = mode; }
    int autoUpdate() const { return autoUpdate_; }

  private:
    friend class ShellWindow;
    MenuItem* findItem(int id);
    void changed();

    std::string name_;
    std::vector<MenuItem> items_;
    std::shared_ptr<Accelerator> accelerator_;
    int autoUpdate_ = 1;
    Window* attachedTo_ = nullptr;
};

} // namespace varo::platform::gui
