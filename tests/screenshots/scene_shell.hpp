#pragma once
// The shell window under a screenshot scene and the clock of its ready and done files: when the
// scene has been up a moment it creates <directory>\ready, then waits (at most 30 s) for
// <directory>\done and ends the process. Hidden, it only keeps that clock for a scene that
// brings its own shell window. A scene that would not look as on Windows (fonts that do not
// resolve, or what the scene's check finds) ends with exit code 1 instead of becoming ready.
#include "platform/gui/shell_window.hpp"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace varo::test {

// The faces the pictures need, by the face each resolves to when empty. Marlett draws the caption
// buttons, Tahoma stands behind "MS Shell Dlg" of the dialogs; without them Wine falls back to
// another face, and the buttons show letters and the dialogs come out wider than on Windows.
inline std::string fontsNotResolved() {
    std::string wrong;
    HDC screen = GetDC(nullptr);
    for (const char* face : {"Marlett", "Tahoma", "MS Shell Dlg", "MS Sans Serif"}) {
        LOGFONTA wanted{};
        wanted.lfHeight = -11;
        wanted.lfCharSet = DEFAULT_CHARSET;
        lstrcpynA(wanted.lfFaceName, face, LF_FACESIZE);
        HFONT font = CreateFontIndirectA(&wanted);
        HGDIOBJ previous = SelectObject(screen, font);
        char resolved[LF_FACESIZE] = {};
        GetTextFaceA(screen, LF_FACESIZE, resolved);
        SelectObject(screen, previous);
        DeleteObject(font);
        if (lstrcmpiA(resolved, face) != 0) {
            wrong += std::string(face) + " resolves to " + resolved + "; ";
        }
    }
    ReleaseDC(nullptr, screen);
    return wrong;
}

class SceneShell : public platform::gui::ShellWindow {
  public:
    SceneShell(std::string directory, bool visible, double secondsToReady)
        : directory_(std::move(directory)) {
        setCaption(" Varo-Serial-Converter - 1.0");
        setOrigin({20, 200});
        setSize({640, 480});
        if (visible) {
            show();
        }
        registerTimer(secondsToReady, true);
    }
    // Run when the scene has been up a moment, after the fonts are checked; a text says what is
    // wrong with the picture.
    std::function<std::string()> check;

    void timer() override {
        if (!ready_) {
            std::string wrong = fontsNotResolved();
            if (wrong.empty() && check) {
                wrong = check();
            }
            if (!wrong.empty()) {
                std::fprintf(stderr, "the picture would be wrong: %s\n", wrong.c_str());
                std::exit(1);
            }
            ready_ = true;
            touch("ready");
            registerTimer(0.1);
            return;
        }
        if (++polls > 300 ||
            GetFileAttributesA((directory_ + "\\done").c_str()) != INVALID_FILE_ATTRIBUTES) {
            std::exit(0); // the scene's own loops (a modal dialog, a box) end with the process
        }
    }

  private:
    void touch(const char* name) const {
        if (FILE* file = std::fopen((directory_ + "\\" + name).c_str(), "w")) {
            std::fclose(file);
        }
    }
    std::string directory_;
    bool ready_ = false;
    int polls = 0;
};

} // namespace varo::test
