// Toolbox bitmap ids of the public scroll bars (read by scroll.rc too).
#pragma once

#define TESSAVO_BITMAP_HSCROLL 30005
#define TESSAVO_BITMAP_VSCROLL 30004
