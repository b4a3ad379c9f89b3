// The console operator as a program run on a Linux console meets it: unattended, and with an
// admin at a terminal.
#include "platform/gui/boxes.hpp"
#include "platform/gui/dialog_window.hpp"
#include "platform/gui/headless.hpp"
#include "tests/gui/test_module.hpp"

#include "platform/text.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace varo::platform::gui {
namespace {

// An admin who gives these answers, then ends the input.
class TypedAnswers : public headless::Terminal {
  public:
    explicit TypedAnswers(std::deque<std::string> lines) : lines_(std::move(lines)) {}
    std::optional<std::string> ask(std::string_view question) override {
        questions.emplace_back(question);
        if (lines_.empty()) {
            return std::nullopt;
        }
        std::string line = lines_.front();
        lines_.pop_front();
        return line;
    }
    std::vector<std::string> questions;

  private:
    std::deque<std::string> lines_;
};

// The programs' own reader of answers: the console's question on standard input.
class ConsoleReader : public headless::Terminal {
  public:
    std::optional<std::string> ask(std::string_view question) override {
        return consoleAsk(question);
    }
};

// A standard descriptor (input or output) replaced by another for the life of the object.
class StandardReplaced {
  public:
    StandardReplaced(int standard, int replacement) : standard_(standard), saved_(dup(standard)) {
        dup2(replacement, standard);
    }
    ~StandardReplaced() {
        dup2(saved_, standard_);
        close(saved_);
    }
    StandardReplaced(const StandardReplaced&) = delete;
    StandardReplaced& operator=(const StandardReplaced&) = delete;

  private:
    int standard_;
    int saved_;
};

// SIGPIPE ignored for the life of the object, as the programs ignore it.
class SigpipeIgnored {
  public:
    SigpipeIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &before_);
    }
    ~SigpipeIgnored() { sigaction(SIGPIPE, &before_, nullptr); }
    SigpipeIgnored(const SigpipeIgnored&) = delete;
    SigpipeIgnored& operator=(const SigpipeIgnored&) = delete;

  private:
    struct sigaction before_ {};
};

// The dialog that only its buttons end; each button ends it with its own id.
class Choice : public DialogWindow {
  public:
    explicit Choice(bool hideCancel = false) : DialogWindow(nullptr, "Choice", true) {
        bind<FixedText>(100, "TEXT");
        bind<PushButton>(101, "INSTALL");
        auto& cancel = bind<PushButton>(102, "ABBRUCH");
        onButton(101, [this] { endDialog(101); });
        onButton(102, [this] { endDialog(102); });
        if (hideCancel) {
            cancel.hide();
        }
    }
};

// A dialog with a close box and a button that ends it with its own id.
class Closable : public DialogWindow {
  public:
    Closable() : DialogWindow(nullptr, "Form", true) {
        bind<PushButton>(108, "OK");
        onButton(108, [this] { endDialog(108); });
    }
};

class ConsoleOperatorTest : public ::testing::Test {
  protected:
    ConsoleOperatorTest() { setResourceModule(&testModule()); }
    ~ConsoleOperatorTest() override { setResourceModule(nullptr); }

    void useTerminal(std::deque<std::string> lines) {
        terminal = std::make_unique<TypedAnswers>(std::move(lines));
        console = headless::ConsoleOperator(terminal.get());
    }

