// A catalogue file in a temporary folder, filled with a few entries, saved
// folders and peers, and read back field by field.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "runtime/data/data.h"
#include "sorvane/catalogue/statements.h"
#include "tests/runtime/data/temp_folder.h"

namespace svtest {

// Tests brace-initialise id, picture and model; the two flags default to 0.
struct TestEntry {
    std::wstring id;
    std::wstring picture;
    std::wstring model;
    int favourite = 0;
    int common = 0;
};

class CatalogueFile {
public:
    // folder_ is declared before file_, so the folder already exists when the path is built from
    // it.
    CatalogueFile() : file_(folder_ / L"mydata.mdb") {}

    const std::wstring& file() const { return file_; }
    const TempFolder& folder() const { return folder_; }

    // Each entry gets the name 名 plus its ID, and fixed flags; 模型指定标记 is stored as text.
    void Add(const TestEntry& e) {
        Insert(L"mytable", {{L"ID", e.id},
                            {L"名称", L"名" + e.id},
                            {L"模型图片路径", e.picture},
                            {L"模型所在文件夹", e.model},
                            {L"收藏标记", e.favourite},
                            {L"常用标记", e.common},
                            {L"材质标记", 0},
                            {L"模型指定标记", L"0"}});
    }
    void Add(std::initializer_list<TestEntry> entries) {
        for (const TestEntry& e : entries) Add(e);
    }
    void Save(const std::wstring& folder) { Insert(L"mylikepath", {{L"path", folder}}); }
    void AddPeer(const std::wstring& ip) { Insert(L"IP", {{L"IP", ip}, {L"MANE", L"peer"}}); }

    // Each insert opens its own connection, reads the whole table, and adds, sets and updates one
    // row before closing. Every field set is asserted by name.
    void Insert(const wchar_t* table, const std::map<std::wstring, rt::data::Value>& row) {
        rt::data::Data d;
        d.SetDatabaseName(file_);
        d.SetRecordSource(sorvane::catalogue::SelectAll(table));
        ASSERT_TRUE(d.Refresh());
        auto rs = d.Recordset();
        ASSERT_TRUE(rs->AddNew());
        for (const auto& [name, value] : row) ASSERT_TRUE(rs->Fields(name).SetValue(value)) << name;
        ASSERT_TRUE(rs->Update());
        rs->Close();
    }

    // `field` of every row of `table`, sorted.
    std::vector<std::wstring> Column(const wchar_t* table, const wchar_t* field) const {
        rt::data::Data d;
        d.SetDatabaseName(file_);
        d.SetRecordSource(sorvane::catalogue::SelectAll(table));
        std::vector<std::wstring> out;
        if (!d.Refresh()) return {L"<cannot read>"};
        for (auto rs = d.Recordset(); !rs->Eof(); rs->MoveNext()) {
            std::wstring text;
            if (!rs->Fields(field).Text(text)) text = L"<null>";
            out.push_back(text);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // IDs sort as text, so "10" comes before "2".
    std::vector<std::wstring> Ids() const { return Column(L"mytable", L"ID"); }

    // One field of the entry with this ID ("<none>" when there is none).
    std::wstring FieldOf(const std::wstring& id, const wchar_t* field) const {
        rt::data::Data d;
        d.SetDatabaseName(file_);
        d.SetRecordSource(sorvane::catalogue::SelectEntryById(id));
        if (!d.Refresh() || d.Recordset()->Eof()) return L"<none>";
        std::wstring text;
        if (!d.Recordset()->Fields(field).Text(text)) return L"<null>";
        return text;
    }

private:
    TempFolder folder_;
    std::wstring file_;
};

}  // namespace svtest
