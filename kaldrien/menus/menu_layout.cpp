/*
 * Lays out the pop-up menu's items as stacked bands and hit-tests them, parses and splits "&"
 * access keys, centres icons, places a menu inside a monitor's work area, lays out menu-bar items
 * left to right and keeps the bar's sub-items by grade. Callers supply measured widths and
 * rectangles.
 */
#include "kaldrien/menus/menu_layout.h"

#include <cwctype>

#include "runtime/control/scale.h"

namespace kaldrien::menus {

void MenuItems::Add(long id, long type, const std::wstring& caption, long icon, long iconW, long iconH,
                    double captionWidth) {
    // The menu widens to the widest caption plus 70, and each band takes width_ as it stands at
    // this call.
    const long wide = rt::control::RoundToInt(captionWidth + 70);
    if (wide > width_) width_ = wide;
    if (closed_) {
        height_ -= kMargin;
        closed_ = false;
    }
    MenuItem m;
    m.id = id;
    m.type = type;
    // After Begin(109) the height is 3: a normal item then takes 3..25, a following separator
    // 25..29, and End makes the menu 32 high.
    const float top = static_cast<float>(height_);
    if (m.kind() == Kind::Split) {
        m.item = {3, top, static_cast<float>(width_ - 6), kSplitHeight};
        height_ += kSplitHeight;
    } else {
        m.item = {3, top, static_cast<float>(width_ - 6), kItemHeight};
        m.text = {kTextLeft, top, static_cast<float>(width_ - 6), kItemHeight};
        m.caption = caption;
        m.captionLen = static_cast<long>(caption.size());
        if (icon != 0) {
            m.icon = icon;
            m.iconW = iconW;
            m.iconH = iconH;
        }
        height_ += kItemHeight;
    }
    items_.push_back(std::move(m));
}

long MenuItems::HitTest(long x, long y) const {
    for (size_t i = 0; i < items_.size(); ++i) {
        const MenuItem& m = items_[i];
        if (m.kind() == Kind::Split) continue;
        // Bounds are strict: a band at y 3 of height 22 hits for y 4 through 24 only.
        if (m.item.x < x && x < width_ && m.item.y < y && y < m.item.y + m.item.h) return static_cast<long>(i);
    }
    return -1;
}

AccessKey FindAccessKey(const std::wstring& c) {
    AccessKey r;
    // A caption too short to hold a key leaves the access keys untouched; any longer caption
    // always sets them, possibly to nothing.
    if (c.size() < 2) return r;
    const size_t p = c.find(L'&');
    r.set = true;
    if (p == std::wstring::npos || p + 1 == c.size()) return r;
    const size_t q = c.rfind(L'&');
    // Only an even gap between the first and last "&" names a key: "&File" gives k 2 and keys "f";
    // "A&&B" has a gap of 1, so no key and empty keys.
    if ((q - p) % 2 == 0) {
        r.k = static_cast<int>(q) + 2;   // 1-based position after the last "&"
        if (q + 1 < c.size()) r.keys.assign(1, static_cast<wchar_t>(std::towlower(c[q + 1])));
    }
    return r;
}

CaptionRuns SplitCaption(const std::wstring& c, int k) {
    CaptionRuns r;
    // For "&File" and k 2: before "", key "F", after "ile". A k outside 2..size leaves the caption
    // whole.
    if (k < 2 || k > static_cast<int>(c.size())) {
        r.before = c;
        return r;
    }
    r.before = c.substr(0, k - 2);
    r.key = c.substr(k - 1, 1);
    r.after = c.substr(k);
    return r;
}

IconSpot IconPlace(float top, long iconW, long iconH) {
    // Centres the icon on x 16 and on the band's middle: a 16 x 16 icon at top 3 lands at 8, 6.
    return {rt::control::RoundToInt(16.0 - iconW / 2.0), rt::control::RoundToInt(top + 11.0 - iconH / 2.0)};
}

MenuSpot MenuAnchor(const MenuPlaceArgs& a) {
    if (a.x == -1 || a.y == -1) {
        if (a.hasParent) return {a.parent.left, a.parent.bottom + 1};
        return {a.cursorX, a.cursorY + 1};
    }
    return {a.x, a.y};
}

MenuSpot PlaceMenu(const MenuPlaceArgs& a) {
    MenuSpot s = MenuAnchor(a);
    long ph = 0;
    if ((a.x == -1 || a.y == -1) && a.hasParent) ph = a.parent.bottom - a.parent.top;
    if (a.submenu && a.hasParent) {
        if (s.x + a.w > a.work.right) s.x = a.parent.left - a.w + 2;
        if (s.top + a.h > a.work.bottom) s.top = s.top - a.h - ph + 26;
    } else {
        if (s.x + a.w > a.work.right) s.x = a.work.right - a.w;
        // Example: work bottom 768, parent 680..700, anchor 701, h 100: 801 > 768, so top = 701 -
        // 100 - 20 - 2 = 579 and the menu ends just above the parent.
        if (s.top + a.h > a.work.bottom) s.top = s.top - a.h - ph - 2;
    }
    // Never left of or above the work area of the anchor's monitor.
    if (s.x < a.work.left) s.x = a.work.left;
    if (s.top < a.work.top) s.top = a.work.top;
    return s;
}

void PlaceBarItem(BarItem& item, const BarItem* prev, double prevWidth, double width, long surfaceWidth) {
    const bool icon = item.icon != 0;
    // Text starts at 24 with an icon, else 6; later items start at the previous text plus its
    // width plus 9, plus 18 for their own icon, e.g. 6 + 30 + 9 + 18 = 63.
    if (!prev)
        item.textX = icon ? 24 : 6;
    else
        item.textX = rt::control::RoundToInt(prev->textX + prevWidth + 9 + (icon ? 18 : 0));
    item.captionBox = {item.textX, 6, surfaceWidth, 21};
    const float w = static_cast<float>(width);
    item.bar = {static_cast<float>(item.textX - (icon ? 22 : 4)), 0, icon ? w + 28 : w + 10, kBarHeight};
}

long BarHitTest(const std::vector<BarItem>& items, double x) {
    for (size_t i = 0; i < items.size(); ++i) {
        const RectF& b = items[i].bar;
        if (b.x < x && x < b.x + b.w) return static_cast<long>(i);
    }
    return -1;
}

bool SubItemTable::Add(long grade, SubItem item) {
    if (grade < 0 || grade > kMaxGrade) return false;
    if (static_cast<long>(grades_.size()) <= grade) grades_.resize(grade + 1);
    if (static_cast<long>(grades_[grade].size()) >= kMaxPerGrade) return false;
    grades_[grade].push_back(std::move(item));
    return true;
}

long SubItemTable::GradeCount(long grade) const {
    return grade >= 0 && grade < Grades() ? static_cast<long>(grades_[grade].size()) : 0;
}

std::vector<const SubItem*> SubItemTable::Children(long grade, const std::wstring& parent) const {
    std::vector<const SubItem*> r;
    if (grade < 0 || grade >= Grades()) return r;
    // The returned pointers point into the grade's vector and are invalidated when a later Add
    // grows it.
    for (const SubItem& s : grades_[grade])
        if (s.frontKey == parent) r.push_back(&s);
    return r;
}

}  // namespace kaldrien::menus
