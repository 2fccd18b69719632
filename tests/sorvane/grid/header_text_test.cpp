/*
 * Checks ComposeHeader, which turns a result list, a hovered record number and a date text into
 * placed header texts and four panel texts. It also checks Pulse, whose Tick moves an alpha value
 * back and forth between two bounds. Each ComposeHeader case compares both outputs. A hovered
 * number outside the list gives the labels alone.
 */
#include "sorvane/grid/header_text.h"

#include <gtest/gtest.h>

namespace sorvane::grid {
namespace {

namespace cat = sorvane::catalogue;

// Records are addressed from 1 after each Append, and each value comes from the counter: record 2
// gets name2, ID 102 and picture C:\p\2.jpg, as the record-2 case expects.
cat::ResultList ThreeRecords() {
    cat::ResultList list;
    for (int i = 1; i <= 3; ++i) {
        list.Append();
        list.SetSlot(i, cat::kSlotName, L"name" + std::to_wstring(i));
        list.SetSlot(i, cat::kSlotId, std::to_wstring(100 + i));
        list.SetSlot(i, cat::kSlotType, L"type");
        list.SetSlot(i, cat::kSlotStyle, L"style");
        list.SetSlot(i, cat::kSlotKeywords, L"keys");
        list.SetSlot(i, cat::kSlotPicture, L"C:\\p\\" + std::to_wstring(i) + L".jpg");
        list.SetSlot(i, cat::kSlotModel, L"C:\\m\\" + std::to_wstring(i));
    }
    return list;
}

TEST(HeaderText, ValuesOfTheHoveredRecordOrLabelsAlone) {
    const cat::ResultList three = ThreeRecords();
    const cat::ResultList empty;
    const std::wstring today = DashedDate(2026, 3, 7);
    // The fourth panel is the same in every case, so it depends only on the date text passed in.
    const std::wstring welcome = L"2026-03-07       欢迎使用方便快捷的Sorvan工具";
    using T = std::vector<PlacedText>;
    // With nothing to show, eight texts are placed and there is no operation-number text, so the
    // summary reaches 730 instead of 630 and the path texts are wider.
    const T labelsAlone = {
        {L"名称 ", {5, 2, 150, 15}},       {L"ID ", {160, 2, 260, 15}},      {L"类型 ", {270, 2, 360, 15}},
        {L"风格 ", {370, 2, 460, 15}},     {L"摘要 ", {470, 2, 730, 15}},    {L"图片路径 ", {5, 24, 320, 37}},
        {L"模型路径 ", {330, 24, 700, 37}}, {L"查询结果 ", {630, 24, 750, 37}},
    };
    // The nine texts with values, in their rectangles.
    const auto WithValues = [](std::array<std::wstring, 9> values) {
        const std::pair<const wchar_t*, PixelRect> fields[] = {
            {L"名称 ", {5, 2, 150, 15}},       {L"ID ", {160, 2, 260, 15}},      {L"类型 ", {270, 2, 360, 15}},
            {L"风格 ", {370, 2, 460, 15}},     {L"摘要 ", {470, 2, 630, 15}},    {L"操作序号 ", {630, 2, 750, 15}},
            {L"图片路径 ", {5, 24, 300, 37}},  {L"模型路径 ", {310, 24, 620, 37}}, {L"查询结果 ", {630, 24, 750, 37}},
        };
        T texts;
        // Each value follows its label's closing blank directly, so "名称 " and name2 give "名称
        // name2".
        for (int i = 0; i < 9; ++i) texts.push_back({fields[i].first + values[i], fields[i].second});
        return texts;
    };
    // The sixth value is the hovered number and the ninth the list's count, so record 2 of three
    // shows 2 and 3.
    struct Case {
        const char* name;
        const cat::ResultList& list;
        int hovered;
        T texts;
        std::array<std::wstring, 4> panels;
    } cases[] = {
        {"empty list", empty, 0, labelsAlone, {L"查询总数 ", L"当前操作号 ", L"图片路径 ", welcome}},
        {"past the end", three, 4, labelsAlone, {L"查询总数 ", L"当前操作号 ", L"图片路径 ", welcome}},
        {"record 2", three, 2,
         WithValues({L"name2", L"102", L"type", L"style", L"keys", L"2", L"C:\\p\\2.jpg", L"C:\\m\\2", L"3"}),
         {L"查询总数 3", L"当前操作号 2", L"图片路径 C:\\p\\2.jpg", welcome}},
        {"nothing hovered yet: record 0 has empty values", three, 0,
         WithValues({L"", L"", L"", L"", L"", L"0", L"", L"", L"3"}),
         {L"查询总数 3", L"当前操作号 0", L"图片路径 ", welcome}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HeaderLine line = ComposeHeader(c.list, c.hovered, today);
        EXPECT_EQ(line.texts, c.texts);
        EXPECT_EQ(line.panels, c.panels);
    }
}

}  // namespace
}  // namespace sorvane::grid

#include "sorvane/grid/pulse.h"

namespace sorvane::grid {
namespace {

// Alpha moves by 4 per tick in the direction of step: 251, 247, … 83, then 79 is raised to 80 and
// it climbs 84 … 252, and 256 is cut to 255, so 88 ticks end where they began.
TEST(Pulse, RunsACycleOf88TicksBetween80And255) {
    Pulse pulse;
    EXPECT_EQ(pulse.Tick(), 0xFFFFFFFFu);  // 259 is cut to 255 and turns
    EXPECT_EQ(pulse.step, -1);
    std::vector<int> seen;
    for (int i = 0; i < 88; ++i) {
        pulse.Tick();
        seen.push_back(pulse.alpha);
    }
    EXPECT_EQ(seen[0], 251);
    EXPECT_EQ(seen[42], 83);
    EXPECT_EQ(seen[43], 80);  // below 80 is raised and turns
    EXPECT_EQ(seen[44], 84);
    EXPECT_EQ(seen[86], 252);
    EXPECT_EQ(seen[87], 255);  // one full cycle: back where it started
    EXPECT_EQ(pulse.Colour(), 0xFFFFFFFFu);

    // With both members zero, one tick is expected to lift alpha to the lower bound and turn step
    // upward.
    Pulse unmade{0, 0};  // state never set: starts at 80 going up
    unmade.Tick();
    EXPECT_EQ(unmade.alpha, 80);
    EXPECT_EQ(unmade.step, 1);
}

}  // namespace
}  // namespace sorvane::grid
