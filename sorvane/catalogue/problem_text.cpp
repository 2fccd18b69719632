/*
 * Turns a catalogue problem into the text shown to the user, adding the missing table or field
 * name where the problem carries one.
 */
#include "sorvane/catalogue/problem_text.h"

namespace sorvane::catalogue {

std::wstring CatalogueProblemText(const rt::data::CatalogueProblem& problem) {
    using rt::data::Error;
    switch (problem.error) {
    case Error::None: return L"";
    case Error::NotDatabase: return L"文件不是数据库";
    case Error::Damaged: return L"数据库文件已损坏";
    case Error::NoTable: return L"数据库缺少数据表：" + problem.name;
    case Error::NoField: return L"数据库缺少字段：" + problem.name;
    // Any other error code gets the general database message.
    default: return L"数据库错误";
    }
}

}  // namespace sorvane::catalogue
