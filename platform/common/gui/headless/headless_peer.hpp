#pragma once
// One window or control of the headless backend: all its state, nothing drawn.
#include "platform/gui/headless.hpp"

#include <memory>
#include <string>
#include <vector>

namespace varo::platform::gui::headless {

class HeadlessPeer final : public Peer {
  public:
    enum class Kind { shell, dialog, childWindow, control };

    HeadlessPeer(HeadlessBackend& backend, Kind kind, HeadlessPeer* parent);
    ~HeadlessPeer() override;

    // Builds the controls of a dialog's template.
    void addControls(const DialogTemplate& dialog, const DialogUnits& units);

    void setClient(PeerClient* client) override { client_ = client; }
    Peer* control(int id) override;
    std::string text() const override { return text_; }
    void setText(std::string_view text) override;
    Rect bounds() const override { return bounds_; }
    void setBounds(const Rect& bounds) override;
    Dimension canvasSize() const override;
    void show(ShowState state) override;
    bool visible() const override { return visible_; }
    bool iconic() const override { return iconic_; }
    bool zoomed() const override { return zoomed_ && !iconic_; }
    void toTop() override { ++raised_; }
    void setEnabled(bool enabled) override { enabled_ = enabled; }
    bool enabled() const override { return enabled_; }
    void setFocus() override;
    bool focused() const override;
    void setStyle(std::uint32_t style, std::uint32_t exStyle) override;
    // Fonts, colours, window icons, the dialog-key mode and tool tips are kept by the portable
    // objects; nothing here depends on them.
    void setFont(const Font*) override {}
    void setColours(std::optional<Colour>, std::optional<Colour>) override {}
    void setImage(const ImageResource* image) override { image_ = image; }
    void setIcons(const ImageResource*, const ImageResource*) override {}
    void setDialogKeys(bool) override {}
    bool checked() const override { return checked_; }
    void setChecked(bool checked) override { checked_ = checked; }
    void setItems(const std::vector<std::string>& items) override;
    int selectedIndex() const override { return selected_; }
    void select(int index) override;
    std::pair<int, int> selection() const override { return selection_; }
    void setSelection(int start, int end) override;
    void scrollPages(int pages) override { scrolledPages_ += pages; }
    void setToolTip(std::string_view) override {}
    void setMenu(const Menu* menu) override { menu_ = menu; }
    void setStatusBar(const StatusBar* bar) override { hasStatusBar_ = bar != nullptr; }
    void setTrayIcons(const std::vector<TrayIcon>& icons) override { trayIcons_ = icons; }
    void setSystemMenu(const SystemMenu& menu) override;
    void invalidate() override;
    void draw(const DrawObject& object) override { drawings_.push_back(object); }

    // For simulated input and the tests.
    const std::shared_ptr<bool>& alive() const { return alive_; }
    Kind kind() const { return kind_; }
    ControlKind controlKind() const { return controlKind_; }
    std::uint32_t style() const { return style_; }
    std::uint32_t exStyle() const { return exStyle_; }
    const Menu* menu() const { return menu_; }
    const std::vector<TrayIcon>& trayIcons() const { return trayIcons_; }
    bool closeEnabled() const { return closeEnabled_; }
    const std::vector<DrawObject>& drawings() const { return drawings_; }
    int scrolledPages() const { return scrolledPages_; }
    int timesRaised() const { return raised_; }
    const ImageResource* image() const { return image_; }
    // Enabled, with every window it lies in.
    bool takesInput() const;
    // Origin and size in the toolkit's coordinates, as the user moves and sizes windows.
    void moveToOrigin(Point origin);
    void resizeTo(Dimension size);
    // A click of the user: check boxes toggle, radio buttons are checked in their group.
    void clickedByUser();
    // The user selects all of an edit's text and types this over it: the caret ends after it.
    void typedByUser(std::string_view text);
    void notify(const Notification& notification);
    void notify(Notification::Kind kind) { notify(Notification(kind)); }

  private:
    struct Insets {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
    };
    Insets frame() const;
    bool isEdit() const;
    int referenceHeight() const;
    Point canvasScreenOrigin() const;
    void changeBounds(const Rect& bounds);
    void checkInGroup();

    HeadlessBackend& backend_;
    Kind kind_;
    HeadlessPeer* parent_;
    PeerClient* client_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::vector<std::unique_ptr<HeadlessPeer>> controls_;
    int id_ = 0;
    ControlKind controlKind_ = ControlKind::leftText;
    std::uint32_t style_ = 0;
    std::uint32_t exStyle_ = 0;
    std::string text_;
    Rect bounds_;
    Rect restoreBounds_;
    bool visible_ = false;
    bool shownBefore_ = false;
    bool iconic_ = false;
    bool zoomed_ = false;
    bool enabled_ = true;
    int raised_ = 0;
    const ImageResource* image_ = nullptr;
    bool checked_ = false;
    std::vector<std::string> items_;
    int selected_ = -1;
    std::pair<int, int> selection_{0, 0};
    int scrolledPages_ = 0;
    const Menu* menu_ = nullptr;
    bool hasStatusBar_ = false;
    std::vector<TrayIcon> trayIcons_;
    bool closeEnabled_ = true;
    bool exposePending_ = false;
    std::vector<DrawObject> drawings_;

    friend class HeadlessBackend;
};

HeadlessPeer& peerOf(const Widget& widget);

} // namespace varo::platform::gui::headless
