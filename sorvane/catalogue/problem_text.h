// What the user is told about a catalogue file the program cannot use. No
// Windows headers.
#pragma once

#include <string>

#include "runtime/data/data.h"

namespace sorvane::catalogue {

// "文件不是数据库", "数据库文件已损坏", "数据库缺少数据表：" or "数据库缺少字段："
// with the missing name; "" for a usable catalogue.
std::wstring CatalogueProblemText(const rt::data::CatalogueProblem& problem);

}  // namespace sorvane::catalogue
