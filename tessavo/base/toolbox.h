// Resource ids of the controls' toolbox bitmaps, shared by Tessavo.rc and
// the controls' class descriptions. Plain defines: the resource compiler
// reads this file too.
#pragma once

#define TESSAVO_BITMAP_TEXTBOX 30000
#define TESSAVO_BITMAP_SYSTRAY 30001
#define TESSAVO_BITMAP_UPDOWN 30003
#define TESSAVO_BITMAP_MOUSEKEYEVENTS 30006
#define TESSAVO_BITMAP_TIMER 30008
#define TESSAVO_BITMAP_LABEL 30010
#define TESSAVO_BITMAP_BAR 30011
#define TESSAVO_BITMAP_CHECK 30012
#define TESSAVO_BITMAP_OPTIONBUTTON 30013
// Frame, command and toggle buttons:
#define TESSAVO_BITMAP_TOGGLEBUTTON 30007
#define TESSAVO_BITMAP_COMMAND 30009
#define TESSAVO_BITMAP_FRAME 30014
#define TESSAVO_BITMAP_LISTBOX 30002
