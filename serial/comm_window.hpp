#pragma once
// COMMWINDOW: the converter window, a child of the shell window built from the dialog resource
// "CommWindow". In setup mode it edits and stores the line settings and the duplicate window; in
// operation it opens the configured port through the device of its receiving edit control, and
// a one-second timer takes every accepted packet out of the receive ring, shows and logs it as
// "Scan-OK:[...]" and pokes it to the main program in the scanner conversation; the edit control
// shows the newest lines of the log. Simulation is operation with a timer that fires once.
//
// Everything runs on the GUI thread. The timer's run waits with WARTE, so other handlers (the
// edit control's receive notification, buttons, further ticks) run meanwhile: nested ticks are
// turned away by a program-wide guard, and leaveTimer ends a run whose operation was ended.
#include "serial/serial.hpp"
#include "serial/serial_mle.hpp"
#include "shared/dialog_extensions.hpp"

#include <optional>
#include <string>

namespace varo::serial {

class CommWindow : public shared::DataWindow, public ReceivingOwner {
  public:
    // mode: none for setup, false for simulation, true for operation ("Normalbetrieb"). In
    // operation and simulation the port is opened at once; a failure ends the window. opener
    // opens the port (tests give a fake).
    CommWindow(gui::Window& owner, std::optional<bool> mode = std::nullopt,
               PortOpener opener = platform::openSerialPort);
    std::string className() const override { return "COMMWINDOW"; }

    // Operation ends: timer off, leaveTimer set, port closed, test buttons off, the shell's
    // system-menu Close item enabled again. The window stays until it is ended.
    void endButton();
    // "Schliessen": endButton() while in operation, then the window ends.
    void exitButton();
    // "Einstellungen Speichern": the controls into the running settings and the settings store;
    // a duplicate window outside 100 to 10000 ms becomes 1000.
    void saveParams();
    // Opens and sets up the port and enables its receive events; on failure the window ends
    // (with an error box, or in autostart a log line).
    void betrieb();
    // One run: forwards the packets of the receive ring for at least 0.6 s, then shows the log.
    void timer() override;
    // "Sende Scancode" and "Sende Kommando": test pokes, only in operation.
    void pbSendScan();
    void pbSendCommand();
    // Switches the evaluation mode; there is only the one, so nothing changes.
    void auswerterModus();

    // In operation or simulation: the edit control reads what the port receives.
    bool inBetrieb() const override { return inBetrieb_; }
    bool simulation = false; // the timer fires once
    bool initial = false;    // the window is set up
    // Shown in the "-- TIMER --" debug line; nothing sets them.
    bool fmsBereit = false;
    int timeout = 0;
    int nFmsAbfrage = 0;
    // Set by endButton(): a timer run under way returns at its next look, and the shell's close
    // handling leaves this window alone.
    bool leaveTimer = false;

    // The controls, by the names of the resource's items.
    struct Controls {
        gui::FixedText* theFixedText1;
        gui::ComboBox* portListBox;
        gui::FixedText* theFixedText2;
        gui::ComboBox* baudListBox;
        gui::FixedText* theFixedText3;
        gui::ComboBox* parityListBox;
        gui::FixedText* theFixedText4;
        gui::SingleLineEdit* timeout; // the duplicate window in ms
        gui::RadioButton* sevenButton;
        gui::RadioButton* eightButton;
        gui::GroupBox* theGroupBox1;
        gui::RadioButton* zeroButton; // captioned "1": one stop bit, code 0
        gui::RadioButton* twoButton;
        gui::RadioButtonGroup* dataBitsGroup;
        gui::FixedText* normal;
        gui::FixedText* setup;
        SerialMle* commEdit;
        gui::RadioButtonGroup* stopBitsGroup;
        gui::PushButton* pbSendScan;
        gui::PushButton* pbSendCommand;
        gui::PushButton* saveParams;
        gui::FixedText* simulation;
        gui::PushButton* exitButton;
    };
    const Controls& ui() const { return ui_; }

  private:
    void bindControls(PortOpener opener);
    void postInit(std::optional<bool> mode);
    void failedBetrieb(std::string errorText, bool opened);
    void endPacketSuppression();
    void forward(const std::string& packet);
    void refreshLogView();
    gui::SystemMenu* shellSystemMenu();

    bool inBetrieb_ = false;
    Controls ui_{};
};

} // namespace varo::serial
