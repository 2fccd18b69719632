// Picture records: LoadImg fills one from a file, DisposeImg empties it, and
// handles that name no picture are harmless.
#include <gtest/gtest.h>

#include "kaldrien/gdiplus/images.h"

#include <cstdio>
#include <string>
#include <vector>

namespace kaldrien::gdip {
namespace {

struct Record {   // the layout of ImgStruct
    long Img, Width, Height;
};

// A 24-bit bitmap file of w x h pixels in the temporary folder.
std::wstring WriteBitmap(const wchar_t* name, int w, int h) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    const std::wstring path = std::wstring(dir) + name;
    const int stride = (w * 3 + 3) & ~3;
    BITMAPFILEHEADER fh{};
    BITMAPINFOHEADER ih{};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof ih;
    fh.bfSize = fh.bfOffBits + stride * h;
    ih.biSize = sizeof ih;
    ih.biWidth = w;
    ih.biHeight = h;
    ih.biPlanes = 1;
    ih.biBitCount = 24;
    std::vector<char> pixels(stride * h, 0x40);
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (!f) return path;
    fwrite(&fh, sizeof fh, 1, f);
    fwrite(&ih, sizeof ih, 1, f);
    fwrite(pixels.data(), 1, pixels.size(), f);
    fclose(f);
    return path;
}

class Pictures : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(StartGdiPlus(token_)); }
    void TearDown() override {
        StopGdiPlus(token_);
        EXPECT_EQ(LiveImages(), 0);
    }
    std::int32_t token_ = 0;
};

TEST_F(Pictures, LoadFillsTheRecordAndDisposeEmptiesItOnce) {
    const std::wstring file = WriteBitmap(L"kaldrien_img_a.bmp", 37, 21);
    Record r{0, 0, 0};
    ASSERT_TRUE(LoadImg(file, r));
    EXPECT_NE(r.Img, 0);
    EXPECT_EQ(r.Width, 37);
    EXPECT_EQ(r.Height, 21);
    EXPECT_NE(ImageOf(r.Img), nullptr);

    Record second{0, 0, 0};
    ASSERT_TRUE(LoadImg(file, second));
    EXPECT_NE(second.Img, r.Img);   // each load its own picture

    const long handle = r.Img;
    DisposeImg(r);
    EXPECT_EQ(r.Img, 0);
    EXPECT_EQ(r.Width, 0);
    EXPECT_EQ(r.Height, 0);
    EXPECT_EQ(ImageOf(handle), nullptr);
    DisposeImg(r);                  // twice: no harm
    Record copy{handle, 5, 6};      // a stale copy of the disposed handle
    DisposeImg(copy);
    EXPECT_EQ(copy.Width, 0);
    EXPECT_NE(ImageOf(second.Img), nullptr);   // the other picture is untouched
    DisposeImg(second);
    _wremove(file.c_str());
}

TEST_F(Pictures, AFileThatCannotBeLoadedGivesFalseAndNoPicture) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    const std::wstring notPicture = std::wstring(dir) + L"kaldrien_img_text.bmp";
    FILE* f = _wfopen(notPicture.c_str(), L"wb");
    ASSERT_NE(f, nullptr);
    fputs("not a picture", f);
    fclose(f);
    for (const std::wstring& file : {std::wstring(dir) + L"kaldrien_no_such_picture.png", notPicture,
                                     std::wstring()}) {
        Record r{123, 8, 9};
        EXPECT_FALSE(LoadImg(file, r));
        EXPECT_EQ(r.Img, 0);
        EXPECT_EQ(r.Width, 8);      // the size is kept
        EXPECT_EQ(r.Height, 9);
    }
    EXPECT_EQ(LiveImages(), 0);
    _wremove(notPicture.c_str());
}

TEST_F(Pictures, LivePicturesKeepGdiplusRunningAfterTheHostStops) {
    const std::wstring file = WriteBitmap(L"kaldrien_img_b.bmp", 4, 4);
    Record r{0, 0, 0};
    ASSERT_TRUE(LoadImg(file, r));
    StopGdiPlus(token_);
    EXPECT_TRUE(Running());
    UINT w = 0;
    EXPECT_EQ(flat::GdipGetImageWidth(ImageOf(r.Img), &w), Gdiplus::Ok);
    EXPECT_EQ(w, 4u);
    DisposeImg(r);
    EXPECT_FALSE(Running());
    ASSERT_TRUE(StartGdiPlus(token_));   // for TearDown
    _wremove(file.c_str());
}

}  // namespace
}  // namespace kaldrien::gdip
