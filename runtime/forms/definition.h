// Window definitions: one text file per window, a tree of blocks.
//
//   ' comment
//   Begin Form Form1
//       Caption = "Sorvane"            ' string (UTF-8 file; \" \\ \n \t \uXXXX escapes)
//       Width = 18105                  ' whole number
//       FontSize = 8.25                ' decimal
//       KeyPreview = True              ' Boolean
//       BackColor = &H8000000F&        ' colour (high bit set: a system colour)
//       Font = Font("Tahoma", 8.25, Bold, Charset=134)
//       Picture = Picture("Img\IMG4.png")   ' file name relative to the program
//       Begin CommandButton cmdProperties(0)
//           Caption = "查询"
//       End
//       Begin Tessavo.nxCheck Check7 {01234567-89AB-CDEF-0123-456789ABCDEF}
//           Value = 1                  ' the COM control's property bag
//       End
//   End
//
// A block header is `Begin <class> <name>[(<index>)] [<class id>]`. A class
// with a dot or a class id is a COM class (ProgID, class id); otherwise it is
// an intrinsic class. Keys compare without regard to case; a key may repeat
// and repetitions keep their order. Pure logic: no Windows headers.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rt::forms {

struct FontValue {
    std::wstring name;
    double size = 8.25;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    int charset = 0;
    bool operator==(const FontValue&) const = default;
};

struct Colour {
    std::uint32_t value = 0;  // an OLE colour
    bool operator==(const Colour&) const = default;
};

struct PictureRef {
    std::wstring file;  // relative to the program's folder unless absolute
    bool operator==(const PictureRef&) const = default;
};

using Value = std::variant<std::int64_t, double, std::wstring, bool, Colour, FontValue, PictureRef>;

struct Property {
    std::wstring key;
    Value value;
    int line = 0;
};

// Case-insensitive comparison of keys and names (ASCII letters and the
// Latin-1 range; keys are identifiers).
bool SameKey(std::wstring_view a, std::wstring_view b);

struct Block {
    std::wstring className;  // "Form", "PictureBox", "Tessavo.nxCheck", ...
    std::wstring classId;    // "{...}" for a COM class given by class id, else ""
    std::wstring name;
    int index = -1;          // control-array index; -1 when not an array element
    int line = 0;
    std::vector<Property> properties;
    std::vector<Block> children;

    bool IsCom() const;
    // First value under `key`, or null.
    const Value* Find(std::wstring_view key) const;
    // Every value under `key`, in file order.
    std::vector<const Value*> FindAll(std::wstring_view key) const;
    // Replaces the first value under `key` (others with that key are removed)
    // or appends it.
    void Set(std::wstring_view key, Value value);
    bool Remove(std::wstring_view key);

    // Typed reads with a default for a missing key or another kind.
    std::int64_t Int(std::wstring_view key, std::int64_t fallback) const;
    double Number(std::wstring_view key, double fallback) const;  // whole or decimal
    std::wstring String(std::wstring_view key, std::wstring_view fallback = L"") const;
    bool Bool(std::wstring_view key, bool fallback) const;  // Boolean or whole number
    std::uint32_t ColourValue(std::wstring_view key, std::uint32_t fallback) const;
};

class DefinitionError : public std::runtime_error {
public:
    DefinitionError(std::wstring file, int line, std::wstring message);
    const std::wstring& File() const { return file_; }
    int Line() const { return line_; }
    // "<file>(<line>): <message>"
    const std::wstring& Text() const { return text_; }

private:
    std::wstring file_;
    int line_;
    std::wstring text_;
};

// Blocks nest at most this deep (the form itself is level 1).
inline constexpr int kMaxDepth = 100;

// Parses UTF-8 text (a byte-order mark is skipped) holding exactly one
// top-level block. Throws DefinitionError naming `fileName`, the line and
// what was expected there.
Block ParseDefinition(std::string_view utf8, std::wstring_view fileName);

// Writes a block in the same format (UTF-8, four blanks per level). Throws
// DefinitionError for what the parser would refuse: a number that is not
// finite, blocks nested deeper than kMaxDepth.
std::string WriteDefinition(const Block& block);

// Formats one value as it stands after "key = ".
std::wstring FormatValue(const Value& value);

std::wstring Utf8ToWide(std::string_view s);
std::string WideToUtf8(std::wstring_view s);

}  // namespace rt::forms
