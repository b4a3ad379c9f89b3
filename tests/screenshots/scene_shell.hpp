#pragma once
// The shell window under a screenshot scene and the clock of its ready and done files: when the
// scene has been up a moment it creates <directory>\ready, then waits (at most 30 s) for
// <directory>\done and ends the process. Hidden, it only keeps that clock for a scene that
// brings its own shell window.
#include "platform/gui/shell_window.hpp"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace varo::test {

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
    void timer() override {
        if (!ready_) {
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
