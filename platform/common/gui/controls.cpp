#include "platform/gui/controls.hpp"

#include <cctype>
#include <stdexcept>
#include <string>

namespace varo::platform::gui {

namespace {

std::string valueText(const Value& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        return *text;
    }
    if (const auto* number = std::get_if<long long>(&value)) {
        return std::to_string(*number);
    }
    if (const auto* logical = std::get_if<bool>(&value)) {
        return *logical ? "T" : "F";
    }
    return {};
}

// The number at the start of a text, after blanks, as the runtime's Val() reads it.
long long leadingNumber(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ') {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        negative = text[at] == '-';
        ++at;
    }
    long long number = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) &&
           number < 100'000'000'000'000'000LL) {
        number = number * 10 + (text[at] - '0');
        ++at;
    }
    return negative ? -number : number;
}

} // namespace

// --- Control -------------------------------------------------------------------------------

Control::Control(Window& owner, int id, std::string_view name) : owner_(owner), id_(id) {
    Peer* peer = owner.peerOfControl(id);
    if (peer == nullptr) {
        throw std::out_of_range("window " + owner.className() + " has no control " +
                                std::to_string(id));
    }
    setHyperLabel(HyperLabel{std::string(name), {}, {}, {}});
    attachPeer(peer);
}

Control::~Control() = default;

int Control::referenceHeight() const {
    return owner_.peer() ? owner_.peer()->canvasSize().height : 0;
}

Value Control::value() const {
    return caption();
}

void Control::setValue(const Value& value) {
    setCaption(valueText(value));
}

bool Control::performValidations() {
    return !validator_ || validator_(*this);
}

void Control::setToolTip(std::string_view tip) {
    toolTip_ = tip;
    if (peer()) {
        peer()->setToolTip(tip);
    }
}

void Control::notified(const Notification& notification) {
    using Kind = Notification::Kind;
    switch (notification.kind) {
    case Kind::clicked:
        owner_.buttonClick(*this);
        break;
    case Kind::textChanged:
        owner_.editChange(*this);
        break;
    case Kind::focusGained:
    case Kind::focusLost:
        if (dynamic_cast<Edit*>(this) != nullptr) {
            owner_.editFocusChange(FocusChangeEvent{this, notification.kind == Kind::focusGained});
        }
        break;
    default:
        break;
    }
}

// --- The kinds -------------------------------------------------------------------------------

void FixedIcon::setImage(const Icon& icon) {
    if (peer()) {
        peer()->setImage(&icon.resource());
    }
}

void FixedBitmap::setImage(const Bitmap& bitmap) {
    if (peer()) {
        peer()->setImage(&bitmap.resource());
    }
}

void FixedBitmap::drawStretched(const ImageResource& picture) {
    if (peer()) {
        peer()->draw(BitmapObject{{0, 0}, peer()->canvasSize(), &picture});
    }
}

bool CheckBox::checked() const {
    return peer() && peer()->checked();
}

void CheckBox::setChecked(bool checked) {
    if (peer()) {
        peer()->setChecked(checked);
    }
}

void CheckBox::setValue(const Value& value) {
    if (const auto* logical = std::get_if<bool>(&value)) {
        setChecked(*logical);
    } else if (const auto* number = std::get_if<long long>(&value)) {
        setChecked(*number != 0);
    } else {
        setChecked(false);
    }
}

bool RadioButton::checked() const {
    return peer() && peer()->checked();
}

void RadioButton::setChecked(bool checked) {
    if (peer()) {
        peer()->setChecked(checked);
    }
}

Value RadioButtonGroup::value() const {
    for (const auto& [button, buttonValue] : buttons_) {
        if (button->checked()) {
            return buttonValue;
        }
    }
    return {};
}

void RadioButtonGroup::setValue(const Value& value) {
    for (const auto& [button, buttonValue] : buttons_) {
        button->setChecked(buttonValue == value);
    }
}

void ComboBox::addItem(std::string_view text, Value value) {
    items_.emplace_back(std::string(text), std::move(value));
    if (peer()) {
        std::vector<std::string> texts;
        for (const auto& item : items_) {
            texts.push_back(item.first);
        }
        peer()->setItems(texts);
    }
}

int ComboBox::selectedIndex() const {
    return peer() ? peer()->selectedIndex() : -1;
}

void ComboBox::selectIndex(int index) {
    if (peer()) {
        peer()->select(index >= 0 && index < static_cast<int>(items_.size()) ? index : -1);
    }
}

std::string ComboBox::selectedText() const {
    const int index = selectedIndex();
    return index < 0 ? std::string() : items_[static_cast<std::size_t>(index)].first;
}

Value ComboBox::value() const {
    const int index = selectedIndex();
    return index < 0 ? Value{} : items_[static_cast<std::size_t>(index)].second;
}

void ComboBox::setValue(const Value& value) {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].second == value) {
            selectIndex(static_cast<int>(i));
            return;
        }
    }
    selectIndex(-1);
}

std::pair<int, int> Edit::selection() const {
    return peer() ? peer()->selection() : std::pair{0, 0};
}

void Edit::setSelection(int start, int end) {
    if (peer()) {
        peer()->setSelection(start, end);
    }
}

Value SingleLineEdit::value() const {
    if (numeric_) {
        return leadingNumber(currentText());
    }
    return currentText();
}

void SingleLineEdit::setValue(const Value& value) {
    const std::string text = valueText(value);
    setCurrentText(picture_.empty() ? text : transformPicture(text, picture_));
}

void MultiLineEdit::scrollPageDown() {
    if (peer()) {
        peer()->scrollPages(1);
    }
}

// --- Picture formatting --------------------------------------------------------------------

namespace {

bool isTemplateCharacter(char c) {
    return c == '9' || c == '#' || c == 'A' || c == 'N' || c == 'X' || c == '!';
}

bool fits(char place, char c) {
    const auto u = static_cast<unsigned char>(c);
    switch (place) {
    case '9':
        return std::isdigit(u) != 0 || c == '-' || c == '+';
    case '#':
        return std::isdigit(u) != 0 || c == '-' || c == '+' || c == ' ';
    case 'A':
        return std::isalpha(u) != 0 || u >= 0xC0;
    case 'N':
        return std::isalnum(u) != 0 || u >= 0xC0;
    default:
        return true;
    }
}

} // namespace

std::string transformPicture(std::string_view text, std::string_view picture) {
    std::string result;
    std::size_t next = 0;
    for (const char place : picture) {
        if (next >= text.size()) {
            break;
        }
        if (!isTemplateCharacter(place)) {
            result += place;
            if (text[next] == place) {
                ++next;
            }
            continue;
        }
        while (next < text.size() && !fits(place, text[next])) {
            ++next;
        }
        if (next >= text.size()) {
            break;
        }
        char c = text[next++];
        if (place == '!' && c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        result += c;
    }
    return result;
}

} // namespace varo::platform::gui
