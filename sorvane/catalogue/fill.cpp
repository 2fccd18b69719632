#include "sorvane/catalogue/fill.h"

#include <array>
#include <string>

namespace sorvane::catalogue {
namespace {

struct FieldSlot {
    const wchar_t* field;
    int slot;
};

constexpr FieldSlot kCopied[] = {
    {L"ID", kSlotId},
    {L"名称", kSlotName},
    {L"类型", kSlotType},
    {L"模型风格", kSlotStyle},
    {L"复杂度", kSlotComplexity},
    {L"推荐使用指数", kSlotRating},
    {L"模型加入日期", kSlotAdded},
    {L"模型生产日期", kSlotMade},
    {L"max版本", kSlotMaxVersion},
    {L"关键词", kSlotKeywords},
    {L"模型图片路径", kSlotPicture},
    {L"模型所在文件夹", kSlotModel},
    {L"最后使用日期", kSlotLastUsed},
    {L"收藏标记", kSlotFavourite},
    {L"常用标记", kSlotCommon},
    {L"材质标记", kSlotMaterial},
    {L"模型指定标记", kSlotModelIsFile},
};
constexpr size_t kCopiedCount = std::size(kCopied);

// The field positions of one record set, found once for all its rows.
class RowCopier {
public:
    explicit RowCopier(const rt::data::Recordset& rs) {
        for (size_t k = 0; k < kCopiedCount; ++k) index_[k] = rs.FieldIndex(kCopied[k].field);
    }

    void Copy(const rt::data::Recordset& rs, ResultRecord& record) const {
        std::array<std::wstring_view, ResultRecord::kSlots> slots;
        for (int s = 0; s < ResultRecord::kSlots; ++s) slots[static_cast<size_t>(s)] = record.Slot(s);
        std::array<std::wstring, kCopiedCount> numbers;  // texts of number values
        bool changed = false;
        for (size_t k = 0; k < kCopiedCount; ++k) {
            rt::data::FieldView v;
            if (index_[k] < 0 || !rs.View(index_[k], v)) continue;
            std::wstring_view text;
            switch (v.kind) {
            case rt::data::Value::Kind::Null: continue;  // no value: the slot stays
            case rt::data::Value::Kind::Text: text = v.text; break;
            case rt::data::Value::Kind::Integer:
                numbers[k] = rt::data::IntegerText(v.integer);
                text = numbers[k];
                break;
            case rt::data::Value::Kind::Real:
                numbers[k] = rt::data::RealText(v.real);
                text = numbers[k];
                break;
            }
            slots[static_cast<size_t>(kCopied[k].slot)] = text;
            changed = true;
            if (kCopied[k].slot == kSlotPicture) {
                const size_t cut = text.rfind(L'\\');
                slots[kSlotFileName] = cut == std::wstring_view::npos ? text : text.substr(cut + 1);
            }
        }
        if (changed) record.SetSlots(slots);
    }

private:
    std::array<int, kCopiedCount> index_;
};

}  // namespace

void CopyRowToRecord(const rt::data::Recordset& rs, ResultList& list, int i) {
    ResultRecord* record = list.Record(i);
    if (!record) return;
    RowCopier(rs).Copy(rs, *record);
}

bool FillResultList(rt::data::Data& data1, const rt::data::Statement& query, ModuleState& state) {
    state.CurrentSql = query;
    data1.SetRecordSource(query);
    data1.Refresh();
    ResultList& list = state.ResultList;
    list.Empty();
    auto rs = data1.Recordset();
    if (rs->Eof()) return false;
    rs->MoveLast();
    const long n = rs->RecordCount();
    list.SizeTo(static_cast<int>(n));
    rs->MoveFirst();
    const RowCopier copier(*rs);
    for (int i = 1; i <= n; ++i) {
        if (!rs->Eof()) copier.Copy(*rs, *list.Record(i));
        rs->MoveNext();
    }
    rs->Close();
    return true;
}

}  // namespace sorvane::catalogue
