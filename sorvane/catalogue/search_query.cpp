/*
 * Turns the search form into one select whose every text is a bound value. Each filter group
 * builds its own clause. Join brackets that clause and chains it with "and". Append copies a
 * clause, with its values in step, into the growing condition and finally into the statement. Date
 * boxes go through SearchDate, which checks them with DayNumberOfText before reformatting.
 * DayNumber also serves the recent-days test. The slider helpers convert between the knob's Left
 * and a day count of 0 to 30 on one geometry, and the last helpers shorten saved-folder paths and
 * fill bare picture records.
 */
#include "sorvane/catalogue/search_query.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <tuple>

#include "sorvane/catalogue/paths.h"

namespace sorvane::catalogue {
namespace {

using rt::data::Statement;

constexpr const wchar_t* kStyles[] = {L"欧式", L"美式", L"古典", L"现代", L"中式"};
constexpr const wchar_t* kTypes[] = {L"家具", L"装饰", L"灯具", L"厨卫", L"电器"};
// The complexity boxes and the texts each stands for: 复杂 also takes the
// info panel's third preset 很复杂, which has no box of its own.
constexpr const wchar_t* kComplexities[3][2] = {{L"简单", nullptr}, {L"一般", nullptr}, {L"复杂", L"很复杂"}};

// Appends `more` with its values in order.
void Append(Statement& to, const Statement& more) {
    // Walks the text character by character, and each '?' takes the next of more's values in
    // order, so placeholders and values stay paired after the copy.
    size_t v = 0;
    for (const wchar_t c : more.Text()) {
        if (c == L'?') to.Bind(more.Values()[v++]);
        else to.Add(std::wstring_view(&c, 1));
    }
}

// Appends `clause` to `condition`, bracketed and joined by "and".
void Join(Statement& condition, const Statement& clause) {
    // The first clause gets no leading "and"; the brackets keep each group's "or" list from mixing
    // with the "and"s between groups.
    if (!condition.Empty()) condition.Add(L" and ");
    condition.Add(L" ( ");
    Append(condition, clause);
    condition.Add(L" ) ");
}


// The or-list of one choice group: ticked boxes in order, then the text.
Statement ChoiceClause(std::wstring_view field, const std::array<bool, 5>& ticked, const wchar_t* const (&names)[5],
                       const std::wstring& text) {
    Statement clause;
    // Chains values with " or ": two ticked boxes and a text give field = ? or field = ? or field
    // = ?.
    auto add = [&](std::wstring_view value) {
        if (!clause.Empty()) clause.Add(L" or ");
        clause.Add(field).Add(L" = ").Bind(value);
    };
    for (size_t i = 0; i < 5; ++i)
        if (ticked[i]) add(names[i]);
    // A typed text counts as one more choice after the boxes; with no tick and no text the clause
    // stays empty and the group does not filter.
    if (!text.empty()) add(text);
    return clause;
}

// Puts '*' on both sides for the like comparisons: "oak" becomes "*oak*".
std::wstring Wrapped(std::wstring_view t) { return L"*" + std::wstring(t) + L"*"; }

}  // namespace

std::optional<std::wstring> SearchDate(std::wstring_view box) {
    while (!box.empty() && box.front() == L' ') box.remove_prefix(1);
    while (!box.empty() && box.back() == L' ') box.remove_suffix(1);
    // A blank box is no error: it comes back as "" and the caller treats it as an open end.
    if (box.empty()) return std::wstring();
    if (!DayNumberOfText(box)) return std::nullopt;
    // Checked above: four digits, then one or two for the month and the day.
    int parts[3] = {0, 0, 0};
    int part = 0;
    for (const wchar_t c : box) {
        // Each non-digit moves on to the next part, so "2013-5-7" fills {2013, 5, 7}.
        if (c >= L'0' && c <= L'9') parts[part] = parts[part] * 10 + (c - L'0');
        else ++part;
    }
    wchar_t text[16];
    // Zero-pads to the stored form: "2013-5-7" becomes "2013/05/07".
    std::swprintf(text, 16, L"%04d/%02d/%02d", parts[0], parts[1], parts[2]);
    return std::wstring(text);
}

std::optional<Statement> BuildSearchQuery(const SearchForm& f, std::wstring* problem) {
    Statement sql(L"select * from mytable ");
    Statement condition;
    bool filtered = false;

    // A ticked "all" box skips the group whatever else is ticked.
    if (!f.styleAll) {
        const Statement clause = ChoiceClause(L"模型风格", f.styles, kStyles, f.styleText);
        if (!clause.Empty()) {
            filtered = true;
            Join(condition, clause);
        }
    }
    if (!f.typeAll) {
        const Statement clause = ChoiceClause(L"类型", f.types, kTypes, f.typeText);
        if (!clause.Empty()) {
            filtered = true;
            Join(condition, clause);
        }
    }
    if (!f.complexityAll) {
        Statement clause;
        for (size_t i = 0; i < 3; ++i) {
            if (!f.complexities[i]) continue;
            // The third box carries two texts, so it adds two "or" terms.
            for (const wchar_t* text : kComplexities[i]) {
                if (!text) continue;
                if (!clause.Empty()) clause.Add(L" or ");
                clause.Add(L"复杂度 = ").Bind(text);
            }
        }
        if (!clause.Empty()) {
            filtered = true;
            Join(condition, clause);
        }
    }
    if (!f.datesIgnored) {
        const auto from = SearchDate(f.addedFrom);
        const auto to = SearchDate(f.addedTo);
        // Either bad box stops the whole search; when both are bad the start box is reported.
        if (!from || !to) {
            if (problem) *problem = !from ? kBadStartDate : kBadEndDate;
            return std::nullopt;
        }
        // Dates stored as "yyyy/mm/dd" order as their texts do. An empty box
        // stands for the end of the calendar, so that an entry without a
        // date (or with other text) lies outside every range.
        if (!from->empty() || !to->empty()) {
            Statement clause(L"模型加入日期 >= ");
            // An open end gets a far bound: a start of 2013/05/07 with an empty end gives
            // 2013/05/07 to 9999/12/31.
            clause.Bind(from->empty() ? L"0000/01/01" : *from).Add(L" and 模型加入日期 <= ");
            clause.Bind(to->empty() ? L"9999/12/31" : *to);
            filtered = true;
            Join(condition, clause);
        }
    }
    // Name and file share one rule: an exact choice gives "= ?", else like against the wrapped
    // text; an empty box is skipped.
    for (const auto& [field, text, exact] : {std::tuple{L"名称 ", &f.name, f.nameExact},
                                            std::tuple{L"模型图片路径 ", &f.file, f.fileExact}}) {
        if (text->empty()) continue;
        filtered = true;
        Statement clause(field);
        if (exact) clause.Add(L"= ").Bind(*text);
        else clause.Add(L"like ").Bind(Wrapped(*text));
        Join(condition, clause);
    }
    if (!f.kindAll) {
        filtered = true;
        // The kind clause has no bound value, so Append copies it as literal text.
        Join(condition, Statement(f.kindMaterial ? L"材质标记 =  1 " : L"材质标记 =  0 "));
    }
    if (!f.keywords.empty()) {
        filtered = true;
        Statement clause;
        // Exact wins over fuzzy; with neither, each blank-separated word must match on its own,
        // joined by "and".
        if (f.keywordExact) {
            clause.Add(L"关键词 = ").Bind(f.keywords);
        } else if (f.keywordFuzzy) {
            clause.Add(L"关键词 like ").Bind(Wrapped(f.keywords));
        } else {
            // Every single blank separates words; two in a row give an empty word.
            std::wstring_view rest = f.keywords;
            bool first = true;
            for (;;) {
                const size_t cut = rest.find(L' ');
                // The last piece has cut npos, so substr takes the rest: "red oak" binds "*red*"
                // and then "*oak*".
                clause.Add(first ? L" 关键词 like " : L"and 关键词 like ").Bind(Wrapped(rest.substr(0, cut))).Add(L" ");
                first = false;
                if (cut == std::wstring_view::npos) break;
                rest.remove_prefix(cut + 1);
            }
        }
        Join(condition, clause);
    }
    // Without any filter the statement stays the bare select over every row.
    if (filtered) {
        sql.Add(L"where ");
        Append(sql, condition);
    }
    return sql;
}

std::wstring WithPickedKeyword(std::wstring_view box, std::wstring_view picked) {
    // An empty box gets the pick alone, so no leading blank appears.
    if (box.empty()) return std::wstring(picked);
    return std::wstring(box) + L" " + std::wstring(picked);
}

std::int64_t DayNumber(int year, int month, int day) {
    // Days from civil (proleptic Gregorian), counted from 0000-03-01.
    const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
    // Floor division into 400-year eras of 146097 days; the -399 makes negative years round down.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t mp = (month + 9) % 12;
    // Day of the year counted from March 1: mp 0 is March, and (153*mp+2)/5 gives the days before
    // month mp.
    const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 2000-01-01 gives y 1999, era 4, yoe 399, doy 306 and 730425; 2000-03-01 gives 730485, 60
    // days later.
    return era * 146097 + doe;
}

std::optional<std::int64_t> DayNumberOfText(std::wstring_view text) {
    int parts[3] = {0, 0, 0};
    size_t digits[3] = {0, 0, 0};
    int part = 0;
    wchar_t separator = 0;
    for (const wchar_t c : text) {
        if (c >= L'0' && c <= L'9') {
            // The year takes at most four digits and month and day two each; one digit more
            // rejects at once.
            if (++digits[part] > (part == 0 ? 4u : 2u)) return std::nullopt;
            parts[part] = parts[part] * 10 + (c - L'0');
        } else if ((c == L'/' || c == L'-') && part < 2 && digits[part] > 0 && (!separator || c == separator)) {
            separator = c;
            ++part;
        } else {
            return std::nullopt;
        }
    }
    // Needs three parts, a four-digit year and a day; "2013/05" and "2013/05/" both fail.
    if (part != 2 || digits[0] != 4 || digits[2] == 0) return std::nullopt;
    const int year = parts[0], month = parts[1], day = parts[2];
    // Years below 100 fail even when written with four digits, as in "0099/01/01".
    if (year < 100 || month < 1 || month > 12 || day < 1) return std::nullopt;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // February gains a day in leap years: 1900/02/29 fails, 2000/02/29 passes.
    if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return std::nullopt;
    return DayNumber(year, month, day);
}

std::optional<bool> IsRecentlyUsed(std::wstring_view date, std::int32_t days, std::int64_t today) {
    const auto then = DayNumberOfText(date);
    if (!then) return std::nullopt;
    // A future date is never recent.
    if (*then > today) return false;
    // Both ends count: with today 100 and days 7, day numbers 93 to 100 are recent.
    return today - *then <= static_cast<std::int64_t>(days);
}

std::int16_t KnobGrab(double x) {
    // nearbyint follows the current rounding mode; the clamp keeps the cast within the 16-bit
    // range.
    const double r = std::nearbyint(x);
    return static_cast<std::int16_t>(std::clamp(r, -32768.0, 32767.0));
}

double KnobLeftAfterMove(const SliderGeometry& g, double knobLeft, double x, std::int16_t grab) {
    // Moves the Left by the pointer's offset from its grab: a knob at 150 grabbed at 10, with the
    // pointer now at 30, goes to 170.
    double p = std::nearbyint(knobLeft + x - grab);
    const double lowest = std::nearbyint(g.trackLeft);
    const double highest = std::nearbyint(g.trackLeft + g.Travel());
    if (p >= highest) p = highest;
    if (p <= lowest) p = lowest;  // a track narrower than the knob keeps it at the left
    return p;
}

float KnobDays(const SliderGeometry& g, double knobLeft) {
    const float track = static_cast<float>(g.track);
    // A zero, negative or NaN width gives 0 days rather than dividing by it.
    if (!(track > 0)) return 0;
    // Track left 100, width 300, knob Left 200: 100 / 300 * 30 = 10 days; the clamp keeps the
    // result within 0 to 30.
    const float d = (static_cast<float>(knobLeft) - static_cast<float>(g.trackLeft)) / track * 30.0f;
    return std::clamp(d, 0.0f, 30.0f);
}

std::int32_t RecentDaysOfKnob(const SliderGeometry& g, double knobLeft) {
    // Rounds with nearbyint, so 12.5 days gives 12 under the default rounding mode.
    return static_cast<std::int32_t>(std::nearbyint(KnobDays(g, knobLeft)));
}

double KnobLeftOfDays(const SliderGeometry& g, std::int32_t days) {
    const std::int32_t d = std::clamp<std::int32_t>(days, 0, 30);
    // A negative width counts as 0, which leaves the knob at the track's left; width 300 from 100
    // at 10 days gives 200, passed through float.
    return static_cast<float>(std::max(0.0, g.track) * (d / 30.0) + g.trackLeft);
}

std::wstring SavedFolderText(std::wstring_view path) {
    // Characters, not UTF-16 units: a surrogate pair is one.
    constexpr size_t kShown = 13;
    size_t count = 0;
    size_t start = path.size();
    // Walks back from the end; start marks where the last counted character begins.
    for (size_t i = path.size(); i > 0;) {
        --i;
        if (i > 0 && path[i] >= 0xDC00 && path[i] <= 0xDFFF && path[i - 1] >= 0xD800 && path[i - 1] <= 0xDBFF) --i;
        // At the fourteenth character, start holds the beginning of the last 13, so a 20-character
        // path shows as "..." and those 13.
        if (++count > kShown) return L"..." + std::wstring(path.substr(start));
        start = i;
    }
    return std::wstring(path);
}

bool IsPictureName(std::wstring_view name) {
    // Compared exactly, so "JPG" is no picture.
    const std::wstring ext = TextAfterLast(name, L".");
    return ext == L"jpg" || ext == L"png" || ext == L"bmp";
}

void SetBarePicture(ResultRecord& record, std::wstring_view folder, std::wstring_view name) {
    const std::wstring full = std::wstring(folder) + std::wstring(name);
    record.SetSlot(kSlotPicture, full);
    // The model slot is set only when TextBeforeLast yields a stem.
    if (const auto stem = TextBeforeLast(name, L".")) record.SetSlot(kSlotModel, std::wstring(folder) + *stem);
    record.SetSlot(kSlotFileName, name);
}

}  // namespace sorvane::catalogue
