// The text rules of the upkeep: the folder moved in a stored path and the
// preset word appended.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "sorvane/maintenance/edit_rules.h"

using namespace sorvane::maintenance;

namespace {

struct MoveCase {
    const wchar_t* path;
    const wchar_t* from;
    const wchar_t* to;
    std::optional<std::wstring> moved;
};

TEST(MoveFolderPrefix, MovesOnlyTheLeadingFolderAtASeparator) {
    const MoveCase cases[] = {
        {L"D:\\models\\chair", L"D:\\models", L"E:\\lib", L"E:\\lib\\chair"},
        {L"D:\\models", L"D:\\models", L"E:\\lib", L"E:\\lib"},                       // the folder itself
        {L"d:\\MODELS\\x.jpg", L"D:\\models", L"E:\\lib", L"E:\\lib\\x.jpg"},         // ASCII case ignored
        {L"D:\\models\\chair", L"D:\\models\\", L"E:\\lib\\", L"E:\\lib\\chair"},     // closing "\" ignored
        {L"D:\\models\\sub\\", L"D:\\models", L"E:\\lib", L"E:\\lib\\sub\\"},         // saved folder keeps its "\"
        {L"D:\\x\\y", L"D:\\", L"E:\\", L"E:\\x\\y"},                                  // drive roots
        {L"D:\\models2\\chair", L"D:\\models", L"E:\\lib", std::nullopt},             // sibling folder
        {L"D:\\modelsX", L"D:\\models", L"E:\\lib", std::nullopt},
        {L"C:\\D:\\models\\x", L"D:\\models", L"E:\\lib", std::nullopt},              // not at the start
        {L"D:\\mypics\\x", L"pics", L"E:\\lib", std::nullopt},                        // not anywhere inside
        {L"D:\\Ä\\x", L"D:\\ä", L"E:", std::nullopt},                                 // only ASCII folds
        {L"D:\\mod", L"D:\\models", L"E:\\lib", std::nullopt},                        // shorter than the folder
        {L"D:\\models\\x", L"", L"E:\\lib", std::nullopt},
        {L"D:\\models\\x", L"D:\\models", L"", std::nullopt},
        {L"\\\\x", L"\\", L"E:\\lib", std::nullopt},                                  // "\" alone is no folder
        {L"D:\\it's 50%_x\\a", L"D:\\it's 50%_x", L"E:\\b", L"E:\\b\\a"},
        {L"D:\\it's 50%Ax\\a", L"D:\\it's 50%_x", L"E:\\b", std::nullopt},           // "_" is no wildcard
        {L"D:\\a*\\x", L"D:\\a*", L"E:", L"E:\\x"},
        {L"D:\\ab\\x", L"D:\\a*", L"E:", std::nullopt},                               // nor is "*"
    };
    for (const MoveCase& c : cases)
        EXPECT_EQ(MoveFolderPrefix(c.path, c.from, c.to), c.moved) << c.path << L" | " << c.from;
}

TEST(AppendWord, FollowsTheOldTextAfterOneBlank) {
    EXPECT_EQ(AppendWord(L"", L"木"), L"木");
    EXPECT_EQ(AppendWord(L"木", L"木"), L"木 木");
    EXPECT_EQ(AppendWord(L"  ", L"桌"), L"   桌");  // blanks are not empty
    EXPECT_EQ(AppendWord(L"a ", L""), L"a  ");
}

}  // namespace
