#include "shared/error_handler.hpp"

#include "platform/diagnostics.hpp"

#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace varo::shared {
namespace {

using platform::Date;
using platform::LocalTime;

// Records the tones and debugger lines instead of sounding and printing them.
class RecordedSignals : public platform::Signals {
  public:
    RecordedSignals() { platform::setSignals(this); }
    ~RecordedSignals() override { platform::setSignals(nullptr); }
    RecordedSignals(const RecordedSignals&) = delete;
    RecordedSignals& operator=(const RecordedSignals&) = delete;
    void tone(unsigned frequencyHz, unsigned milliseconds) override {
        tones.emplace_back(frequencyHz, milliseconds);
    }
    void debugOutput(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::pair<unsigned, unsigned>> tones;
    std::vector<std::string> lines;
};

class ErrorHandlerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ErrorSystem& system = errorSystem();
        system = ErrorSystem{};
        system.programVersion = "1.0-17.01.10-Build001";
        system.debug = &debug;
        system.message = [this](std::string_view text) { messages.emplace_back(text); };
    }

    std::string errorLog() const { return world.readFile("ERROR.TXT"); }

    test::ScratchWorld world;
    test::ManualClock clock{LocalTime{Date::fromYmd(2010, 1, 17), 8, 5, 9, 0}};
    test::ClockScope clockScope{clock};
    bool debug = false;
    std::vector<std::string> messages;
    RecordedSignals signals;
};

ErrorInfo openFailure(int osCode) {
    ErrorInfo error = makeError(gencode::open, "Datei gesperrt");
    error.osCode = osCode;
    error.canDefault = true;
    return error;
}

TEST_F(ErrorHandlerTest, SharingViolationThatCanDefaultOnlyMarksANetworkError) {
    errorSystem().beep = true;
    EXPECT_FALSE(defError(openFailure(32)));
    EXPECT_TRUE(errorSystem().networkError);
    EXPECT_FALSE(std::filesystem::exists(world.hostPath() / "ERROR.TXT"));
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(signals.tones.empty());

    ErrorInfo appendLock = makeError(gencode::appendLock, "");
    appendLock.canDefault = true;
    EXPECT_FALSE(defError(appendLock));
}

TEST_F(ErrorHandlerTest, OtherOpenFailureIsLoggedAndBreaksIntoTheRecoveryBlock) {
    bool after = false;
    const auto recovered = recoveryBlock([&] {
        defError(openFailure(5));
        after = true;
    });
    ASSERT_TRUE(recovered.has_value());
    EXPECT_EQ(recovered->osCode, 5);
    EXPECT_FALSE(after);
    EXPECT_FALSE(errorSystem().networkError);
    const std::string log = errorLog();
    EXPECT_TRUE(log.starts_with("17.01.2010 | 08:05:09 | > Varo-Serial <\r\n"
                                "Error Code:  OPEN ERROR\r\nDatei gesperrt\r\n"));
    EXPECT_NE(log.find("Varo-FMS-Version : 1.0-17.01.10-Build001\r\n"), std::string::npos);
    EXPECT_TRUE(log.ends_with("\r\n\r\n" + std::string(55, '-') + "\r\n"));
}

// The two network cases pass back only when the operation can take a default; otherwise they
// are handled as every other error: tones, log entry, the owner destroyed, the break.
TEST_F(ErrorHandlerTest, NetworkCasesThatCannotDefaultGetTheFullHandling) {
    struct Window : ErrorOwner {
        int destroyed = 0;
        std::string describe() const override { return "COMMWINDOW"; }
        void destroy() override { ++destroyed; }
    };
    ErrorInfo sharing = openFailure(32);
    sharing.canDefault = false;
    ErrorInfo appendLock = makeError(gencode::appendLock, "Satz gesperrt");
    appendLock.canDefault = false;
    errorSystem().beep = true;
    for (ErrorInfo error : {sharing, appendLock}) {
        SCOPED_TRACE(error.genCode);
        signals.tones.clear();
        messages.clear();
        std::filesystem::remove(world.hostPath() / "ERROR.TXT");
        Window window;
        error.methodSelf = &window;
        const auto recovered = recoveryBlock([&] { defError(error); });
        ASSERT_TRUE(recovered.has_value());
        EXPECT_EQ(recovered->genCode, error.genCode);
        EXPECT_FALSE(errorSystem().networkError);
        EXPECT_NE(errorLog().find("> Varo-Serial <\r\nError Code:  " + genCodeText(error.genCode) +
                                  "\r\n" + error.description),
                  std::string::npos);
        EXPECT_EQ(window.destroyed, 1);
        EXPECT_EQ(messages, (std::vector<std::string>{"Killing:COMMWINDOW", "Killed :COMMWINDOW"}));
        // Three rising tones of one tick (1/18 s) each.
        EXPECT_EQ(signals.tones, (std::vector<std::pair<unsigned, unsigned>>{
                                     {440, 1000 / 18}, {494, 1000 / 18}, {523, 1000 / 18}}));
    }

    errorSystem().beep = false;
    signals.tones.clear();
    recoveryBlock([&] { defError(sharing); });
    EXPECT_TRUE(signals.tones.empty());
}