    std::unique_ptr<TypedAnswers> terminal;
    headless::ConsoleOperator console{nullptr};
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

TEST_F(ConsoleOperatorTest, PressesTheLastVisibleButtonOfADialogWithoutCloseBox) {
    Choice offer;
    testing::internal::CaptureStdout();
    offer.show();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[Auswahl] Neue Version? -> Abbruch\n");
    EXPECT_EQ(offer.result(), 102);

    Choice forced(true);
    testing::internal::CaptureStdout();
    forced.show();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[Auswahl] Neue Version? -> Installieren\n");
    EXPECT_EQ(forced.result(), 101);
}

TEST_F(ConsoleOperatorTest, AnAdminAtTheTerminalChoosesTheButton) {
    useTerminal({"x", "7", "1", "", "2"});
    Choice offer;
    testing::internal::CaptureStdout();
    offer.show();
    const int info =
        InfoBox(nullptr, "Hinweis", "Update wurde erfolgreich durchgef\xfchrt !").show();
    const int question = TextBox(nullptr, "Beenden", "Wirklich ?", 36).show();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(offer.result(), 101) << "wrong answers are asked again";
    EXPECT_EQ(info, box::idOk) << "an empty answer takes the default";
    EXPECT_EQ(question, box::idNo);
    EXPECT_EQ(printed, "[Auswahl]\n  Neue Version?\n  1: Installieren\n  2: Abbruch\n"
                       "-> Installieren\n"
                       "[Hinweis] Update wurde erfolgreich durchgef\xc3\xbchrt !\n  1: OK\n-> OK\n"
                       "[Beenden] Wirklich ?\n  1: Yes\n  2: No\n-> No\n");
    EXPECT_EQ(terminal->questions,
              (std::vector<std::string>{
                  "Auswahl 1-2 [Abbruch]: ", "Auswahl 1-2 [Abbruch]: ", "Auswahl 1-2 [Abbruch]: ",
                  "Auswahl 1-1 [OK]: ", "Auswahl 1-2 [Yes]: "}));
}

// A dialog with a close box offers Cancel after its buttons: choosing it cancels the dialog and
// presses no button.
TEST_F(ConsoleOperatorTest, TheChoiceAfterTheButtonsCancelsADialogWithCloseBox) {
    useTerminal({"2"});
    Closable form;
    testing::internal::CaptureStdout();
    form.show();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(form.result(), box::idCancel);
    EXPECT_EQ(printed, "[Formular]\n  1: OK\n  2: Cancel\n-> Cancel\n");
    EXPECT_EQ(terminal->questions, std::vector<std::string>{"Auswahl 1-2 [Cancel]: "});
}

TEST_F(ConsoleOperatorTest, WhenTheInputEndsTheUnattendedAnswersTakeOver) {
    useTerminal({});
    DialogWindow form(nullptr, "Form", true);
    testing::internal::CaptureStdout();
    form.show();
    const int question = TextBox(nullptr, "Beenden", "Wirklich ?", 36).show();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(form.result(), box::idCancel);
    EXPECT_EQ(question, box::idYes);
    EXPECT_EQ(printed, "[Formular]\n  1: Cancel\n-> Cancel\n[Beenden] Wirklich ? -> Yes\n");
    EXPECT_EQ(terminal->questions.size(), 1u);
}

// A console whose reader has gone (a launcher's log reader that ended) shows nothing: a box
// there is not asked at the terminal, whatever the admin typed ahead, and takes its default.
TEST_F(ConsoleOperatorTest, ABoxTheConsoleDoesNotTakeIsAnsweredAsWithoutTerminal) {
    useTerminal({"2", "1"});
    const SigpipeIgnored ignored;
    int output[2];
    ASSERT_EQ(pipe(output), 0);
    close(output[0]);
    int question = 0;
    Choice offer;
    {
        const StandardReplaced closedConsole(STDOUT_FILENO, output[1]);
        close(output[1]);
        question = TextBox(nullptr, "Beenden", "Wirklich ?", 36).show();
        offer.show();
    }
    EXPECT_EQ(question, box::idYes);
    EXPECT_EQ(offer.result(), 102);
    EXPECT_TRUE(terminal->questions.empty());
}

// A question that the console does not take gets no answer from what was typed ahead (nobody
// saw what it asked); the operator then answers as without a terminal.
TEST(ConsoleQuestion, AQuestionTheConsoleDoesNotTakeGetsNoAnswer) {
    const SigpipeIgnored ignored;
    int input[2];
    int output[2];
    ASSERT_EQ(pipe(input), 0);
    ASSERT_EQ(pipe(output), 0);
    close(output[0]);
    ASSERT_EQ(write(input[1], "2\n", 2), 2);
    std::optional<std::string> answer;
    {
        const StandardReplaced in(STDIN_FILENO, input[0]);
        const StandardReplaced out(STDOUT_FILENO, output[1]);
        answer = consoleAsk("Auswahl 1-2 [Yes]: ");
    }
    close(input[0]);
    close(input[1]);
    close(output[1]);
    EXPECT_EQ(answer, std::nullopt);
}

// Several questions in a row through the programs' own reader, each with an answer that is not
// its default: a line end of one answer left unread would answer the next question at once.
struct AnswersAtAConsole {
    const char* name;
    bool terminal;   // a pseudo-terminal as standard input, else a pipe
    bool typedAhead; // all answers there before the first question, else each after its question
};

TEST_F(ConsoleOperatorTest, QuestionsInARowEachTakeTheirOwnAnswerFromStandardInput) {
    const AnswersAtAConsole cases[] = {
        {"a pipe with every answer typed ahead", false, true},
        {"a terminal, each answer typed when its question shows", true, false},
    };
    const std::vector<std::string> answers = {"2", "3", "2"};
    constexpr unsigned yesNoCancel = 0x03;
    const std::string question = "Auswahl 1-3 [Yes]: ";
    for (const AnswersAtAConsole& given : cases) {
        SCOPED_TRACE(given.name);
        int input = -1;
        int typing = -1;
        if (given.terminal) {
            typing = posix_openpt(O_RDWR | O_NOCTTY);
            ASSERT_GE(typing, 0);
            ASSERT_EQ(grantpt(typing), 0);
            ASSERT_EQ(unlockpt(typing), 0);
            input = open(ptsname(typing), O_RDWR | O_NOCTTY);
        } else {
            int fds[2];
            ASSERT_EQ(pipe(fds), 0);
            input = fds[0];
            typing = fds[1];
        }
        ASSERT_GE(input, 0);
        int output[2];
        ASSERT_EQ(pipe(output), 0);
        const auto type = [typing](const std::string& line) {
            const std::string typed = line + "\n";
            return write(typing, typed.data(), typed.size()) == static_cast<ssize_t>(typed.size());
        };
        if (given.typedAhead) {
            for (const std::string& answer : answers) {
                ASSERT_TRUE(type(answer));
            }
        }
        // Reads what the console shows; types the next answer when the next question shows.
        std::size_t questions = 0;
        std::thread admin([&, watched = output[0]] {
            std::string shown;
            char buffer[256];
            for (ssize_t got; (got = read(watched, buffer, sizeof buffer)) > 0;) {
                shown.append(buffer, static_cast<std::size_t>(got));
                for (std::size_t at = shown.find(question); at != std::string::npos;
                     at = shown.find(question)) {
                    shown.erase(0, at + question.size());
                    if (!given.typedAhead && questions < answers.size()) {
                        type(answers[questions]);
                    }
                    ++questions;
                }
            }
        });
        ConsoleReader reader;
        console = headless::ConsoleOperator(&reader);
        std::vector<int> chosen;
        {
            const StandardReplaced in(STDIN_FILENO, input);
            const StandardReplaced out(STDOUT_FILENO, output[1]);
            close(output[1]);
            for (int i = 0; i < 3; ++i) {
                chosen.push_back(TextBox(nullptr, "Frage", "Weiter ?", yesNoCancel).show());
            }
        }
        admin.join(); // the console has closed: it reads to the end
        close(output[0]);
        close(input);
        close(typing);
        EXPECT_EQ(questions, answers.size());
        EXPECT_EQ(chosen, (std::vector<int>{box::idNo, box::idCancel, box::idNo}));
    }
}

} // namespace
} // namespace varo::platform::gui
