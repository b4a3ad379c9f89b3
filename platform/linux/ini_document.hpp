#pragma once
// The text of an INI file as the Windows profile functions understand it, and the edits that
// their writes make. Lines are kept as they are, so a rewrite changes only the lines it must.
//
// A line is a section header ("[name]", the name up to the last ']'), an entry ("name=value",
// or a name alone without value), or blank. Names and values lose the blanks around them and
// end at a NUL. Entries before the first header form the unnamed section "". Of equal sections
// and of equal keys in a section the first counts. A file that starts with a UTF-8 byte-order
// mark is read as UTF-8 and written back as UTF-8; any other file is Windows-1252 bytes.
// Lines end at CR LF, LF or a lone CR; each line keeps its own line end, and a new line takes
// the file's (that of its first line, CR LF when the file has none).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varo::platform::linux_host {

class IniDocument {
  public:
    static IniDocument parse(std::string_view bytes);
    // The file's bytes: the lines that no edit touched exactly as they were read.
    std::string serialize() const;

    // The value of a key; nullopt when the section or key is missing or the key has no value.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    // The names that the key list shows, in file order: entries with a value, comments left
    // out. nullopt when the section is missing.
    std::optional<std::vector<std::string>> keyNames(std::string_view section) const;
    // The names of all sections in file order, the unnamed one first.
    std::vector<std::string> sectionNames() const;

    // The edits of a write; each answers whether the text changed. Section, key and value lose
    // their surrounding blanks.
    bool set(std::string_view section, std::string_view key, std::string_view value);
    bool removeKey(std::string_view section, std::string_view key);
    bool removeSection(std::string_view section);

  private:
    enum class Kind { blank, header, entry };
    struct Line {
        std::string bytes; // as the file holds it, without the line end
        std::string end;   // as the file holds it; empty for a last line without one
        Kind kind = Kind::blank;
        std::string name;                 // section or key name
        std::optional<std::string> value; // entries with '='
    };
    struct Section {
        std::string name;
        std::size_t first; // the header, or the first line of the unnamed section
        std::size_t begin; // the first line after the header
        std::size_t end;   // the next header, or the end of the file
    };

    static Line classify(std::string bytes, std::string_view text);
    Line makeLine(const std::string& text) const;
    std::vector<Section> sections() const;
    std::optional<Section> findSection(std::string_view name) const;
    std::optional<std::size_t> findKey(const Section& section, std::string_view key) const;
    std::size_t insertionPoint(const Section& section) const;

    std::vector<Line> lines_;
    bool utf8_ = false;
    std::string lineEnd_ = "\r\n"; // for new lines, and for a last line that gets a successor
};

} // namespace varo::platform::linux_host
