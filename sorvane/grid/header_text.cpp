/*
 * Builds the header strip's placed texts and the four status-bar panels from one record of a
 * result list. A fixed table gives each field its label, where its value comes from (a catalogue
 * slot, the hovered index or the record count) and two rectangles: one used when values show, one
 * when only labels show. ComposeHeader walks that table in order, so the strip's drawing order is
 * the table's order.
 */
#include "sorvane/grid/header_text.h"

#include <cwchar>

namespace sorvane::grid {

namespace cat = sorvane::catalogue;

namespace {

struct HeaderField {
    const wchar_t* label;
    int slot;  // 0: the hovered index, -1: the record count
    PixelRect withValues, labelOnly;
    bool labelOnlyDrawn;
};

constexpr int kHoveredIndex = 0, kRecordCount = -1;

const HeaderField kFields[] = {
    {L"名称 ", cat::kSlotName, {5, 2, 150, 15}, {5, 2, 150, 15}, true},
    {L"ID ", cat::kSlotId, {160, 2, 260, 15}, {160, 2, 260, 15}, true},
    {L"类型 ", cat::kSlotType, {270, 2, 360, 15}, {270, 2, 360, 15}, true},
    {L"风格 ", cat::kSlotStyle, {370, 2, 460, 15}, {370, 2, 460, 15}, true},
    {L"摘要 ", cat::kSlotKeywords, {470, 2, 630, 15}, {470, 2, 730, 15}, true},
    {L"操作序号 ", kHoveredIndex, {630, 2, 750, 15}, {}, false},
    {L"图片路径 ", cat::kSlotPicture, {5, 24, 300, 37}, {5, 24, 320, 37}, true},
    {L"模型路径 ", cat::kSlotModel, {310, 24, 620, 37}, {330, 24, 700, 37}, true},
    {L"查询结果 ", kRecordCount, {630, 24, 750, 37}, {630, 24, 750, 37}, true},
};

constexpr const wchar_t* kWelcome = L"       欢迎使用方便快捷的Sorvan工具";

}  // namespace

HeaderLine ComposeHeader(const cat::ResultList& list, std::int32_t hovered, const std::wstring& today) {
    HeaderLine line;
    const std::int32_t n = list.Count();
    // Values show when the list has records and hovered is not past its end: with n = 10, hovered
    // 10 shows values and hovered 11 shows labels only.
    const bool values = n != 0 && n >= hovered;
    for (const HeaderField& f : kFields) {
        if (!values) {
            // Without values, the hovered-index field is left out because its labelOnlyDrawn is
            // false, so the strip holds one text fewer.
            if (f.labelOnlyDrawn) line.texts.push_back({f.label, f.labelOnly});
            continue;
        }
        std::wstring value = f.slot == kHoveredIndex ? std::to_wstring(hovered)
                             : f.slot == kRecordCount ? std::to_wstring(n)
                                                      : list.SlotText(hovered, f.slot);  // "" unless 1..n
        line.texts.push_back({f.label + value, f.withValues});
    }
    // With values hidden, each panel is its label alone.
    line.panels[0] = L"查询总数 " + (values ? std::to_wstring(n) : std::wstring());
    line.panels[1] = L"当前操作号 " + (values ? std::to_wstring(hovered) : std::wstring());
    line.panels[2] = L"图片路径 " + (values ? list.SlotText(hovered, cat::kSlotPicture) : std::wstring());
    line.panels[3] = today + kWelcome;
    return line;
}

std::wstring DashedDate(int year, int month, int day) {
    wchar_t buf[32];
    // Year is zero-padded to at least four digits, month and day to two.
    std::swprintf(buf, 32, L"%04d-%02d-%02d", year, month, day);
    return buf;
}

}  // namespace sorvane::grid