TEST_F(ErrorHandlerTest, WithoutRecoveryBlockItJumpsToTheArmedRestartPointElseEndsTheProgram) {
    {
        RestartPointArming armed;
        EXPECT_THROW(defError(makeError(gencode::bound, "Index")), RestartJump);
    }
    try {
        defError(makeError(gencode::bound, "Index"));
        FAIL() << "the handler returned";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.exitCode, gencode::bound);
        EXPECT_EQ(errorSystem().exitCode, gencode::bound);
    }
}

TEST_F(ErrorHandlerTest, AnErrorOnAnotherThreadNeverJumpsToTheRestartPoint) {
    RestartPointArming armed;
    bool endedThread = false;
    std::thread worker([&] {
        try {
            defError(makeError(gencode::read, "ReadFile"));
        } catch (const WorkerThreadEnd& end) {
            endedThread = end.error.genCode == gencode::read;
        }
    });
    worker.join();
    EXPECT_TRUE(endedThread);
}

TEST_F(ErrorHandlerTest, OwnerOfTheFailedMethodIsDestroyedBetweenTheTwoMessages) {
    struct Window : ErrorOwner {
        std::vector<std::string>* messages = nullptr;
        std::string describe() const override { return "COMMWINDOW"; }
        void destroy() override { messages->push_back("destroyed"); }
    } window;
    window.messages = &messages;
    ErrorInfo error = makeError(gencode::argument, "");
    error.methodSelf = &window;
    recoveryBlock([&] { defError(error); });
    EXPECT_EQ(messages,
              (std::vector<std::string>{"Killing:COMMWINDOW", "destroyed", "Killed :COMMWINDOW"}));
}

TEST_F(ErrorHandlerTest, WithErrorLoggingOffErrorTxtIsNotTouched) {
    errorSystem().errorLog = false;
    recoveryBlock([] { defError(makeError(gencode::write, "")); });
    EXPECT_FALSE(std::filesystem::exists(world.hostPath() / "ERROR.TXT"));
}

TEST_F(ErrorHandlerTest, ForeignExceptionBecomesAWrongClassErrorNamingTheHandler) {
    const auto recovered = recoveryBlock([] { throw std::out_of_range("slot 1001"); });
    ASSERT_TRUE(recovered.has_value());
    EXPECT_EQ(recovered->genCode, gencode::wrongClass);
    EXPECT_EQ(recovered->funcSym, "DEFERROR");
    EXPECT_EQ(recovered->arg, "slot 1001");
    EXPECT_EQ(recovered->argNum, 1);
    EXPECT_NE(errorLog().find("Function: DEFERROR\r\nArgument: slot 1001\r\n"), std::string::npos);
}

TEST_F(ErrorHandlerTest, CallStackListsAtMostFiveFramesAndNoneWithoutALineNumber) {
    ErrorInfo deep = makeError(gencode::bound, "");
    deep.callStack.clear();
    for (std::uint32_t depth = 1; depth <= 7; ++depth) {
        deep.callStack.push_back({"ROUTINE" + std::to_string(depth), depth * 10});
    }
    debug = true;
    recoveryBlock([&] { defError(deep); });
    const std::string log = errorLog();
    EXPECT_NE(log.find("Debugging ist an\r\n" + std::string(41, '-') +
                       "\r\nCallStack: \r\nROUTINE1 (Line: 10)\r\n"),
              std::string::npos);
    EXPECT_NE(log.find("ROUTINE5 (Line: 50)\r\n\r\n"), std::string::npos);
    EXPECT_EQ(log.find("ROUTINE6"), std::string::npos);

    ErrorInfo unknown = makeError(gencode::bound, "ohne Zeile");
    unknown.callStack = {{"ROUTINE", 0}};
    recoveryBlock([&] { defError(unknown); });
    EXPECT_EQ(errorLog().find("CallStack: ", log.size()), std::string::npos);
}

