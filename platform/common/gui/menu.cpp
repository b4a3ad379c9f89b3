#include "platform/gui/menu.hpp"

#include "platform/gui/shell_window.hpp"

namespace varo::platform::gui {

namespace {

MenuItem itemFrom(const MenuItemTemplate& source) {
    MenuItem item;
    item.id = source.id;
    item.caption = source.caption;
    item.separator = source.separator;
    for (const auto& child : source.popup) {
        item.popup.push_back(itemFrom(child));
    }
    return item;
}

// The item with a command id, in a menu or a popup and the popups within.
template <class Items> auto find(Items& items, int id) -> decltype(&items.front()) {
    for (auto& item : items) {
        if (item.id == id && !item.separator && id != 0) {
            return &item;
        }
        if (auto* inner = find(item.popup, id)) {
            return inner;
        }
    }
    return nullptr;
}

} // namespace

Accelerator::Accelerator(std::string_view resourceName)
    : resource_(&resourceModule().accelerator(resourceName)) {}

std::optional<int> Accelerator::command(unsigned virtualKey, unsigned modifiers) const {
    for (const AcceleratorEntry& entry : resource_->entries) {
        if (entry.virtualKey == virtualKey && entry.modifiers == modifiers) {
            return entry.command;
        }
    }
    return std::nullopt;
}

Menu::Menu(std::string_view resourceName) {
    const MenuTemplate& source = resourceModule().menu(resourceName);
    name_ = source.name;
    for (const auto& item : source.items) {
        items_.push_back(itemFrom(item));
    }
}

Menu::~Menu() = default;

MenuItem* Menu::findItem(int id) {
    return find(items_, id);
}

const MenuItem* Menu::item(int id) const {
    return find(items_, id);
}

void Menu::registerItem(int id, HyperLabel label) {
    if (MenuItem* found = findItem(id)) {
        found->label = std::move(label);
    }
}

void Menu::registerPopup(int position, HyperLabel label) {
    if (position >= 0 && position < static_cast<int>(items_.size())) {
        items_[static_cast<std::size_t>(position)].label = std::move(label);
    }
}

void Menu::enableItem(int id, bool enabled) {
    if (MenuItem* found = findItem(id)) {
        found->enabled = enabled;
        changed();
    }
}

void Menu::checkItem(int id, bool checked) {
    if (MenuItem* found = findItem(id)) {
        found->checked = checked;
        changed();
    }
}

void Menu::setAccelerator(std::shared_ptr<Accelerator> accelerator) {
    accelerator_ = std::move(accelerator);
}

void Menu::changed() {
    if (attachedTo_ != nullptr && attachedTo_->peer() != nullptr) {
        attachedTo_->peer()->setMenu(this);
    }
}

} // namespace varo::platform::gui
