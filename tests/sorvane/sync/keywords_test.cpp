// The keyword merge, its log line, the run's state machine on an injected
// tick count, the peer folder of sub-folders and the progress.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sorvane/sync/keywords.h"
#include "sorvane/sync/run_state.h"

using namespace sorvane::sync;

// Local words come first in their first-seen order with repeats dropped, then each remote word not
// yet present, all joined by single spaces: "b a b" with "a c c" gives b, a, then c once. Words
// compare by exact text, so "A" and "a" both stay.
TEST(MergeKeywords, LocalWordsFirstThenNewRemoteWordsEachOnce) {
    const struct {
        const wchar_t* local;
        const wchar_t* remote;
        const wchar_t* merged;
    } cases[] = {
        {L"a b", L"b c", L"a b c"},
        {L"a  a", L"", L"a"},
        {L"", L"", L""},
        {L"A", L"a", L"A a"},
        {L"", L"x y", L"x y"},
        {L"  x   y  ", L" y  z ", L"x y z"},
        {L"b a b", L"a c c", L"b a c"},
        {L"木 桌", L"桌 椅", L"木 桌 椅"},
        // Only U+0020 is a blank: tabs and full-width spaces are word text.
        {L"a\tb", L"a", L"a\tb a"},
        {L"木\u3000桌", L"木", L"木\u3000桌 木"},
    };
    for (const auto& c : cases) EXPECT_EQ(MergeKeywords(c.local, c.remote), c.merged) << c.local << L"|" << c.remote;
}

// Only U+0020 is stripped, and only at the two ends: a tab or an ideographic space at an end
// stays.
TEST(MergeKeywords, TrimsSpacesOnly) {
    EXPECT_EQ(TrimBlanks(L"  a b  "), L"a b");
    EXPECT_EQ(TrimBlanks(L"   "), L"");
    EXPECT_EQ(TrimBlanks(L"\ta\t"), L"\ta\t");
    EXPECT_EQ(TrimBlanks(L"\u3000a "), L"\u3000a");
}

TEST(MergeKeywords, LogLineShowsBothSidesAndTheResult) {
    // The line is the first argument, six asterisks, the second argument untrimmed, seven dollar
    // signs, then the result; the space before the asterisks appears only when the first argument
    // is not empty.
    EXPECT_EQ(MergeLogLine(L"b c", L"a b", L"a b c"), L"b c ******a b$$$$$$$a b c");
    EXPECT_EQ(MergeLogLine(L"", L" a  a", L"a"), L"****** a  a$$$$$$$a");
    EXPECT_EQ(MergeLogLine(L"x", L"", L"x"), L"x ******$$$$$$$x");
}

namespace {

using Step = RunState::Step;

std::vector<std::wstring> Paths(int n) {
    std::vector<std::wstring> p;
    for (int i = 1; i <= n; ++i) p.push_back(L"D:\\a\\" + std::to_wstring(i) + L".jpg");
    return p;
}

}  // namespace

// With every tick answered, a move comes 20 ms after each send or move. The first Next stays on
// the first path, so that path is asked twice, and SyncIndex counts the moves 1 to 3 before
// Finished.
TEST(RunStateMachine, AsksTheFirstPathTwiceThenEachOnceAndFinishes) {
    RunState run;
    std::uint32_t now = 1000;
    run.Start(Paths(3), now);
    EXPECT_TRUE(run.Running());
    EXPECT_EQ(run.dqlujing, L"D:\\a\\1.jpg");
    // The first tick sends (LastSendTick is 0).
    EXPECT_EQ(run.Tick(now), Step::Send);
    std::vector<std::wstring> asked = {run.dqlujing};
    std::vector<std::int32_t> shown;
    for (int guard = 0; guard < 100 && run.Running(); ++guard) {
        now += 10;
        run.shifouxiangying = true;  // every request answered at once
        const Step s = run.Tick(now);
        if (s == Step::Next) {
            asked.push_back(run.dqlujing);
            shown.push_back(run.SyncIndex);
        } else {
            EXPECT_TRUE(s == Step::Nothing || s == Step::Finished);
        }
    }
    EXPECT_FALSE(run.Running());
    EXPECT_EQ(asked, (std::vector<std::wstring>{L"D:\\a\\1.jpg", L"D:\\a\\1.jpg", L"D:\\a\\2.jpg", L"D:\\a\\3.jpg"}));
    EXPECT_EQ(shown, (std::vector<std::int32_t>{1, 2, 3}));
}

