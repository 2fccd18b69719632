// Conversions between a property page's fields and property values.
// No Windows headers.
//
// Numbers use one decimal separator both ways (the page's locale's), so a
// number shown by a page applies back unchanged.
#pragma once

#include <string>
#include <string_view>

namespace rt::control {

// A number as a text field shows it: at most 15 significant digits, very
// large and very small values with an exponent ("1E+20").
std::wstring NumberText(double value, wchar_t decimal = L'.');

// The leading number of a text: blanks, tabs and line feeds anywhere are
// ignored; then an optional sign, digits with at most one `decimal` and an
// optional exponent (E, sign, digits), up to the first character that
// cannot continue it; "&H" and "&O" introduce a whole number in base 16 or
// 8 (four digits or fewer give a 16-bit value: "&HFFFF" is -1). A text that
// does not begin with a number gives 0.
double LeadingNumber(std::wstring_view text, wchar_t decimal = L'.');

// Check fields: 0 unchecked, 1 checked, 2 grayed.
int CheckStateOfValue(int value);      // made positive: True (-1) checks
bool ValueOfCheckState(int state);     // checked or grayed apply True

}  // namespace rt::control
