// nxVScroll and nxHScroll: the public scroll bars, on the engine of
// scroll_bar.h. A new instance takes no pointer input: the bar starts its
// subclass at the end of a load of stored properties in a running host.
#pragma once

#include "tessavo/scroll/scroll_bar.h"

#include "Tessavo_h.h"

namespace tessavo::scroll {

class NxVScroll : public ScrollBar<_nxVScroll, &IID__nxVScroll, kPublicV> {
public:
    static const rt::control::ControlClass kClass;
    NxVScroll() : ScrollBar(kClass) {}
    STDMETHODIMP get_ScrollHeight(unsigned char* v) override { return GetPercent(v); }
    STDMETHODIMP put_ScrollHeight(unsigned char* v) override { return SetPercent(v, PercentKey()); }

protected:
    const wchar_t* PercentKey() const override { return L"ScrollHeight"; }
};

class NxHScroll : public ScrollBar<_nxHScroll, &IID__nxHScroll, kPublicH> {
public:
    static const rt::control::ControlClass kClass;
    NxHScroll() : ScrollBar(kClass) {}
    STDMETHODIMP get_ScrollWidth(unsigned char* v) override { return GetPercent(v); }
    STDMETHODIMP put_ScrollWidth(unsigned char* v) override { return SetPercent(v, PercentKey()); }

protected:
    const wchar_t* PercentKey() const override { return L"ScrollWidth"; }
};

}  // namespace tessavo::scroll
