// The list box's vertical bar: the private bar as a constituent, its
// settings copied to and from nxPrivateScroll objects, and those settings
// as the text of the stored key "VScroll".
#pragma once

#include <string>

#include "runtime/control/ole_child.h"
#include "tessavo/listbox/list_bar.h"
#include "tessavo/scroll/private_bars.h"
#include "tessavo/scroll/private_scroll.h"

namespace tessavo {

class PrivateListBar final : public ListBar {
public:
    // Made in `parent` at `pixels`, its events handed to `events`.
    HRESULT Create(HWND parent, const RECT& pixels, bool userMode, BarEvents& events);

    void SetUnRefresh(bool on) override;
    void SetMax(long long v) override;
    void SetMin(long long v) override;
    void SetValue(long long v) override;
    long long Value() override;
    void SetEnabled(bool on) override;
    void Refresh() override;
    void LaunchKeyMouseEvents() override;
    HWND hwnd() const override { return vs_.hwnd(); }
    void SetBlockVS() ;

    scroll::NxVScrollPrivate* bar() const { return scroll::BarOf<scroll::NxVScrollPrivate>(vs_); }

private:
    rt::control::ChildControl vs_;
};

// The writable settings of `from` to the bar through its own Lets, in the
// order the VScroll let gives them (a Value that differs raises Change).
HRESULT ApplySettings(scroll::NxVScrollPrivate& bar, _nxPrivateScroll& from);
// A new snapshot of the bar (its size as placed in its host, in twips).
rt::com::Ptr<scroll::NxPrivateScroll> SnapshotOf(scroll::NxVScrollPrivate& bar);
// The stored text of the settings a developer sets (empty when all are the
// defaults of a new settings object), and back.
std::wstring SettingsText(_nxPrivateScroll& s);
void ReadSettingsText(const std::wstring& text, _nxPrivateScroll& into);

}  // namespace tessavo
