#include "serial/about_dialog.hpp"

#include "serial/converter_values.hpp"
#include "shared/free_memory.hpp"

namespace varo::serial {

namespace {
const char* const dialogCaption = "Varo - Feuerwehrverwaltung";
}

_AboutDialog::_AboutDialog(gui::Window* owner) : DialogWindow(owner, "_AboutDialog", true) {
    gui::Font large{"MS Sans Serif", 10};
    theFixedIcon1 = &bind<gui::FixedIcon>(100, "THEFIXEDICON1");
    theFixedIcon1->setImage(gui::Icon("VAROICON"));
    theFixedText1 = &bind<gui::FixedText>(101, "THEFIXEDTEXT1");
    theFixedText1->setFont(large);
    theFixedText2 = &bind<gui::FixedText>(102, "THEFIXEDTEXT2");
    theFixedText3 = &bind<gui::FixedText>(103, "THEFIXEDTEXT3");
    theFixedText5 = &bind<gui::FixedText>(104, "THEFIXEDTEXT5");
    freeMemoryText = &bind<gui::FixedText>(105, "FREEMEMORYTEXT");
    theFixedText4 = &bind<gui::FixedText>(106, "THEFIXEDTEXT4");
    freeResourcesText = &bind<gui::FixedText>(107, "FREERESOURCESTEXT");
    okButton = &bind<gui::PushButton>(108, "OKBUTTON");
    setCaption(dialogCaption);
    setHyperLabel(gui::HyperLabel{"_ABOUTDIALOG", dialogCaption, {}, {}});
    postInit();
}

AboutDialog::AboutDialog(gui::Window* owner) : _AboutDialog(owner) {
    onButton(108, [this] { okButtonClicked(); });
    freeResourcesText->setCaption(shared::freeResources());
    freeMemoryText->setCaption(shared::freeMemory());
    theFixedText2->setCaption("Version " + std::string(programVersion));
}

} // namespace varo::serial
