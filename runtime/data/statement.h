// A statement for the database control: the statement text with a "?" in
// place of each value, and the values in order. Values never become part of
// the text the engine runs; Render() puts them in, between single quotes,
// only for showing the statement. No Windows headers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/data/value.h"

namespace rt::data {

class Statement {
public:
    Statement() = default;
    // A statement without values ("select * from mytable").
    Statement(std::wstring_view text) : text_(text) {}
    Statement(const wchar_t* text) : text_(text) {}

    // Appends fixed statement text (names, keywords, blanks, numbers).
    Statement& Add(std::wstring_view text) {
        text_ += text;
        return *this;
    }
    // Appends a placeholder bound to `value`.
    Statement& Bind(Value value) {
        text_ += L'?';
        values_.push_back(std::move(value));
        return *this;
    }

    const std::wstring& Text() const { return text_; }
    const std::vector<Value>& Values() const { return values_; }
    bool Empty() const { return text_.empty(); }

    // The text with each placeholder replaced by its value's rendering
    // (Value::Render): "where ID='12'".
    std::wstring Render() const;

    bool operator==(const Statement& other) const = default;

private:
    std::wstring text_;
    std::vector<Value> values_;
};

}  // namespace rt::data
