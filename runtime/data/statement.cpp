/*
 * Render walks the text and replaces each "?" with the rendering of the next value; any "?" beyond
 * the number of values stays as it is.
 */
#include "runtime/data/statement.h"

namespace rt::data {

std::wstring Statement::Render() const {
    std::wstring out;
    out.reserve(text_.size() + 32);
    size_t next = 0;
    for (const wchar_t c : text_) {
        if (c == L'?' && next < values_.size()) {
            out += values_[next++].Render();
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace rt::data
