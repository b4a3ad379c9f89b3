// The console operator as a program run on a Linux console meets it.
#include "platform/gui/boxes.hpp"
#include "platform/gui/dialog_window.hpp"
#include "platform/gui/headless.hpp"
#include "tests/gui/test_module.hpp"

#include <gtest/gtest.h>

namespace varo::platform::gui {
namespace {

class ConsoleOperatorTest : public ::testing::Test {
  protected:
    ConsoleOperatorTest() { setResourceModule(&testModule()); }
    ~ConsoleOperatorTest() override { setResourceModule(nullptr); }

    headless::ConsoleOperator console;
    headless::BackendScope scope{console};
};

TEST_F(ConsoleOperatorTest, PrintsEachBoxInUtf8AndTakesItsDefaultAnswer) {
    testing::internal::CaptureStdout();
    const int info = InfoBox(nullptr, "Hinweis", "Einstellungen gespeichert f\xfcr Com2").show();
    const int question = TextBox(nullptr, "Beenden", "Wirklich ?", 36).show();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(info, box::idOk);
    EXPECT_EQ(question, box::idYes);
    EXPECT_EQ(printed, "[Hinweis] Einstellungen gespeichert f\xc3\xbcr Com2 -> OK\n"
                       "[Beenden] Wirklich ? -> Yes\n");
}

TEST_F(ConsoleOperatorTest, CancelsAModalDialogThatWaitsForInput) {
    DialogWindow form(nullptr, "Form", true);
    testing::internal::CaptureStdout();
    form.show();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[Formular] -> Cancel\n");
    EXPECT_FALSE(form.exists());
    EXPECT_EQ(form.result(), box::idCancel);
}

} // namespace
} // namespace varo::platform::gui
