/*
 * Parses INI bytes into a list of classified lines, answers profile queries from them and edits
 * them in place. parse strips a UTF-8 mark and splits the text while keeping each line end. Each
 * line keeps its raw bytes, while its name and value are taken from the ANSI form of the text.
 * serialize joins bytes and ends back together. Every query and edit goes through sections(),
 * which recomputes section ranges from the headers on each call, so line indices from one lookup
 * are used only for a single insert or erase. New lines come from makeLine, which turns ANSI text
 * into file bytes in the document's encoding.
 */
#include "platform/linux/ini_document.hpp"

#include "platform/common/c_string.hpp"
#include "platform/text.hpp"

namespace varo::platform::linux_host {

namespace {

constexpr std::string_view utf8Mark = "\xEF\xBB\xBF";

// The blanks that the profile functions strip: white space and the DOS end-of-file mark.
bool isBlank(char c) {
    // '\t' through '\r' covers tab, LF, VT, FF and CR; '\x1A' is Ctrl-Z.
    return c == ' ' || (c >= '\t' && c <= '\r') || c == '\x1A';
}

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// A name as the caller gives it, in the form that lines store.
std::string_view requested(std::string_view name) {
    // Applied to the names, keys and values that callers pass, so they compare with the trimmed
    // names that classify stores.
    return trimBlanks(cString(name));
}

struct SplitLine {
    std::string_view text;
    std::string_view end; // CR LF, LF, CR, or empty for a last line without one
};

// Splits at CR LF, LF or CR; a final line end does not start another line.
std::vector<SplitLine> splitLines(std::string_view text) {
    std::vector<SplitLine> lines;
    while (!text.empty()) {
        // For "a\r\nb\rc\n" this yields ("a","\r\n"), ("b","\r"), ("c","\n") and stops on the
        // empty remainder, so no empty line follows. A CR that ends the text stands alone, because
        // the crLf test checks the bounds first.
        const auto end = text.find_first_of("\r\n");
        if (end == std::string_view::npos) {
            lines.push_back({text, {}});
            break;
        }
        const bool crLf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
        lines.push_back({text.substr(0, end), text.substr(end, crLf ? 2 : 1)});
        text.remove_prefix(end + (crLf ? 2 : 1));
    }
    return lines;
}

} // namespace

// bytes is stored untouched; text is the ANSI view that names and values come from. A header needs
// a leading '[' and runs to the last ']', so "[a]b]" names "a]b". Any other non-blank line is an
// entry: "  k = v ;x " gives name "k" and value "v ;x". Without '=', substr(0, npos) makes the
// whole line the name and value stays nullopt.
IniDocument::Line IniDocument::classify(std::string bytes, std::string_view text) {
    Line line;
    line.bytes = std::move(bytes);
    const std::string_view content = trimBlanks(text);
    if (content.empty()) {
        return line;
    }
    const auto close = content.rfind(']');
    if (content.front() == '[' && close != std::string_view::npos && close > 0) {
        line.kind = Kind::header;
        line.name = cString(trimBlanks(content.substr(1, close - 1)));
        return line;
    }
    line.kind = Kind::entry;
    const auto equals = content.find('=');
    line.name = cString(trimBlanks(content.substr(0, equals)));
    if (equals != std::string_view::npos) {
        line.value = std::string(cString(trimBlanks(content.substr(equals + 1))));
    }
    return line;
}

IniDocument::Line IniDocument::makeLine(const std::string& text) const {
    // Edits work in ANSI, so the text is converted back to UTF-8 for storage when the document is
    // UTF-8.
    Line line = classify(utf8_ ? ansiToUtf8(text) : text, text);
    line.end = lineEnd_;
    return line;
}

IniDocument IniDocument::parse(std::string_view bytes) {
    IniDocument document;
    if (bytes.starts_with(utf8Mark)) {
        document.utf8_ = true;
        bytes.remove_prefix(utf8Mark.size());
    }
    const auto lines = splitLines(bytes);
    for (const auto& [text, end] : lines) {
        Line& line = document.lines_.emplace_back(
            classify(std::string(text), document.utf8_ ? utf8ToAnsi(text) : std::string(text)));
        line.end = end;
    }
    // With no lines, or one line without an end, lineEnd_ keeps its CR LF default.
    if (!lines.empty() && !lines.front().end.empty()) {
        document.lineEnd_ = lines.front().end;
    }
    return document;
}

std::string IniDocument::serialize() const {
    std::string bytes = utf8_ ? std::string(utf8Mark) : std::string();
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        bytes += line.bytes;
        // A last line without a line end stays so; any other line needs one.
        bytes += line.end.empty() && i + 1 < lines_.size() ? lineEnd_ : line.end;
    }
    return bytes;
}

