/*
 * Builds new catalogue entries and stores them in mytable. StartingEntry fills the 31 values.
 * AddEntry runs the duplicate test through IsCatalogued, takes an ID through NextFreeId and writes
 * the row through WriteRow into the set that the last ID probe left open. The import inserts then
 * append the added entry to state.ResultList through SetListedRecord. ColumnsOf keeps its column
 * indexes in function statics shared by every call, and failures come back as an AddResult that
 * AddErrorText and DataErrorText turn into messages.
 */
#include "sorvane/maintenance/entries.h"

#include <cstdio>
#include <limits>

#include "sorvane/catalogue/paths.h"
#include "sorvane/catalogue/statements.h"

namespace sorvane::maintenance {
namespace {

using rt::data::Value;
namespace cat = sorvane::catalogue;

// Indexed by the EntryField value, so this order must match the enum's; FieldName and the column
// look-up both depend on it.
constexpr const wchar_t* kFieldNames[kEntryFieldCount] = {
    L"模型图片路径", L"模型所在文件夹", L"ID", L"名称", L"模型风格", L"类型", L"模型加入日期", L"模型生产日期",
    L"复杂度", L"使用次数", L"查看次数", L"推荐使用指数", L"max版本", L"点数", L"面数", L"物体个数",
    L"模型大小", L"关键词", L"关联我的模型_公司", L"关联我的模型_日期", L"关联我的模型_其他", L"材质标记",
    L"最后使用日期", L"收藏标记", L"常用标记", L"模型指定标记", L"扩展1", L"扩展2", L"扩展3", L"扩展4", L"扩展5",
};

// Gap between probed IDs: starting from 201 the probes are 201, 301, 401 and so on until one is
// free.
constexpr std::int32_t kIdStep = 100;

Entry StartingEntry(std::wstring_view picture, std::wstring_view modelFolder, std::wstring_view today,
                    bool material) {
    Entry e;
    // Every field starts as the text "0"; the lines below overwrite all but the counts, rating,
    // points, faces, objects, size, model-is-file and spare fields, which are stored as "0".
    for (Value& v : e.values) v = Value(L"0");
    e[EntryField::Picture] = Value(picture);
    e[EntryField::ModelFolder] = Value(modelFolder);
    e[EntryField::Id] = Value();
    e[EntryField::Name] = Value(L"");
    e[EntryField::Style] = Value(material ? L"材质" : L"欧式");
    e[EntryField::Type] = Value(material ? L"木材" : L"家具");
    e[EntryField::Added] = Value(today);
    e[EntryField::Made] = Value(today);
    e[EntryField::Complexity] = Value(L"简单");
    e[EntryField::MaxVersion] = Value(L"10");
    for (EntryField f : {EntryField::Keywords, EntryField::Company, EntryField::CompanyDate, EntryField::CompanyOther,
                         EntryField::LastUsed})
        e[f] = Value(L"");
    // The three flags are numbers, not text: materials get 1 and models 0.
    e[EntryField::Material] = Value(material ? 1 : 0);
    e[EntryField::Favourite] = Value(0);
    e[EntryField::Common] = Value(0);
    return e;
}

std::wstring TextOf(const Value& v) {
    std::wstring text;
    v.ToText(text);
    return text;
}

AddResult Failed(AddError error, rt::data::Error dataError = rt::data::Error::None) {
    AddResult r;
    r.outcome = AddResult::Failed;
    r.error = error;
    r.dataError = dataError;
    return r;
}

// The record set's column of each entry field (-1: missing). The columns
// found for the last set are checked by name and kept while they hold:
// every insert of a run works on sets of one shape.
const std::array<int, kEntryFieldCount>& ColumnsOf(const rt::data::Recordset& rs) {
    static std::array<int, kEntryFieldCount> columns{};
    static bool known = false;
    bool hold = known;
    for (int i = 0; hold && i < kEntryFieldCount; ++i) {
        const int col = columns[static_cast<size_t>(i)];
        hold = col >= 0 && col < rs.FieldCount() && rs.FieldName(col) == kFieldNames[i];
    }
    // On the first call, or when any kept index no longer names its field, all 31 are looked up
    // again; a field the set lacks gets FieldIndex's result, which WriteRow treats as missing when
    // negative.
    if (!hold) {
        for (int i = 0; i < kEntryFieldCount; ++i) columns[static_cast<size_t>(i)] = rs.FieldIndex(kFieldNames[i]);
        known = true;
    }
    return columns;
}

// Stores the 31 fields as one new row of the record set's table.
AddResult WriteRow(rt::data::Recordset& rs, const Entry& entry, const Entry* fallback) {
    // The new row is begun before the columns are read; any later failure returns without Update,
    // and AddEntry then closes the set.
    if (!rs.AddNew()) return Failed(AddError::Write, rs.error());
    const auto& columns = ColumnsOf(rs);
    for (int i = 0; i < kEntryFieldCount; ++i) {
        const int col = columns[static_cast<size_t>(i)];
        if (col < 0) {
            // With a fallback a missing column is skipped; without one the whole write fails as
            // NoField.
            if (fallback) continue;
            return Failed(AddError::Write, rt::data::Error::NoField);
        }
        const size_t k = static_cast<size_t>(i);
        if (rs.SetValue(col, entry.values[k])) continue;
        // A value the column refuses is retried with the fallback's value in the same column; only
        // if that is refused too, or there is no fallback, does the write fail.
        if (!fallback || !rs.SetValue(col, fallback->values[k])) return Failed(AddError::Write, rs.error());
    }
    if (!rs.Update()) return Failed(AddError::Write, rs.error());
    AddResult r;
    r.outcome = AddResult::Added;
    return r;
}

// The entry is taken by value, so the ID that AddEntry writes into it shows in the listing.
// Duplicates and failures leave the list as it was; an added entry grows it by one and fills the
// record at the new count, so the first one goes to record 1.
AddResult Insert(rt::data::Data& data, cat::ModuleState& state, Entry entry) {
    AddResult r = AddEntry(data, state.NextId, entry);
    if (r.outcome != AddResult::Added) return r;
    cat::ResultList& list = state.ResultList;
    list.SizeTo(state.ResultCount + 1);
    ++state.ResultCount;
    SetListedRecord(*list.Record(state.ResultCount), entry);
    return r;
}

}  // namespace

const wchar_t* FieldName(EntryField f) { return kFieldNames[static_cast<int>(f)]; }

std::wstring DateText(int year, int month, int day) {
    wchar_t buf[32];
    // Zero-padded: year to four digits, month and day to two, so month 3 and day 7 give "03" and
    // "07".
    std::swprintf(buf, 32, L"%04d/%02d/%02d", year, month, day);
    return buf;
}

Entry ModelEntry(std::wstring_view picture, std::wstring_view modelFolder, std::wstring_view today) {
    return StartingEntry(picture, modelFolder, today, false);
}

Entry MaterialEntry(std::wstring_view picture, std::wstring_view today) {
    return StartingEntry(picture, picture, today, true);
}

void SetListedRecord(cat::ResultRecord& record, const Entry& e) {
    // Slot -> field; slot 22 is the picture's file name, slot 0 stays empty.
    static constexpr struct {
        int slot;
        EntryField field;
    } kSlots[] = {
        {1, EntryField::Id},           {2, EntryField::Name},         {3, EntryField::Type},
        {4, EntryField::Style},        {5, EntryField::Complexity},   {6, EntryField::UseCount},
        {7, EntryField::ViewCount},    {8, EntryField::Rating},       {9, EntryField::Added},
        {10, EntryField::Made},        {11, EntryField::MaxVersion},  {12, EntryField::Points},
        {13, EntryField::Faces},       {14, EntryField::Objects},     {15, EntryField::Size},
        {16, EntryField::Keywords},    {17, EntryField::Picture},     {18, EntryField::ModelFolder},
        {19, EntryField::Company},     {20, EntryField::CompanyDate}, {21, EntryField::CompanyOther},
        {23, EntryField::LastUsed},    {24, EntryField::Favourite},   {25, EntryField::Common},
        {26, EntryField::Material},    {27, EntryField::ModelIsFile},
    };
    std::array<std::wstring, cat::ResultRecord::kSlots> texts;
    // Slots not in the table, slot 0 and the file-name slot among them, start empty; the next line
    // fills the file name.
    for (const auto& s : kSlots) texts[static_cast<size_t>(s.slot)] = TextOf(e[s.field]);
    // The file name is the picture path after its last "\": D:\pics\chair.jpg gives chair.jpg.
    texts[cat::kSlotFileName] = cat::TextAfterLast(texts[cat::kSlotPicture], L"\\");
    std::array<std::wstring_view, cat::ResultRecord::kSlots> views;
    for (size_t i = 0; i < views.size(); ++i) views[i] = texts[i];
    record.SetSlots(views);
}

bool IsCatalogued(rt::data::Data& data, std::wstring_view picture, bool& failed) {
    data.SetRecordSource(cat::SelectPictureDuplicate(picture));
    // Refresh runs the query; when it fails the result is false with failed set, so a caller must
    // check failed before reading false as not present.
    failed = !data.Refresh();
    if (failed) return false;
    const auto rs = data.Recordset();
    const bool present = !rs->Eof();
    rs->Close();
    return present;
}

bool NextFreeId(rt::data::Data& data, std::int32_t& nextId, AddError* error) {
    auto fail = [&](AddError e) {
        if (error) *error = e;
        return false;
    };
    while (true) {
        data.SetRecordSource(cat::SelectIdProbe(std::to_wstring(nextId)));
        if (!data.Refresh()) return fail(AddError::Lookup);
        // The last probe's set stays open: the new row is added to it.
        if (data.Recordset()->Eof()) return true;
        // Checked before adding so the sum cannot overflow: from 2147483600, which is above the
        // largest 32-bit number less 100, the next step would pass it, so the run stops with
        // IdsExhausted.
        if (nextId > std::numeric_limits<std::int32_t>::max() - kIdStep) return fail(AddError::IdsExhausted);
        nextId += kIdStep;
    }
}

AddResult AddEntry(rt::data::Data& data, std::int32_t& nextId, Entry& entry, const Entry* fallback) {
    std::wstring picture;
    entry[EntryField::Picture].ToText(picture);
    bool failed = false;
    if (IsCatalogued(data, picture, failed)) {
        AddResult r;
        r.outcome = AddResult::Duplicate;
        return r;
    }
    // A false from IsCatalogued can also mean the look-up failed, hence this second test.
    if (failed) return Failed(AddError::Lookup, data.error());
    if (nextId == std::numeric_limits<std::int32_t>::max()) return Failed(AddError::IdsExhausted);
    ++nextId;
    AddError idError = AddError::None;
    if (!NextFreeId(data, nextId, &idError)) return Failed(idError, data.error());
    entry[EntryField::Id] = Value(std::to_wstring(nextId));
    // The last probe's set is a selection of mytable: the new row goes there.
    const auto rs = data.Recordset();
    AddResult r = WriteRow(*rs, entry, fallback);
    rs->Close();
    return r;
}

AddResult InsertModelRecord(rt::data::Data& data, cat::ModuleState& state, std::wstring_view picture,
                            std::wstring_view modelFolder, std::wstring_view today) {
    return Insert(data, state, ModelEntry(picture, modelFolder, today));
}

AddResult InsertMaterialRecord(rt::data::Data& data, cat::ModuleState& state, std::wstring_view picture,
                               std::wstring_view today) {
    return Insert(data, state, MaterialEntry(picture, today));
}

std::wstring DataErrorText(rt::data::Error e) {
    using rt::data::Error;
    // Each known data error gets its own message; None gives an empty text so that callers can
    // leave the reason out, and any other error gets a general one.
    switch (e) {
    case Error::None: return L"";
    case Error::NoDatabase: return L"无法打开数据库文件";
    case Error::PathTooLong: return L"数据库路径过长";
    case Error::Busy: return L"数据库正被其他程序写入，请稍后再试";
    case Error::Locked: return L"数据库文件被其他程序占用";
    case Error::ReadOnly: return L"数据库文件只读";
    case Error::NotDatabase: return L"文件不是数据库";
    case Error::Damaged: return L"数据库文件已损坏";
    case Error::NoTable: return L"数据库缺少数据表";
    case Error::NoField: return L"数据库缺少字段";
    case Error::TypeMismatch: return L"数据类型不符";
    case Error::OutOfMemory: return L"内存不足";
    case Error::RowGone: return L"记录已被更改或删除";
    default: return L"数据库错误";
    }
}

std::wstring AddErrorText(const AddResult& r) {
    switch (r.error) {
    case AddError::None: return L"";
    case AddError::IdsExhausted: return L"已无可用的编号";
    case AddError::Lookup:
    case AddError::Write: {
        // Lookup and Write share one shape: a label, followed by the data error in full-width
        // brackets when there is one, as for a failed write with NoField.
        std::wstring text = r.error == AddError::Lookup ? L"查询失败" : L"写入失败";
        const std::wstring why = DataErrorText(r.dataError);
        if (!why.empty()) text += L"（" + why + L"）";
        return text;
    }
    }
    return L"";
}

}  // namespace sorvane::maintenance
