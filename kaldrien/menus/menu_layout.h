// The pop-up menu's items, their layout and hit test, the access-key rule of
// both menus and where a menu opens, without Windows calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kaldrien::menus {

// Item kinds; every value other than 0 and 2 is a separator.
enum class Kind { Normal, Split, Flick };
constexpr Kind KindOf(long type) { return type == 0 ? Kind::Normal : type == 2 ? Kind::Flick : Kind::Split; }

struct RectF {
    float x = 0, y = 0, w = 0, h = 0;
};

struct MenuItem {
    long id = 0;
    long type = 0;            // as given; KindOf(type) says how it behaves
    long icon = 0, iconW = 0, iconH = 0;
    std::wstring caption;
    long captionLen = 0;
    RectF text, item;
    Kind kind() const { return KindOf(type); }
};

constexpr int kItemHeight = 22;
constexpr int kSplitHeight = 4;
constexpr int kMargin = 3;
constexpr int kTextLeft = 38;
constexpr int kDefaultWidth = 109;

// Items and the menu's size as BeginMenu, AddMenu and EndMenu build them.
class MenuItems {
public:
    void Begin(long width) {
        width_ = width;
        height_ = kMargin;
        closed_ = false;
    }
    // captionWidth: the caption's width in pixels in the control's font.
    void Add(long id, long type, const std::wstring& caption, long icon, long iconW, long iconH,
             double captionWidth);
    // The bottom margin, once: a second End adds nothing, and an item added
    // after End takes the margin's place.
    void End() {
        if (!closed_) height_ += kMargin;
        closed_ = true;
    }
    void Clear() { items_.clear(); }

    long width() const { return width_; }
    long height() const { return height_; }
    const std::vector<MenuItem>& items() const { return items_; }
    std::vector<MenuItem>& items() { return items_; }
    bool valid(long index) const { return index >= 0 && index < static_cast<long>(items_.size()); }
    // The first command or submenu item whose band holds the point
    // (x < width, strictly inside), or -1.
    long HitTest(long x, long y) const;

private:
    std::vector<MenuItem> items_;
    long width_ = 0, height_ = 0;
    bool closed_ = false;
};

// The access-key position of a caption (1-based, 0 for none) and what the
// control's access keys become: `keys` when `set`, left as they are otherwise.
struct AccessKey {
    int k = 0;
    bool set = false;
    std::wstring keys;
};
AccessKey FindAccessKey(const std::wstring& caption);
// The caption as drawn in three runs around the access key (k > 0): the text
// before the "&" that marks it, the key character, the rest.
struct CaptionRuns {
    std::wstring before, key, after;
};
CaptionRuns SplitCaption(const std::wstring& caption, int k);

// The icon's top-left in the icon column for an item band at `top`.
struct IconSpot {
    int left = 0, top = 0;
};
IconSpot IconPlace(float top, long iconW, long iconH);

// Where ShowMenu puts a menu of w x h. work: the work area of the monitor
// under the anchor; parent: the parent window's rectangle when there is one.
struct Box {
    long left = 0, top = 0, right = 0, bottom = 0;
};
struct MenuPlaceArgs {
    Box work;
    long w = 0, h = 0;
    long x = -1, y = -1;          // requested point, -1 for the anchor
    bool hasParent = false;
    Box parent;
    long cursorX = 0, cursorY = 0;
    bool submenu = false;
};
struct MenuSpot {
    long x = 0, top = 0;
};
MenuSpot PlaceMenu(const MenuPlaceArgs& a);
// The anchor point PlaceMenu starts from, used to find the monitor.
MenuSpot MenuAnchor(const MenuPlaceArgs& a);

// ---- the menu bar ----------------------------------------------------------

struct BarItem {
    long id = 0, type = 0, icon = 0, iconW = 16, iconH = 16;
    std::wstring caption;
    long captionBytes = 0;
    long textX = 0;
    Box captionBox;
    RectF bar;   // left, top, width, height
};
constexpr int kBarHeight = 22;

// Places a new bar item after `prev` (null for the first). prevWidth and
// width: the previous and the new caption's width in the bar's font, less
// the width of "&" where the caption has an access key.
void PlaceBarItem(BarItem& item, const BarItem* prev, double prevWidth, double width, long surfaceWidth);
// The bar item whose band holds x strictly, or -1.
long BarHitTest(const std::vector<BarItem>& items, double x);

// Items below the bar by grade: grade g lists the items of level g.
struct SubItem {
    std::wstring frontKey;
    long id = 0, type = 0;
    std::wstring caption;
    long icon = 0, iconW = 16, iconH = 16;
};
class SubItemTable {
public:
    static constexpr long kMaxGrade = 500;
    static constexpr long kMaxPerGrade = 1025;
    // False (nothing stored) for a grade outside 0..500 or a 1026th item of a grade.
    bool Add(long grade, SubItem item);
    long GradeCount(long grade) const;
    long Grades() const { return static_cast<long>(grades_.size()); }
    // The items of level `grade` under the parent whose caption is `parent`
    // (exact, case-sensitive), in the order of adding.
    std::vector<const SubItem*> Children(long grade, const std::wstring& parent) const;

private:
    std::vector<std::vector<SubItem>> grades_;
};

}  // namespace kaldrien::menus
