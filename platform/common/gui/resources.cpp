#include "platform/gui/resources.hpp"

#include "platform/text.hpp"

#include <atomic>
#include <stdexcept>

namespace varo::platform::gui {

namespace {

std::atomic<const ResourceModule*> installed{nullptr};

template <class T>
const T& byName(const std::vector<T>& list, std::string_view name, const char* what) {
    for (const T& item : list) {
        if (equalsIgnoreCase(item.name, name)) {
            return item;
        }
    }
    throw std::out_of_range(std::string(what) + " resource not found: " + std::string(name));
}

} // namespace

const ControlTemplate* DialogTemplate::control(int id) const {
    for (const ControlTemplate& item : controls) {
        if (item.id == id) {
            return &item;
        }
    }
    return nullptr;
}

const DialogTemplate& ResourceModule::dialog(std::string_view name) const {
    return byName(dialogs, name, "dialog");
}

const MenuTemplate& ResourceModule::menu(std::string_view name) const {
    return byName(menus, name, "menu");
}

const AcceleratorTemplate& ResourceModule::accelerator(std::string_view name) const {
    return byName(accelerators, name, "accelerator");
}

const ImageResource& ResourceModule::image(std::string_view name, ImageKind kind) const {
    for (const ImageResource& item : images) {
        if (item.kind == kind && equalsIgnoreCase(item.name, name)) {
            return item;
        }
    }
    throw std::out_of_range(std::string(kind == ImageKind::icon ? "icon" : "bitmap") +
                            " resource not found: " + std::string(name));
}

void setResourceModule(const ResourceModule* module) {
    installed.store(module);
}

const ResourceModule& resourceModule() {
    const ResourceModule* module = installed.load();
    if (module == nullptr) {
        throw std::logic_error("no resource module installed");
    }
    return *module;
}

} // namespace varo::platform::gui
