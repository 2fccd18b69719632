// Adding catalogue entries: the 31 fields of a new entry, the duplicate test
// on the whole picture path, the free-ID probe and the import inserts that
// also list what they added. Every value is bound. No Windows headers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/data/data.h"
#include "sorvane/catalogue/module_state.h"
#include "sorvane/catalogue/result_list.h"

namespace sorvane::maintenance {

// The fields of mytable in the order an insert writes them.
enum class EntryField : int {
    Picture,       // 模型图片路径
    ModelFolder,   // 模型所在文件夹
    Id,            // ID
    Name,          // 名称
    Style,         // 模型风格
    Type,          // 类型
    Added,         // 模型加入日期
    Made,          // 模型生产日期
    Complexity,    // 复杂度
    UseCount,      // 使用次数
    ViewCount,     // 查看次数
    Rating,        // 推荐使用指数
    MaxVersion,    // max版本
    Points,        // 点数
    Faces,         // 面数
    Objects,       // 物体个数
    Size,          // 模型大小
    Keywords,      // 关键词
    Company,       // 关联我的模型_公司
    CompanyDate,   // 关联我的模型_日期
    CompanyOther,  // 关联我的模型_其他
    Material,      // 材质标记 (number)
    LastUsed,      // 最后使用日期
    Favourite,     // 收藏标记 (number)
    Common,        // 常用标记 (number)
    ModelIsFile,   // 模型指定标记
    Spare1,        // 扩展1 .. 扩展5
    Spare2,
    Spare3,
    Spare4,
    Spare5,
};
inline constexpr int kEntryFieldCount = 31;

// The field's name in mytable.
const wchar_t* FieldName(EntryField f);

// One new entry: a value for each of the 31 fields.
struct Entry {
    std::array<rt::data::Value, kEntryFieldCount> values;
    rt::data::Value& operator[](EntryField f) { return values[static_cast<size_t>(f)]; }
    const rt::data::Value& operator[](EntryField f) const { return values[static_cast<size_t>(f)]; }
};

// "yyyy/mm/dd".
std::wstring DateText(int year, int month, int day);

// The starting values of an imported model (model folder given) or material
// (its model folder is the picture itself); the ID is set by the insert.
Entry ModelEntry(std::wstring_view picture, std::wstring_view modelFolder, std::wstring_view today);
Entry MaterialEntry(std::wstring_view picture, std::wstring_view today);

// Fills `record` (every slot) as the listing of a freshly added entry.
void SetListedRecord(catalogue::ResultRecord& record, const Entry& entry);

// Why an add did not store an entry.
enum class AddError {
    None,
    IdsExhausted,  // the next free ID would pass the largest 32-bit number
    Lookup,        // the duplicate test or the ID probe could not run
    Write,         // the row could not be stored
};

struct AddResult {
    enum Outcome { Added, Duplicate, Failed } outcome = Failed;
    AddError error = AddError::None;
    rt::data::Error dataError = rt::data::Error::None;  // for Lookup and Write
};

// The duplicate test: whether an entry of mytable has `picture` as its
// picture path (the engine's text equality on the whole path). False with
// `failed` set when the look-up cannot run.
bool IsCatalogued(rt::data::Data& data, std::wstring_view picture, bool& failed);

// Moves nextId forward by 100 until no entry of mytable has it as its ID.
// False when a probe cannot run or the next step would pass the largest
// 32-bit number: nextId then holds the last value probed, which may be in
// use, and must not be given to an entry.
bool NextFreeId(rt::data::Data& data, std::int32_t& nextId, AddError* error = nullptr);

// The whole add: the duplicate test on the picture path, nextId + 1 moved on
// by NextFreeId, then one row with the 31 fields of `entry` (its ID set
// here). nextId keeps a number it took even when the row is not stored.
// With `fallback`, a value that does not fit its field is replaced by the
// fallback's, and a field the catalogue lacks is left out.
AddResult AddEntry(rt::data::Data& data, std::int32_t& nextId, Entry& entry, const Entry* fallback = nullptr);

// The inserts of the bulk import: AddEntry with the starting values, and a
// new entry appended to state.ResultList at ++state.ResultCount.
AddResult InsertModelRecord(rt::data::Data& data, catalogue::ModuleState& state, std::wstring_view picture,
                            std::wstring_view modelFolder, std::wstring_view today);
AddResult InsertMaterialRecord(rt::data::Data& data, catalogue::ModuleState& state, std::wstring_view picture,
                               std::wstring_view today);

// What went wrong, in the program's language.
std::wstring AddErrorText(const AddResult& result);
std::wstring DataErrorText(rt::data::Error e);

}  // namespace sorvane::maintenance