TEST(ErrorMessage, LinesAppearOnlyUnderTheirConditions) {
    ErrorInfo warning;
    warning.severity = 1;
    warning.description = "Nur ein Hinweis";

    ErrorInfo full;
    full.severity = 2;
    full.genCode = gencode::open;
    full.description = "kein Zugriff";
    full.subsystem = "DBFCDX";
    full.subCode = 1001;
    full.subCodeText = "open";
    full.operation = "DBUSEAREA";
    full.funcSym = "USE";
    full.fileName = std::string(45, 'F');
    full.arg = "KONST";
    full.argType = typecode::string;
    full.argNum = 2;
    full.argTypeReq = typecode::longint;

    const std::pair<ErrorInfo, std::string> cases[] = {
        {warning, "WARNING :  Nur ein Hinweis\r\nDescription: Nur ein Hinweis\r\n"},
        {full, "Error Code:  OPEN ERROR\r\nkein Zugriff\r\n"
               "Subsystem: DBFCDX\r\n"
               "Error Subcode: 1001 (open)\r\n"
               "Operation: DBUSEAREA\r\n"
               "Function: USE\r\n"
               "Filename: " +
                   std::string(40, 'F') +
                   "\r\n"
                   "Argument: KONST\r\nType: STRING\r\n"
                   "Argument Number: 2\r\n"
                   "Requested type: LONGINT\r\n"
                   "Description: kein Zugriff\r\n"},
    };
    for (const auto& [error, expected] : cases) {
        EXPECT_EQ(errorMessage(error), expected);
    }
}

} // namespace
} // namespace varo::shared

namespace varo::shared {
namespace {

TEST(QOutError, DumpsEveryFieldOnALineOfItsOwnToTheDebuggerOutput) {
    RecordedSignals signals;
    ErrorInfo error;
    error.subsystem = "BASE";
    error.subCode = 1003;
    error.genCode = gencode::open;
    error.osCode = 32;
    error.severity = 2;
    error.canDefault = true;
    error.operation = "FOPEN";
    error.description = "gesperrt";
    error.fileName = "KONST.DBF";
    error.tries = 3;
    error.funcSym = "USE";
    error.fileHandle = 7;
    error.argNum = 1;
    error.subCodeText = "open";
    error.arg = "KONST";
    error.argType = typecode::string;
    error.argTypeReq = typecode::longint;
    error.maxSize = 512;
    error.substituteType = typecode::pointer;
    error.callFuncSym = "DBUSEAREA";
    qoutError(error);
    const std::string dashes(20, '-');
    EXPECT_EQ(signals.lines,
              (std::vector<std::string>{"Error Object created:",       dashes,
                                        "SubSystem       :BASE",       "SubCode         :1003",
                                        "GenCode         :OPEN ERROR", "OsCode          :32",
                                        "Severity        :2",          "CanDefault      :.T.",
                                        "CanRetry        :.F.",        "CanSubstitute   :.F.",
                                        "Operation       :FOPEN",      "Description     :gesperrt",
                                        "FileName        :KONST.DBF",  "Tries           :3",
                                        "FuncSym         :USE",        "FileHandle      :7",
                                        "ArgNum          :1",          "FuncPtr         :0",
                                        "SubCodeText     :open",       "Arg             :KONST",
                                        "ArgType         :STRING",     "ArgTypeReq      :LONGINT",
                                        "MaxSize         :512",        "SubstituteType  :PTR",
                                        "CallFuncSym     :DBUSEAREA",  dashes}));
}

TEST(MakeError, TheRaisingRoutineAndLineBecomeTheNearestActivation) {
    const ErrorInfo error = makeError(gencode::argument, "x");
    const auto line = __LINE__ - 1;
    ASSERT_EQ(error.callStack.size(), 1u);
    EXPECT_EQ(error.callStack.front().line, static_cast<std::uint32_t>(line));
    EXPECT_NE(error.callStack.front().routine.find("TestBody"), std::string::npos);
    EXPECT_EQ(error.severity, 2);
}

} // namespace
} // namespace varo::shared
