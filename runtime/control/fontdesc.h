// The attributes of a font as controls store and show them. No Windows headers.
// Size is in points; weight is the GDI weight (400 normal, 700 bold), and
// Bold is weight >= 600 (setting it gives 700 or 400).
#pragma once

#include <string>

namespace rt::control {

struct FontDesc {
    std::wstring name = L"MS Sans Serif";
    double size = 8.25;  // points
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    int charset = 0;  // DEFAULT/ANSI 0, GB2312 134, ...

    bool bold() const { return weight >= 600; }
    void setBold(bool b) { weight = b ? 700 : 400; }
    bool operator==(const FontDesc&) const = default;
};

}  // namespace rt::control
