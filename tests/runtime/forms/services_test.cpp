// Pictures (platform loader, PNG with alpha, from an URL without blocking),
// the directory listing, late binding, and the alpha-image control.
#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>
#include <gdiplus.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "runtime/forms/controls.h"
#include "runtime/forms/dispatch.h"
#include "runtime/forms/form.h"
#include "runtime/forms/picture.h"
#include "runtime/forms/paths.h"
#include "runtime/forms/services.h"
#include "tests/support/client_pixels.h"
#include "tests/support/test_paths.h"

namespace rt::forms {
namespace {

// A fresh folder under the test's folder.
std::wstring TempFolder(const std::wstring& name) {
    const std::wstring dir = svtest::ExeDir() + L"\\" + name;
    // The result of CreateDirectoryW is not checked, so a folder left by an earlier run is reused
    // as it is, with its files; the listing test clears its folder first for that reason.
    CreateDirectoryW(dir.c_str(), nullptr);
    return dir;
}

void WriteFile(const std::wstring& path, const std::string& bytes) {
    // CREATE_ALWAYS truncates a file of the same name, so each run rewrites its fixtures; share
    // mode 0 keeps other openers out until CloseHandle.
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // The leading :: on the next call reaches the Win32 WriteFile, which this helper's own name
    // would otherwise hide.
    DWORD n = 0;
    ::WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
    CloseHandle(f);
}

// A 24-bit BMP of w x h pixels in one colour.
std::string Bmp(int w, int h, COLORREF c) {
    // Each BMP row is padded to a multiple of 4 bytes: w = 40 gives 120 bytes as is, w = 3 gives 9
    // rounded up to 12.
    const int stride = (w * 3 + 3) & ~3;
    BITMAPFILEHEADER fh{};
    // Fields in order: header size, width, height, 1 plane, 24 bits per pixel; the rest stay zero,
    // meaning uncompressed. A positive height stores rows bottom-up, which does not matter for a
    // single colour.
    BITMAPINFOHEADER ih{sizeof(ih), w, h, 1, 24};
    // The two-byte signature every BMP file starts with.
    fh.bfType = 0x4D42;
    // Pixel data follows the two headers directly, with no colour table between.
    fh.bfOffBits = sizeof fh + sizeof ih;
    // Total file size: for 40 x 30 that is 54 + 120 * 30 = 3654 bytes, 54 being the two packed
    // headers.
    fh.bfSize = fh.bfOffBits + stride * h;
    std::string out(reinterpret_cast<char*>(&fh), sizeof fh);
    out.append(reinterpret_cast<char*>(&ih), sizeof ih);
    // Padding bytes at the end of the row stay zero.
    std::string row(stride, '\0');
    for (int x = 0; x < w; ++x) {
        // BMP stores each pixel as blue, green, red, the reverse of COLORREF's order.
        row[x * 3] = static_cast<char>(GetBValue(c));
        row[x * 3 + 1] = static_cast<char>(GetGValue(c));
        row[x * 3 + 2] = static_cast<char>(GetRValue(c));
    }
    // Every row is the same, so one built row is appended h times.
    for (int y = 0; y < h; ++y) out += row;
    return out;
}

// A PNG of w x h: left half opaque blue, right half fully transparent.
bool WritePng(const std::wstring& path, int w, int h) {
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput in;
    // GDI+ must be started before its flat functions below can be called; if it cannot start, the
    // whole write fails.
    if (Gdiplus::GdiplusStartup(&token, &in, nullptr) != Gdiplus::Ok) return false;
    std::vector<DWORD> px(static_cast<size_t>(w * h));
    // In ARGB, 0xFF0000FF is alpha FF with blue FF and no red or green, an opaque blue; 0 is alpha
    // 0. For w = 8, x = 0..3 is blue and x = 4..7 transparent.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[y * w + x] = x < w / 2 ? 0xFF0000FF : 0x00000000;
    Gdiplus::GpBitmap* bmp = nullptr;
    // The stride is w * 4 because 32-bit pixels need no padding; the bitmap reads from px, which
    // stays alive until after the dispose below.
    Gdiplus::DllExports::GdipCreateBitmapFromScan0(w, h, w * 4, PixelFormat32bppARGB,
                                                   reinterpret_cast<BYTE*>(px.data()), &bmp);
    // The encoder the save uses is chosen by this class id, not by the file's extension.
    static const CLSID png = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
    // True only when the bitmap was made and the save succeeded; a null bitmap short-circuits to
    // false.
    const bool ok = bmp && Gdiplus::DllExports::GdipSaveImageToFile(bmp, path.c_str(), &png, nullptr) == Gdiplus::Ok;
    if (bmp) Gdiplus::DllExports::GdipDisposeImage(bmp);
    return ok;
}

TEST(Pictures, LoadsThroughThePlatformLoaderAndPngWithAlpha) {
    const std::wstring dir = TempFolder(L"pictures");
    WriteFile(dir + L"\\a.bmp", Bmp(40, 30, RGB(10, 20, 30)));
    // A .jpg name over text bytes: the loader has to judge by content, so this must yield null
    // rather than a picture.
    WriteFile(dir + L"\\not.jpg", "not a picture");
    // LoadPicture hands back an IPicture the caller releases, or null when loading fails.
    IPicture* pic = services().LoadPicture(dir + L"\\a.bmp");
    ASSERT_NE(pic, nullptr);
    const SIZE s = PictureSizePixels(pic);
    EXPECT_EQ(s.cx, 40);
    EXPECT_EQ(s.cy, 30);
    pic->Release();
    EXPECT_EQ(services().LoadPicture(dir + L"\\not.jpg"), nullptr);
    EXPECT_EQ(services().LoadPicture(dir + L"\\missing.bmp"), nullptr);
    EXPECT_EQ(services().LoadPicture(L""), nullptr);

    ASSERT_TRUE(WritePng(dir + L"\\k.png", 8, 4));
    SIZE ps{};
    // LoadAlphaPicture returns a bitmap handle the caller deletes and writes the pixel size
    // through the pointer.
    HBITMAP b = services().LoadAlphaPicture(dir + L"\\k.png", &ps);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(ps.cx, 8);
    EXPECT_EQ(ps.cy, 4);
    DIBSECTION ds{};
    // GetObjectW fills a DIBSECTION only for a DIB section, whose bmBits points at the pixels read
    // below.
    GetObjectW(b, sizeof ds, &ds);
    // All rows are equal, so with width 8 bits[0] is the leftmost pixel of a row and bits[7] its
    // rightmost, whatever the row order.
    const auto* bits = static_cast<const DWORD*>(ds.dsBm.bmBits);
    EXPECT_EQ(bits[0], 0xFF0000FFu) << "opaque blue";
    // Premultiplied alpha scales each colour by alpha, so alpha 0 leaves all four channels zero,
    // while opaque blue is unchanged.
    EXPECT_EQ(bits[7], 0u) << "transparent, premultiplied";
    DeleteObject(b);
    EXPECT_EQ(services().LoadAlphaPicture(dir + L"\\missing.png", &ps), nullptr);
}

TEST(Pictures, AnImageTakesThePicturesSizeUnlessStretched) {
    const std::wstring dir = TempFolder(L"pictures");
    WriteFile(dir + L"\\v.bmp", Bmp(40, 30, RGB(10, 20, 30)));
    // Unloading the last form must not end the program during the test; this is set back to true
    // at the end.
    SetQuitWhenNoFormLeft(false);
    Form f(ParseDefinition("Begin Form F\n Picture = Picture(\"pictures\\\\v.bmp\")\n BackColor = &H00FFFFFF&\n"
                           " Begin Image Image1\n  Width = 4740\n  Height = 2520\n End\n"
                           " Begin Image Image2\n  Stretch = True\n  Width = 300\n  Height = 300\n End\nEnd\n", L"i"));
    ASSERT_TRUE(f.Load());
    IPicture* pic = services().LoadPicture(dir + L"\\v.bmp");
    ASSERT_NE(pic, nullptr);
    // An image that does not stretch is resized to the picture it is given.
    f.Ctl<Image>(L"Image1").SetPicture(pic);
    f.Ctl<Image>(L"Image2").SetPicture(pic);
    pic->Release();
    // 600 x 450 is the picture's 40 x 30 pixels at 15 form units per pixel, replacing the
    // definition's 4740 x 2520; Image2 stretches and keeps its 300.
    EXPECT_EQ(f(L"Image1").Width(), 600);
    EXPECT_EQ(f(L"Image1").Height(), 450);
    EXPECT_EQ(f(L"Image2").Width(), 300);

    // The form's back picture, by a name relative to the program, at its
    // natural size over the back colour.
    f(L"Image1").SetVisible(false);
    // Both images are hidden so the sampled pixels show only the form's own back picture.
    f(L"Image2").SetVisible(false);
    {
        svtest::ClientPixels px(f.hWnd());
        // ClientPixels gives 0xRRGGBB: 0x0A141E is RGB(10, 20, 30), the bitmap's colour at (5, 5),
        // while x = 45 lies past its 40 pixels and shows the white back colour.
        EXPECT_EQ(px.At(5, 5), 0x0A141Eu);
        EXPECT_EQ(px.At(45, 5), 0xFFFFFFu);
    }
    // DoEvents lets the messages of the unload run before quitting on the last form is turned back
    // on.
    f.Unload();
    DoEvents();
    SetQuitWhenNoFormLeft(true);
}

TEST(Pictures, UrlLoadingReturnsAtOnceAndCallsBackFromTheLoop) {
    const std::wstring dir = TempFolder(L"pictures");
    WriteFile(dir + L"\\u.bmp", Bmp(12, 7, RGB(1, 2, 3)));
    int calls = 0;
    SIZE got{};
    bool nullCall = false;
    // a and b must be kept alive: as c shows, dropping the returned request cancels it.
    const auto a = services().LoadPictureFromUrl(L"file:///" + dir + L"\\u.bmp", [&](IPicture* p) {
        ++calls;
        got = PictureSizePixels(p);
    });
    // A fetch from this local address is expected to fail, and must still call back, with a null
    // picture.
    const auto b = services().LoadPictureFromUrl(L"http://127.0.0.1:9/none.jpg", [&](IPicture* p) {
        ++calls;
        nullCall = p == nullptr;
    });
    // A request dropped before it ends never calls back.
    bool cancelledCall = false;
    WriteFile(dir + L"\\c.bmp", Bmp(3, 3, RGB(1, 2, 3)));
    auto c = services().LoadPictureFromUrl(L"file:///" + dir + L"\\c.bmp", [&](IPicture*) { cancelledCall = true; });
    // Dropping the handle before the loop runs cancels the request, so its callback must never
    // run.
    c.reset();
    // Callbacks come only from the message loop, so none can have run before the DoEvents below.
    EXPECT_EQ(calls, 0) << "nothing runs before the loop does";
    // Waits up to 500 rounds of 10 ms, about five seconds, stopping as soon as both callbacks have
    // come.
    for (int i = 0; i < 500 && calls < 2; ++i) {
        Sleep(10);
        DoEvents();
    }
    // A few more rounds give any late callback from the cancelled request the chance to show.
    for (int i = 0; i < 5; ++i) DoEvents();
    EXPECT_FALSE(cancelledCall);
    ASSERT_EQ(calls, 2);
    EXPECT_EQ(got.cx, 12);
    EXPECT_EQ(got.cy, 7);
    EXPECT_TRUE(nullCall) << "a failed fetch calls back with no picture";
}

TEST(DirectoryListing, KeepsNormalReadOnlyHiddenAndFoldersAsAsked) {
    const std::wstring dir = TempFolder(L"listing");
    {  // what an earlier run left
        // A walk with kDirHidden lists normal, read-only and hidden files but, as the checks below
        // show, not system ones, so sys.jpg is removed by name afterwards.
        DirWalk old(dir + L"\\*", kDirHidden);
        while (auto n = old.Next()) {
            // Attributes are cleared first because DeleteFileW refuses a read-only file.
            SetFileAttributesW((dir + L"\\" + *n).c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW((dir + L"\\" + *n).c_str());
        }
        SetFileAttributesW((dir + L"\\sys.jpg").c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW((dir + L"\\sys.jpg").c_str());
    }
    for (const wchar_t* n : {L"a.jpg", L"ro.jpg", L"hid.jpg", L"sys.jpg", L"b.png"}) WriteFile(dir + L"\\" + n, "x");
    CreateDirectoryW((dir + L"\\sub").c_str(), nullptr);
    SetFileAttributesW((dir + L"\\ro.jpg").c_str(), FILE_ATTRIBUTE_READONLY);
    SetFileAttributesW((dir + L"\\hid.jpg").c_str(), FILE_ATTRIBUTE_HIDDEN);
    SetFileAttributesW((dir + L"\\sys.jpg").c_str(), FILE_ATTRIBUTE_SYSTEM);

    // Collects names into a set so the order of the walk does not matter.
    auto walk = [](const std::wstring& pattern, unsigned attrs) {
        std::set<std::wstring> out;
        DirWalk w(pattern, attrs);
        while (auto n = w.Next()) out.insert(*n);
        return out;
    };
    // kDirNormal keeps plain and read-only files; hidden and system ones are left out, and b.png
    // fails the pattern.
    EXPECT_EQ(walk(dir + L"\\*.jpg", kDirNormal), (std::set<std::wstring>{L"a.jpg", L"ro.jpg"}));
    EXPECT_EQ(walk(dir + L"\\*.jpg", kDirHidden), (std::set<std::wstring>{L"a.jpg", L"ro.jpg", L"hid.jpg"}));
    // kDirDirectory adds the folder sub but still leaves out hidden and system files; no '.' or
    // '..' entries appear.
    EXPECT_EQ(walk(dir + L"\\*", kDirDirectory),
              (std::set<std::wstring>{L"a.jpg", L"ro.jpg", L"b.png", L"sub"}));
    // A pattern in a folder that does not exist gives an empty walk.
    EXPECT_TRUE(walk(dir + L"\\nothing\\*", kDirNormal).empty());

    // Walks nest: each keeps its own place.
    DirWalk outer(dir + L"\\*.jpg");
    // outer lists the two .jpg files its default attributes allow, a.jpg and ro.jpg; each pass
    // opens a new walk over b.png, so inner reaches 1 + 1 = 2 only if the inner walk leaves
    // outer's place alone.
    int inner = 0, outerCount = 0;
    while (auto n = outer.Next()) {
        ++outerCount;
        DirWalk w(dir + L"\\*.png");
        while (w.Next()) ++inner;
    }
    EXPECT_EQ(outerCount, 2);
    EXPECT_EQ(inner, 2);
    SetFileAttributesW((dir + L"\\ro.jpg").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(DirectoryListing, GivesAttributesAndNeverWalksIntoALinkedFolder) {
    // link_fixture\real\self is a symbolic link to its own folder (the build makes it).
    const std::wstring dir = svtest::ExeDir() + L"\\link_fixture";
    const std::wstring sub = dir + L"\\real";
    // The test needs a real reparse point; without one it is skipped rather than failed.
    const DWORD linkAttributes = GetFileAttributesW((sub + L"\\self").c_str());
    if (linkAttributes == INVALID_FILE_ATTRIBUTES || !(linkAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        GTEST_SKIP() << "no symbolic link in the fixture";

    // A recursive walk as a scan does it: the link back up is not a folder.
    int depth = 0, files = 0;
    // std::function lets the lambda call itself by name for the recursion.
    std::function<void(const std::wstring&, int)> scan = [&](const std::wstring& folder, int level) {
        depth = std::max(depth, level);
        // A cap of 40 levels stops an endless descent; following the link would also push depth
        // past 1.
        if (level > 40) return;
        DirWalk w(folder + L"\\*", kDirDirectory);
        while (auto e = w.NextEntry()) {
            // Only entries marked as folders are entered; the link is not returned at all, so scan
            // goes dir (0) to real (1) and counts x.jpg once.
            if (e->attributes & FILE_ATTRIBUTE_DIRECTORY) scan(folder + L"\\" + e->name, level + 1);
            else ++files;
        }
    };
    scan(dir, 0);
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(files, 1);
    // Listing real directly: x.jpg is the only entry.
    DirWalk w(sub + L"\\*", kDirDirectory);
    auto e = w.NextEntry();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->name, L"x.jpg");
    EXPECT_FALSE(e->attributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_FALSE(w.NextEntry()) << "the link is left out";
}

TEST(DirectoryListing, ListsFoldersPastTheOldPathLimit) {
    std::wstring deep = TempFolder(L"long");
    // Each step adds 61 characters; the loop stops once the path reaches 300, past MAX_PATH (260).
    const std::wstring part(60, L'd');
    while (deep.size() < 300) {
        deep += L"\\" + part;
        // Each level is created through LongPathForm so creation does not depend on the plain-path
        // length limit.
        CreateDirectoryW(LongPathForm(deep).c_str(), nullptr);
    }
    const std::wstring file = deep + L"\\pic.jpg";
    HANDLE h = CreateFileW(LongPathForm(file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    ASSERT_GT(file.size(), 260u);
    // The walk gets the plain path and has to reach the long folder by itself.
    DirWalk w(deep + L"\\*.jpg");
    auto n = w.Next();
    ASSERT_TRUE(n) << "a listing past 260 characters is not empty";
    EXPECT_EQ(*n, L"pic.jpg");
}

TEST(Paths, LongPathFormAndQuotedArguments) {
    const struct {
        const wchar_t* in;
        const wchar_t* out;
    } longForms[] = {
        {L"C:\\a\\b", L"\\\\?\\C:\\a\\b"},
        {L"c:/a/b", L"\\\\?\\c:\\a\\b"},
        {L"\\\\srv\\share\\x", L"\\\\?\\UNC\\srv\\share\\x"},
        {L"\\\\?\\C:\\a", L"\\\\?\\C:\\a"},
        {L"\\\\.\\pipe\\p", L"\\\\.\\pipe\\p"},
        {L"rel\\x", L"rel\\x"},
        {L"C:", L"C:"},
    };
    for (const auto& c : longForms) EXPECT_EQ(LongPathForm(c.in), c.out) << c.in;
    // The whole argument is wrapped in quotes; a trailing backslash is doubled so it cannot escape
    // the closing quote, an inner quote gets a backslash, and a comma alone already forces
    // quoting.
    const struct {
        const wchar_t* in;
        const wchar_t* out;
    } quoted[] = {
        {L"C:\\My Pics\\a b.jpg", L"\"C:\\My Pics\\a b.jpg\""},
        {L"C:\\dir\\", L"\"C:\\dir\\\\\""},
        {L"a\"b", L"\"a\\\"b\""},
        {L"a,b", L"\"a,b\""},
    };
    for (const auto& c : quoted) EXPECT_EQ(QuoteArgument(c.in), c.out) << c.in;
    // Explorer's switches come first and only the path is quoted.
    EXPECT_EQ(ExplorerSelectArguments(L"C:\\x y\\m.max"), L"/e,/select,\"C:\\x y\\m.max\"");
}

TEST(LateBinding, GetPutCallByNameOnAnyDispatch) {
    // The font size is a currency value scaled by 10000, so 90000 is 9 points.
    FONTDESC fd{sizeof(FONTDESC), const_cast<LPOLESTR>(L"Tahoma"), {{90000, 0}}, FW_NORMAL, 0, FALSE, FALSE, FALSE};
    IDispatch* raw = nullptr;
    ASSERT_EQ(OleCreateFontIndirect(&fd, IID_IDispatch, reinterpret_cast<void**>(&raw)), S_OK);
    // font keeps the object alive after raw's own reference is released next, as every later call
    // relies on.
    Dispatch font(raw);
    raw->Release();

    // Id returns an optional member id; both spellings must resolve to the same one.
    EXPECT_EQ(font.Id(L"Bold"), font.Id(L"BOLD")) << "names without regard to case, cached";
    EXPECT_EQ(*font.Id(L"Bold"), 3);  // DISPID_FONT_BOLD
    EXPECT_FALSE(*font.Get(L"Bold")->ToBool());
    EXPECT_TRUE(font.Put(L"Bold", Variant(true)));
    // Reading back with a third spelling shows the Put took effect.
    EXPECT_TRUE(*font.Get(L"bold")->ToBool());
    // A value of another type is converted as the runtime does: 2.5 -> 2.
    EXPECT_TRUE(font.Put(L"Weight", Variant(L"700")));
    EXPECT_EQ(*font.Get(L"Weight")->ToInt32(), 700);
    EXPECT_TRUE(font.Put(L"Size", Variant(12.5)));
    EXPECT_NEAR(*font.Get(L"Size")->ToDouble(), 12.5, 0.5) << "the platform reports the size it realised";

    // An unknown name gives an empty result and records both the HRESULT and the member name in
    // LastError.
    EXPECT_FALSE(font.Get(L"NoSuchMember"));
    EXPECT_EQ(font.LastError().hr, DISP_E_UNKNOWNNAME);
    EXPECT_EQ(font.LastError().member, L"NoSuchMember");
    EXPECT_FALSE(font.Put(L"Bold", Variant(L"not a Boolean")));
    EXPECT_TRUE(FAILED(font.LastError().hr));
    // A default-built Dispatch, holding no object, also gives an empty result.
    EXPECT_FALSE(Dispatch().Get(L"Bold"));
}

class SliderForm : public Form {
public:
    // The definition is in twips and ScaleMode 3 reports pixels at 15 twips each: Knob is at 20,
    // 20 and 8 x 4 pixels, Track starts at x = 100.
    explicit SliderForm(const std::wstring& png)
        : Form(ParseDefinition("Begin Form F\n ScaleMode = 3\n BackColor = &H00FFFFFF&\n Width = 4800\n Height = 3600\n"
                               " Begin AlphaImage Knob\n  Left = 300\n  Top = 300\n  Width = 120\n  Height = 60\n End\n"
                               " Begin AlphaImage Track\n  Left = 1500\n  Top = 300\n  Width = 120\n  Height = 60\n End\n"
                               "End\n",
                               L"slider")) {
        // One logging handler for each of the four mouse events on Knob.
        for (const wchar_t* ev : {L"MouseDown", L"MouseMove", L"MouseUp", L"MouseLeave"})
            On(L"Knob", ev, [this, ev](EventArgs& e) {
                std::wstring l = ev;
                // The entry is the event name, a space, then the arguments joined by commas, e.g.
                // "MouseDown 1,0,3,1".
                for (size_t i = 0; i < e.args.size(); ++i) l += (i ? L"," : L" ") + e.Text(i);
                log.push_back(l);
            });
    }
    std::vector<std::wstring> log;
};

TEST(AlphaImage, ShowsThePngWithTransparencyAndReportsMouseInPixels) {
    const std::wstring dir = TempFolder(L"pictures");
    ASSERT_TRUE(WritePng(dir + L"\\knob.png", 8, 4));
    SetQuitWhenNoFormLeft(false);
    SliderForm f(dir + L"\\knob.png");
    ASSERT_TRUE(f.Load());
    f.Show();
    auto& knob = f.Ctl<AlphaImage>(L"Knob");
    // LoadPicture on the control returns whether the file loaded.
    EXPECT_TRUE(knob.LoadPicture(dir + L"\\knob.png"));
    EXPECT_FALSE(f.Ctl<AlphaImage>(L"Track").LoadPicture(dir + L"\\missing.png")) << "no error, nothing shown";
    // 300 twips at 15 per pixel is 20; the width becomes the PNG's 8 pixels in place of 120 twips.
    EXPECT_EQ(knob.Left(), 20);
    EXPECT_EQ(knob.Width(), 8);

    {
        svtest::ClientPixels px(f.hWnd());
        // The knob covers x 20..27: x 21 is in its opaque half (20..23), x 26 in its transparent
        // half (24..27), and x 101 lies inside Track, which starts at 100.
        EXPECT_EQ(px.At(21, 21), 0x0000FFu) << "the opaque half";
        EXPECT_EQ(px.At(26, 21), 0xFFFFFFu) << "the transparent half shows the back colour";
        EXPECT_EQ(px.At(101, 21), 0xFFFFFFu) << "the track without picture shows nothing";
    }

    // x and y inside the knob, in pixels; the left button as mask 1.
    SendMessageW(f.hWnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(23, 21));
    SendMessageW(f.hWnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(40, 21));  // dragged off: still the knob's
    SendMessageW(f.hWnd(), WM_LBUTTONUP, 0, MAKELPARAM(40, 21));
    SendMessageW(f.hWnd(), WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(22, 22));
    SendMessageW(f.hWnd(), WM_MOUSEMOVE, 0, MAKELPARAM(60, 60));
    // Down at (23, 21) is knob point 3, 1; the drag and release at x 40 give 20, 1; the
    // right-button move at (22, 22) gives button 2 at 2, 2; the move to (60, 60) with no button
    // leaves the knob.
    const std::vector<std::wstring> expected{L"MouseDown 1,0,3,1", L"MouseMove 1,0,20,1", L"MouseUp 1,0,20,1",
                                             L"MouseMove 2,0,2,2", L"MouseLeave"};
    EXPECT_EQ(f.log, expected);

    // SetLeft takes pixels here, the form's ScaleMode.
    knob.SetLeft(50);
    EXPECT_EQ(knob.PixelRect().left, 50);
    f.Unload();
    DoEvents();
    SetQuitWhenNoFormLeft(true);
}

}  // namespace
}  // namespace rt::forms