// Unanswered, a resend falls due once 20 ms have passed since the last send: 0, 20, then 41 rather
// than 30. At 20000 ms from the start the run times out and stops. start + at wraps past zero from
// 4096 ms on.
TEST(RunStateMachine, ResendsEvery20MsAndTimesOutAfter20SecondsWithoutAnswer) {
    const std::uint32_t start = 0xFFFFF000u;  // wraps during the run
    RunState run;
    run.Start(Paths(2), start);
    const struct {
        std::uint32_t at;  // after start
        Step step;
    } ticks[] = {
        {0, Step::Send},     {10, Step::Nothing}, {19, Step::Nothing}, {20, Step::Send},
        {30, Step::Nothing}, {41, Step::Send},    {19999, Step::Send}, {20000, Step::TimedOut},
        {20010, Step::Nothing},
    };
    for (const auto& t : ticks) EXPECT_EQ(run.Tick(start + t.at), t.step) << t.at;
    EXPECT_FALSE(run.Running());
}

// 35979 is 19979 ms after the move at 16000, so it is a resend. 35999 is 20 ms after that send, so
// the answer moves on. 55999 is exactly 20000 ms after that move: TimedOut. The late answer leaves
// SyncIndex at 2.
TEST(RunStateMachine, AnAnswerRestartsTheTimeOutAndALateAnswerDoesNotRevive) {
    RunState run;
    run.Start(Paths(2), 1000);
    EXPECT_EQ(run.Tick(1000), Step::Send);
    run.shifouxiangying = true;
    EXPECT_EQ(run.Tick(16000), Step::Next);  // moved on to path 1 (asked again)
    EXPECT_EQ(run.Tick(35979), Step::Send) << "20 s count from the move, not from the start";
    run.shifouxiangying = true;
    EXPECT_EQ(run.Tick(35990), Step::Nothing) << "within 20 ms of the last send";
    EXPECT_EQ(run.Tick(35999), Step::Next);
    EXPECT_EQ(run.dqlujing, L"D:\\a\\2.jpg");
    EXPECT_EQ(run.Tick(55998), Step::Send);
    EXPECT_EQ(run.Tick(55999), Step::TimedOut);
    run.shifouxiangying = true;  // the answer comes after the end
    EXPECT_EQ(run.Tick(56040), Step::Nothing);
    EXPECT_FALSE(run.Running());
    EXPECT_EQ(run.SyncIndex, 2);
}

// A move counts like a send: after Next at 120 the answer waits until 140, and that tick finishes
// the single path.
TEST(RunStateMachine, WaitsTwentyMsAfterASendBeforeMovingOn) {
    RunState run;
    run.Start(Paths(1), 100);
    EXPECT_EQ(run.Tick(100), Step::Send);
    run.shifouxiangying = true;
    EXPECT_EQ(run.Tick(110), Step::Nothing);
    EXPECT_EQ(run.Tick(120), Step::Next);
    run.shifouxiangying = true;
    EXPECT_EQ(run.Tick(139), Step::Nothing);
    EXPECT_EQ(run.Tick(140), Step::Finished);
    run.Stop();
    EXPECT_EQ(run.Tick(200), Step::Nothing);
}

// The part of the path below the local folder goes under the trimmed peer folder. The local folder
// is matched case-insensitively, and the path keeps its own spelling. D:\ab only shares text with
// D:\a, so it maps to the peer folder itself.
TEST(RunStateMachine, ThePeerFolderFollowsSubFoldersOfTheLocalFolder) {
    const struct {
        const wchar_t* path;
        const wchar_t* local;
        const wchar_t* peer;
        const wchar_t* folder;
    } cases[] = {
        {L"D:\\a\\x.jpg", L"D:\\a", L"E:\\b", L"E:\\b"},
        {L"D:\\a\\sub\\x.jpg", L"D:\\a", L"E:\\b", L"E:\\b\\sub"},
        {L"D:\\a\\s1\\s2\\x.jpg", L"D:\\a\\", L"E:\\b", L"E:\\b\\s1\\s2"},
        {L"d:\\A\\Sub\\x.jpg", L"D:\\a", L"E:\\b", L"E:\\b\\Sub"},
        {L"D:\\ab\\sub\\x.jpg", L"D:\\a", L"E:\\b", L"E:\\b"},
        {L"D:\\a\\图\\x.jpg", L"D:\\a", L" E:\\远 ", L"E:\\远\\图"},
    };
    for (const auto& c : cases) EXPECT_EQ(PeerFolderFor(c.path, c.local, c.peer), c.folder) << c.path;
}

// Width = (total - 30) * second / first: (2955 - 30) * 3 / 250 = 35.1. A first count of 0 gives 0.
TEST(RunStateMachine, ProgressTextAndFillWidth) {
    EXPECT_EQ(ProgressText(250, 3), L"250/3");
    EXPECT_EQ(ProgressText(3, 1), L"3/1");
    EXPECT_DOUBLE_EQ(ProgressWidth(250, 3, 2955), 35.1);
    EXPECT_DOUBLE_EQ(ProgressWidth(3, 3, 2955), 2925);
    EXPECT_DOUBLE_EQ(ProgressWidth(0, 0, 2955), 0);
}
