// The pointer side's pure rules: the grid's hit-test, the polled mouse and
// the wheel's paging, and what the openers may hand to the shell.
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <cwchar>

#include "sorvane/catalogue/paths.h"
#include "sorvane/viewer/hit_test.h"
#include "sorvane/viewer/mouse_poll.h"
#include "sorvane/viewer/open_rules.h"

namespace sorvane::viewer {
namespace {

constexpr bool k3x3 = false, k2x2 = true;

TEST(HitTest, PicturesGapsAndMargins) {
    struct Case {
        bool mode;
        double x, y;
        bool on;
        int cell;
    } cases[] = {
        {k3x3, 230, 100, false, 0},  // gap between columns 1 and 2
        {k3x3, 2, 20, true, 1},      // left margin and header strip count as cell 1
        {k3x3, 0, 0, true, 1},
        // Outside Picture1 (752 x 624), where a held button still reports
        // the pointer: no cell, although the rule alone gives one.
        {k3x3, -10, -10, false, 0},
        {k3x3, -0.4, 100, false, 0},
        {k3x3, 755, 100, false, 0},   // the rule alone: cell 4
        {k3x3, 800, 300, false, 0},
        {k3x3, 100, 624, false, 0},
        {k3x3, 100, 650, false, 0},   // the rule alone: cell 10
        {k2x2, 770, 100, false, 0},   // the rule alone: cell 3
        {k2x2, 751, 623, false, 0},
        {k3x3, 225, 195, true, 1},   // box edges are inside
        {k3x3, 226, 100, false, 0},
        {k3x3, 100, 196, false, 0},
        {k3x3, 225.5, 100, true, 1},   // 220.5 rounds to the even 220
        {k3x3, 226.5, 100, false, 0},  // 221.5 rounds to 222
        {k3x3, 254, 100, false, 0},
        {k3x3, 255, 100, true, 2},
        {k3x3, 100, 245, true, 4},
        {k3x3, 505, 445, true, 9},
        {k3x3, 725, 595, true, 9},
        {k2x2, 400, 350, true, 4},
        {k2x2, 355, 295, true, 1},
        {k2x2, 356, 100, false, 0},
        {k2x2, 100, 296, false, 0},
        {k2x2, 385, 45, true, 2},
        {k2x2, 100, 345, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.mode ? "2x2 " : "3x3 ") << c.x << "," << c.y);
        const Hit hit = HitTest(c.x, c.y, c.mode, 752, 624);
        EXPECT_EQ(hit.onPicture, c.on);
        if (c.on) {
            EXPECT_EQ(hit.cell, c.cell);
        }
    }
}

TEST(HitTest, RecordUnderCell) {
    struct Case {
        bool mode;
        int page, cell, count, record;
    } cases[] = {
        {k3x3, 2, 3, 20, 0},  // index 21 past a list of 20
        {k3x3, 2, 2, 20, 20},
        {k3x3, 0, 1, 20, 1},
        {k3x3, 0, 1, 0, 0},   // empty list
        {k3x3, 0, 0, 20, 0},  // no cell below 1
        {k3x3, 0, 10, 20, 0}, // nor past the page
        {k2x2, 4, 4, 20, 20},
        {k2x2, 0, 5, 20, 0},
        {k2x2, 1, 1, 20, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " cell " << c.cell);
        EXPECT_EQ(RecordUnderCell(c.page, c.cell, c.mode, c.count), c.record);
    }
}

// A scripted device: one state per read, counting reads.
class Script : public MouseSource {
public:
    std::optional<MouseState> Read() override {
        ++reads;
        if (states.empty()) return std::nullopt;
        const auto s = states.front();
        states.pop_front();
        return s;
    }
    std::deque<std::optional<MouseState>> states;
    int reads = 0;
};

MouseState Wheel(int z) { return {z, {}}; }
MouseState Buttons(std::uint8_t left, std::uint8_t right) { return {0, {left, right, 0, 0}}; }

TEST(MousePoll, WheelNotches) {
    struct Case {
        int z;
        std::optional<bool> up;
    } cases[] = {{120, true}, {-120, false}, {360, true}, {-1, false}, {0, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        Script script;
        script.states = {Wheel(c.z)};
        MousePoller poller;
        const MouseEvents e = poller.Poll(true, {300, 40}, script);
        ASSERT_EQ(e.wheel.has_value(), c.up.has_value());
        if (c.up) {
            EXPECT_EQ(*e.wheel, (WheelEvent{{300, 40}, *c.up}));
        }
    }
}

TEST(MousePoll, PressReleaseAndDrag) {
    struct Step {
        bool active;
        PointerPos at;
        std::optional<MouseState> state;
        MouseEvents expect;
    };
    const PointerPos a{10, 20}, b{50, 60}, c{70, 80};
    MouseEvents leftPress, leftUp, rightPress, rightUp, none;
    leftPress.leftPress = a;
    leftUp.leftRelease = c;
    leftUp.leftDrag = DragEvent{a, c};
    rightPress.rightPress = b;
    rightUp.rightRelease = c;
    rightUp.rightDrag = DragEvent{b, c};
    const Step steps[] = {
        {true, a, Buttons(128, 0), leftPress},
        {true, b, Buttons(128, 0), none},     // still held: no second press
        {true, b, Buttons(128, 128), rightPress},
        {false, c, Buttons(0, 0), none},      // in the background: not read, still held
        {true, c, std::nullopt, none},        // unreadable device
        {true, c, Buttons(0, 128), leftUp},
        {true, c, Buttons(0, 0), rightUp},
        {true, c, Buttons(0x81, 1), none},    // only exactly 128 is pressed
    };
    Script script;
    for (const Step& s : steps) script.states.push_back(s.state);
    script.states.erase(script.states.begin() + 3);  // the inactive poll reads nothing
    MousePoller poller;
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
        const int before = script.reads;
        int pointerReads = 0;
        const auto pointer = [&] {
            ++pointerReads;
            return s.at;
        };
        EXPECT_EQ(poller.PollReadingPointer(s.active, pointer, script), s.expect);
        EXPECT_EQ(script.reads - before, s.active ? 1 : 0);
        // The pointer is asked for only when an event needs it.
        EXPECT_EQ(pointerReads, s.expect == none ? 0 : 1);
    }
}

TEST(MousePoll, PointerRelativeToWindow) {
    struct Case {
        int sx, sy;
        double left, top, tx, ty;
        PointerPos at;
    } cases[] = {
        {500, 400, 1500, 3000, 15, 15, {392, 170}},
        {500, 400, 1507, 3000, 15, 15, {392, 170}},  // 391.53 rounds up
        {500, 400, 1500, 3000, 7.5, 7.5, {292, -30}},  // 192 DPI
        {0, 0, 0, 0, 15, 15, {-8, -30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sx << "," << c.sy << " tpp " << c.tx);
        EXPECT_EQ(PointerInWindow(c.sx, c.sy, c.left, c.top, c.tx, c.ty), c.at);
    }
}

TEST(MousePoll, WheelAreaAndScrollStep) {
    struct Area {
        PointerPos p;
        bool pages;
    } areas[] = {{{230, 100}, false}, {{231, 1}, true}, {{231, 0}, false}, {{999, 639}, true},
                 {{1000, 100}, false}, {{500, 640}, false}};
    for (const Area& a : areas) EXPECT_EQ(WheelOverGrid(a.p), a.pages) << a.p.x << "," << a.p.y;

    struct Step {
        int value, large, min, max;
        bool up;
        int after;
    } steps[] = {
        {0, 1, 0, 1, true, 0},  // first page: -1 corrected to 0
        {1, 1, 0, 1, false, 1}, // last page stays
        {0, 1, 0, 1, false, 1}, // one page: the empty page 1
        {3, 1, 0, 4, true, 2},
        {3, 1, 0, 4, false, 4},
        {4, 1, 0, 4, false, 4},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.value << (s.up ? " up" : " down"));
        EXPECT_EQ(ScrollAfterWheel(s.value, s.large, s.min, s.max, s.up), s.after);
    }
}

TEST(OpenRules, FileKinds) {
    struct Case {
        const wchar_t* name;
        bool max, model, picture;
    } cases[] = {
        {L"b.max", true, true, false},
        {L"a.MAX", false, true, false},  // the folder search matches "max" only as written
        {L"max", true, false, false},    // a file named just max
        {L".max", true, true, false},
        {L"x.max.bak", false, false, false},
        {L"C:\\m\\chair.3DS", false, true, false},
        {L"C:\\m\\run.bat", false, false, false},
        {L"C:\\m\\model.max.exe", false, false, false},
        {L"C:\\m.max\\readme", false, false, false},  // the extension of the last element only
        {L"C:\\p\\a.JPG", false, false, true},
        {L"C:\\p\\a.png", false, false, true},
        {L"C:\\p.jpg\\a.lnk", false, false, false},
        {L"", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.name, c.name + wcslen(c.name)));
        EXPECT_EQ(IsMaxFileName(catalogue::TextAfterLast(c.name, L"\\")), c.max);
        EXPECT_EQ(IsModelFileName(c.name), c.model);
        EXPECT_EQ(IsPictureFileName(c.name), c.picture);
    }
    EXPECT_EQ(WithClosingBackslash(L"D:\\m\\chair"), L"D:\\m\\chair\\");
    EXPECT_EQ(WithClosingBackslash(L"D:\\m\\chair\\"), L"D:\\m\\chair\\");
}

}  // namespace
}  // namespace sorvane::viewer
