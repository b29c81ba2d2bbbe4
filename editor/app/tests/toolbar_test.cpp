// The program's three tool bars (the bar settings' layouts 0, 1 and 2): each
// loads with its image size, its buttons in order, and an image strip of one
// picture per button.
#include <gtest/gtest.h>

#include "editor_app/bwin.h"
#include "platform/afx/afxresource.h"

namespace {

// The width and height of a PNG image from its header.
CSize pngSize(const afx::ImageRes* img) {
  auto be = [&](int at) {
    return static_cast<int>(img->bytes[at] << 24 | img->bytes[at + 1] << 16 | img->bytes[at + 2] << 8 | img->bytes[at + 3]);
  };
  return img && img->size > 24 ? CSize(be(16), be(20)) : CSize(0, 0);
}

TEST(ProgramToolBars, EachLayoutHasItsImagesAndTheSameButtons) {
  struct { UINT id; int w, h; } bars[] = {{128, 32, 30}, {133, 16, 15}, {136, 32, 13}};
  const UINT buttons[] = {57600, 57601, 57603, 0, 32787, 32773, 32774, 0, 57607, 32771};
  for (const auto& b : bars) {
    editor::CMainToolBar bar;
    ASSERT_EQ(bar.LoadBar(b.id), 1) << b.id;
    EXPECT_EQ(bar.GetImageSize().cx, b.w) << b.id;
    EXPECT_EQ(bar.GetImageSize().cy, b.h) << b.id;
    ASSERT_EQ(bar.GetCount(), 10) << b.id;
    int pictures = 0;
    for (int i = 0; i < bar.GetCount(); ++i) {
      EXPECT_EQ(bar.GetItemID(i), buttons[i]) << b.id << " " << i;
      if (buttons[i]) ++pictures;
    }
    CSize strip = pngSize(afx::findImage(b.id));
    EXPECT_EQ(strip.cx, pictures * b.w) << b.id;
    EXPECT_EQ(strip.cy, b.h) << b.id;
  }
}

}  // namespace