std::vector<IniDocument::Section> IniDocument::sections() const {
    std::vector<Section> result{{"", 0, 0, lines_.size()}};
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind == Kind::header) {
            result.back().end = i;
            result.push_back({lines_[i].name, i, i + 1, lines_.size()});
        }
    }
    return result;
}

std::optional<IniDocument::Section> IniDocument::findSection(std::string_view name) const {
    const std::string_view wanted = requested(name);
    for (const Section& section : sections()) {
        // The first match wins, and an empty request matches the unnamed section.
        if (equalsIgnoreCase(section.name, wanted)) {
            return section;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> IniDocument::findKey(const Section& section,
                                                std::string_view key) const {
    const std::string_view wanted = requested(key);
    for (std::size_t i = section.begin; i < section.end; ++i) {
        if (lines_[i].kind == Kind::entry && equalsIgnoreCase(lines_[i].name, wanted)) {
            return i;
        }
    }
    return std::nullopt;
}

// New keys go after the last non-blank line of their section, before the blank lines that
// separate it from the next one.
std::size_t IniDocument::insertionPoint(const Section& section) const {
    // Starting at begin puts keys for a section of only blank lines right after its header. With
    // [s], a=1, blank, [t], the range 1..3 gives point 2, before the blank line.
    std::size_t point = section.begin;
    for (std::size_t i = section.begin; i < section.end; ++i) {
        if (lines_[i].kind != Kind::blank) {
            point = i + 1;
        }
    }
    return point;
}

std::optional<std::string> IniDocument::value(std::string_view section,
                                              std::string_view key) const {
    const auto found = findSection(section);
    if (!found) {
        return std::nullopt;
    }
    const auto line = findKey(*found, key);
    // An entry without '=' also answers nullopt.
    return line ? lines_[*line].value : std::nullopt;
}

std::optional<std::vector<std::string>> IniDocument::keyNames(std::string_view section) const {
    const auto found = findSection(section);
    if (!found) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (std::size_t i = found->begin; i < found->end; ++i) {
        const Line& line = lines_[i];
        // Names beginning with ';' are comment lines, and names without '=' have no value; both
        // are left out.
        if (line.kind == Kind::entry && line.value && !line.name.starts_with(';')) {
            names.push_back(line.name);
        }
    }
    return names;
}

std::vector<std::string> IniDocument::sectionNames() const {
    std::vector<std::string> names;
    for (const Section& section : sections()) {
        names.push_back(section.name);
    }
    return names;
}

bool IniDocument::set(std::string_view section, std::string_view key, std::string_view value) {
    const std::string newValue(requested(value));
    const auto found = findSection(section);
    // A missing section is appended at the end of the file together with its key.
    if (!found) {
        lines_.push_back(makeLine("[" + std::string(requested(section)) + "]"));
        lines_.push_back(makeLine(std::string(requested(key)) + "=" + newValue));
        return true;
    }
    if (const auto line = findKey(*found, key)) {
        // An unchanged value reports false, so the caller can skip rewriting the file.
        if (lines_[*line].value == newValue) {
            return false;
        }
        // Rebuilt from the stored name, so the key keeps its spelling in the file, and the old
        // line end is carried over.
        Line changed = makeLine(lines_[*line].name + "=" + newValue);
        changed.end = std::move(lines_[*line].end);
        lines_[*line] = std::move(changed);
        return true;
    }
    const auto point = static_cast<std::ptrdiff_t>(insertionPoint(*found));
    lines_.insert(lines_.begin() + point, makeLine(std::string(requested(key)) + "=" + newValue));
    return true;
}

// Like Windows, a key that the first of equal sections lacks is looked for in the later ones.
bool IniDocument::removeKey(std::string_view section, std::string_view key) {
    const std::string_view wanted = requested(section);
    for (const Section& candidate : sections()) {
        if (!equalsIgnoreCase(candidate.name, wanted)) {
            continue;
        }
        if (const auto line = findKey(candidate, key)) {
            // Only the first matching key is erased on each call.
            lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*line));
            return true;
        }
    }
    return false;
}

bool IniDocument::removeSection(std::string_view section) {
    const auto found = findSection(section);
    // Only the unnamed section can be empty (first equals end), since a named one holds at least
    // its header. Erasing runs from the header up to the next header, taking the blank lines and
    // comments inside it too.
    if (!found || found->first == found->end) {
        return false;
    }
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(found->first),
                 lines_.begin() + static_cast<std::ptrdiff_t>(found->end));
    return true;
}

} // namespace varo::platform::linux_host
