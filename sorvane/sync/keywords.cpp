/*
 * Merges two blank-separated keyword lists into one without repeats and builds the line the merge
 * log shows; PeerFolderFor also uses TrimBlanks.
 */
#include "sorvane/sync/keywords.h"

#include <vector>

namespace sorvane::sync {

std::wstring TrimBlanks(std::wstring_view text) {
    const size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring_view::npos) return {};
    const size_t last = text.find_last_not_of(L' ');
    // A last position exists once first does: "  ab c " gives first 2, last 5, so the result is
    // "ab c".
    return std::wstring(text.substr(first, last - first + 1));
}

std::wstring MergeKeywords(std::wstring_view local, std::wstring_view remote) {
    // When both sides are empty, combined is empty, the loop is skipped and the result is "".
    const std::wstring combined = TrimBlanks(TrimBlanks(local) + L" " + TrimBlanks(remote));
    // The empty first word takes in the empty pieces of blank runs.
    std::vector<std::wstring> words{std::wstring()};
    size_t start = 0;
    while (!combined.empty()) {
        const size_t at = combined.find(L' ', start);
        // Example: local "a  b" and remote "b c" give combined "a  b b c", cut into a, "", b, b,
        // c; the empty piece and the second b are already known, so the result is "a b c".
        std::wstring piece = combined.substr(start, at == std::wstring::npos ? std::wstring::npos : at - start);
        bool known = false;
        for (const std::wstring& w : words)
            if (w == piece) {
                known = true;
                break;
            }
        if (!known) words.push_back(std::move(piece));
        if (at == std::wstring::npos) break;
        start = at + 1;
    }
    std::wstring result;
    for (const std::wstring& w : words) result += L" " + w;
    return TrimBlanks(result);
}

std::wstring MergeLogLine(std::wstring_view remote, std::wstring_view localAsStored, std::wstring_view merged) {
    std::wstring line;
    // Peer keywords that are empty leave out the blank too, so the line starts with the stars.
    if (!remote.empty()) {
        line += remote;
        line += L' ';
    }
    line += L"******";
    line += localAsStored;
    line += L"$$$$$$$";
    line += merged;
    return line;
}

}  // namespace sorvane::sync
