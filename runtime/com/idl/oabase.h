// Header twin of oabase.idl: widl's generated headers include it; the real
// declarations come from the platform headers.
#pragma once
#include <ole2.h>
#include <oaidl.h>
#include <olectl.h>

// stdole2's names of the standard font and picture dispinterfaces.
typedef IFontDisp Font;
typedef IPictureDisp Picture;
