#include "sorvane/grid/format_table.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

namespace sorvane::grid {
namespace {

constexpr std::uint32_t kX8R8G8B8 = 22, kR5G6B5 = 23, kX1R5G5B5 = 24;

// Adapters as tables: their modes' formats, what each device type accepts
// (windowed, full screen), and hardware transform and lighting.
struct FakeAdapter {
    std::vector<std::uint32_t> modes;
    std::set<std::tuple<int, std::uint32_t, bool>> accepts;  // type, format, windowed
    std::map<int, bool> tnl;                                 // by device type; absent: caps unreadable
    int unreadableMode = -1;
};

class FakeQueries : public AdapterQueries {
public:
    std::vector<FakeAdapter> adapters;
    std::set<std::tuple<int, std::uint32_t>> checked;   // type, format of each CheckDeviceType
    std::uint32_t AdapterCount() override { return std::uint32_t(adapters.size()); }
    std::uint32_t ModeCount(std::uint32_t a) override { return std::uint32_t(adapters[a].modes.size()); }
    std::optional<std::uint32_t> ModeFormat(std::uint32_t a, std::uint32_t i) override {
        if (int(i) == adapters[a].unreadableMode) return std::nullopt;
        return adapters[a].modes[i];
    }
    bool CheckDeviceType(std::uint32_t a, std::int32_t t, std::uint32_t f, bool windowed) override {
        checked.insert({t, f});
        return adapters[a].accepts.count({t, f, windowed}) != 0;
    }
    std::optional<bool> HardwareTransformAndLighting(std::uint32_t a, std::int32_t t) override {
        auto it = adapters[a].tnl.find(t);
        if (it == adapters[a].tnl.end()) return std::nullopt;
        return it->second;
    }
};

TEST(FormatTable, ListsEachUsableFormatOnceWithItsVertexProcessing) {
    FakeQueries q;
    q.adapters.push_back(FakeAdapter{
        {kX8R8G8B8, kR5G6B5, kX8R8G8B8, kX1R5G5B5, kR5G6B5},  // sizes differ, formats repeat
        {{1, kX8R8G8B8, true}, {1, kX8R8G8B8, false}, {1, kR5G6B5, false},  // full screen only counts
         {2, kX8R8G8B8, true}, {2, kR5G6B5, true}, {2, kX1R5G5B5, true}},
        {{1, true}, {2, false}}});
    q.adapters.push_back(FakeAdapter{{kR5G6B5}, {{1, kR5G6B5, true}}, {{1, false}}});
    FormatTable table;
    ASSERT_TRUE(table.EnumerateAdapters(q));
    ASSERT_EQ(table.AdapterCount(), 2u);
    using V = std::vector<FormatEntry>;
    EXPECT_EQ(table.Formats(0, kDeviceHardware), (V{{kX8R8G8B8, 64}, {kR5G6B5, 64}}));
    EXPECT_EQ(table.Formats(0, kDeviceReference), (V{{kX8R8G8B8, 32}, {kR5G6B5, 32}, {kX1R5G5B5, 32}}));
    EXPECT_EQ(table.Formats(1, kDeviceHardware), (V{{kR5G6B5, 32}}));
    EXPECT_EQ(table.Formats(1, kDeviceReference), V{});  // caps unreadable: -1, not listed

    struct Case {
        std::uint32_t adapter;
        int type;
        std::uint32_t desktop;
        int lookup, creation;
    } cases[] = {
        {0, kDeviceHardware, kX8R8G8B8, 64, 64},
        {0, kDeviceHardware, kX1R5G5B5, -1, 32},  // not usable by the hardware type: software
        {0, kDeviceReference, kX1R5G5B5, 32, 32},
        {1, kDeviceHardware, kX8R8G8B8, -1, 32},  // in none of the modes
        {5, kDeviceHardware, kX8R8G8B8, -1, 32},  // no such adapter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.adapter << "/" << c.type << "/" << c.desktop);
        EXPECT_EQ(table.LookupFormat(c.adapter, c.type, c.desktop), c.lookup);
        EXPECT_EQ(table.CreationBehaviour(c.adapter, c.type, c.desktop), c.creation);
    }
}

TEST(FormatTable, AnUnreadableModeEndsTheEnumerationKeepingWhatWasListed) {
    FakeQueries q;
    q.adapters.push_back(FakeAdapter{{kX8R8G8B8, kR5G6B5, kX1R5G5B5},
                                     {{1, kX8R8G8B8, true}, {1, kX1R5G5B5, true}, {2, kX8R8G8B8, true}},
                                     {{1, false}, {2, false}},
                                     2});
    q.adapters.push_back(FakeAdapter{{kX8R8G8B8}, {{1, kX8R8G8B8, true}}, {{1, true}}});
    FormatTable table;
    EXPECT_FALSE(table.EnumerateAdapters(q));
    EXPECT_EQ(table.Formats(0, kDeviceHardware), (std::vector<FormatEntry>{{kX8R8G8B8, 32}}));
    EXPECT_TRUE(table.Formats(0, kDeviceReference).empty());
    EXPECT_TRUE(table.Formats(1, kDeviceHardware).empty());  // never reached
}

// The device's flags found without the whole table are the table's, and only
// the desktop format of the asked type is checked.
TEST(FormatTable, CreationBehaviourOfOneFormatMatchesTheWholeTable) {
    FakeQueries q;
    // Adapter 0: the hardware type takes X8R8G8B8 windowed only, R5G6B5 full
    // screen only; X1R5G5B5 only by the reference type.
    q.adapters.push_back(FakeAdapter{
        {kR5G6B5, kX8R8G8B8, kR5G6B5, kX1R5G5B5},
        {{1, kX8R8G8B8, true}, {1, kR5G6B5, false}, {2, kX1R5G5B5, true}, {2, kX8R8G8B8, false}},
        {{1, true}, {2, true}}});
    // Adapter 1: its third mode cannot be read; caps unreadable for the hardware type.
    q.adapters.push_back(FakeAdapter{{kX8R8G8B8, kR5G6B5, kX1R5G5B5, kX1R5G5B5},
                                     {{1, kX8R8G8B8, true}, {2, kX8R8G8B8, true}, {2, kX1R5G5B5, true}},
                                     {{2, true}},
                                     2});
    // Adapter 2: behind the unreadable mode, never listed.
    q.adapters.push_back(FakeAdapter{{kX8R8G8B8}, {{1, kX8R8G8B8, true}}, {{1, true}}});
    FormatTable table;
    table.EnumerateAdapters(q);

    for (std::uint32_t a = 0; a < 4; ++a)
        for (int type : {kDeviceHardware, kDeviceReference})
            for (std::uint32_t f : {kX8R8G8B8, kR5G6B5, kX1R5G5B5}) {
                SCOPED_TRACE(testing::Message() << a << "/" << type << "/" << f);
                q.checked.clear();
                EXPECT_EQ(FormatTable::CreationBehaviourOf(q, a, type, f), table.CreationBehaviour(a, type, f));
                for (const auto& [t, format] : q.checked) {
                    EXPECT_EQ(t, type);
                    EXPECT_EQ(format, f);
                }
            }
    // Listed ones among them, so the comparison is not all software.
    EXPECT_EQ(FormatTable::CreationBehaviourOf(q, 0, kDeviceHardware, kX8R8G8B8), 64);
    EXPECT_EQ(FormatTable::CreationBehaviourOf(q, 0, kDeviceHardware, kR5G6B5), 64);
    EXPECT_EQ(FormatTable::CreationBehaviourOf(q, 0, kDeviceReference, kX1R5G5B5), 64);
    EXPECT_EQ(FormatTable::CreationBehaviourOf(q, 1, kDeviceReference, kX8R8G8B8), 32)
        << "usable, but behind the hardware pass's unreadable mode";
}

}  // namespace
}  // namespace sorvane::grid
