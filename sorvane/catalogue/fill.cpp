/*
 * Copies rows of the catalogue table into result records. A RowCopier finds the positions of the
 * copied fields once per record set and turns each row's values into slot texts. CopyRowToRecord
 * copies one current row into a list record. FillResultList runs a query for row ids only and
 * gives the list a CatalogueRows source, which reads records by id later and copies them through
 * the same RowCopier.
 */
#include "sorvane/catalogue/fill.h"

#include <algorithm>
#include <array>
#include <string>

#include "runtime/data/text_compare.h"

namespace sorvane::catalogue {
namespace {

// Pairs a field name with the record slot its value goes to.
struct FieldSlot {
    const wchar_t* field;
    int slot;
};

// The slot each field fills; the picture path field also fills kSlotFileName in Copy.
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
    // A field the record set lacks gets a negative position, which Copy then skips.
    explicit RowCopier(const rt::data::Recordset& rs) {
        for (size_t k = 0; k < kCopiedCount; ++k) index_[k] = rs.FieldIndex(kCopied[k].field);
    }

    // Starts from views of the record's current slots so that slots whose field is missing or null
    // keep their value, and writes the record once at the end. The numbers array owns the texts
    // made from number values, so the views into it stay valid until SetSlots; nothing is written
    // when no field had a value.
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
            // The file name slot is the text after the last backslash: "C:\pics\a.jpg" gives
            // "a.jpg", and a path without one is taken whole.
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

// Builds a RowCopier for each call, so the field positions are looked up again each time; an index
// the list does not hold does nothing.
void CopyRowToRecord(const rt::data::Recordset& rs, ResultList& list, int i) {
    ResultRecord* record = list.Record(i);
    if (!record) return;
    RowCopier(rs).Copy(rs, *record);
}

namespace {

// The rows of a listing of the catalogue, read by id when the list asks.
class CatalogueRows final : public RowSource {
public:
    explicit CatalogueRows(std::shared_ptr<rt::data::RowReader> reader) : reader_(std::move(reader)) {}

    // Fills out[k] and sets found[k] for each requested id the reader returns. Every position with
    // a matching id that is still unfilled gets a copy, so a duplicated id fills all its
    // positions, and an id with no row leaves found[k] false. A zero count returns true without
    // reading; a record set that does not open returns false.
    bool Read(const std::int64_t* ids, size_t n, ResultRecord* out, bool* found) override {
        std::fill(found, found + n, false);
        if (n == 0) return true;
        const auto rs = reader_->Read(ids, n);
        if (!rs || !rs->IsOpen()) return false;
        const RowCopier copier(*rs);
        for (; !rs->Eof(); rs->MoveNext()) {
            const std::int64_t id = rs->RowId();
            for (size_t k = 0; k < n; ++k) {
                if (ids[k] != id || found[k]) continue;
                // Clearing first leaves the fields without value empty, not holding a previous
                // record's texts.
                out[k].Clear();
                copier.Copy(*rs, out[k]);
                found[k] = true;
            }
        }
        return true;
    }

    bool Holds(const std::wstring& database, const std::wstring& table) const override {
        // Database and table names compare without regard to case.
        return rt::data::EqualNoCase(table, reader_->Table()) && rt::data::EqualNoCase(database, reader_->Database());
    }

    void Copy(const rt::data::Recordset& row, ResultRecord& out) override {
        out.Clear();
        RowCopier(row).Copy(row, out);
    }

    bool RowsWith(int s, std::wstring_view text, std::vector<std::int64_t>& ids) override {
        // Only the id slot can be searched, and an empty text never matches.
        return s == kSlotId && !text.empty() && reader_->RowsWith(L"ID", text, ids);
    }

private:
    std::shared_ptr<rt::data::RowReader> reader_;
};

}  // namespace

// CurrentSql and the record source are set before running, so both hold the query even when it
// fails.
bool FillResultList(rt::data::Data& data1, const rt::data::Statement& query, ModuleState& state) {
    state.CurrentSql = query;
    data1.SetRecordSource(query);
    // Only the ids now: each record is read when the grid, the info panel
    // or another reader first asks for it.
    std::vector<std::int64_t> ids;
    const bool ran = data1.RefreshRowIds(ids);
    ResultList& list = state.ResultList;
    // The list is emptied whatever the outcome, so a failed or empty query leaves it empty.
    list.Empty();
    if (!ran || ids.empty()) return false;
    auto reader = data1.OpenRowReader();
    if (!reader) return false;
    list.SetRows(std::move(ids), std::make_shared<CatalogueRows>(std::move(reader)));
    return true;
}

}  // namespace sorvane::catalogue
