#include "sorvane/grid/format_table.h"

namespace sorvane::grid {

namespace {
int ListIndex(std::int32_t type) { return type == kDeviceReference ? 1 : 0; }
const std::vector<FormatEntry> kNoFormats;
}  // namespace

bool FormatTable::EnumerateAdapters(AdapterQueries& queries) {
    adapters_.clear();
    failed_ = false;
    adapters_.resize(queries.AdapterCount());
    for (std::uint32_t a = 0; a < adapters_.size() && !failed_; ++a) {
        EnumerateDeviceFormats(queries, a, kDeviceHardware);
        if (!failed_) EnumerateDeviceFormats(queries, a, kDeviceReference);
    }
    return !failed_;
}

void FormatTable::EnumerateDeviceFormats(AdapterQueries& queries, std::uint32_t adapter, std::int32_t type) {
    if (adapter >= adapters_.size()) return;
    std::vector<FormatEntry>& list = adapters_[adapter].lists[ListIndex(type)];
    list.clear();
    const std::uint32_t modes = queries.ModeCount(adapter);
    list.reserve(modes);
    for (std::uint32_t i = 0; i < modes; ++i) {
        const auto format = queries.ModeFormat(adapter, i);
        if (!format) {
            failed_ = true;
            return;
        }
        if (LookupFormat(adapter, type, *format) != -1) continue;
        const std::int32_t behaviour = CheckDeviceFormat(queries, adapter, type, *format);
        if (behaviour != -1) list.push_back({*format, behaviour});
    }
}

std::int32_t FormatTable::CheckDeviceFormat(AdapterQueries& queries, std::uint32_t adapter, std::int32_t type,
                                            std::uint32_t format) {
    const bool fullScreen = queries.CheckDeviceType(adapter, type, format, false);
    const bool windowed = queries.CheckDeviceType(adapter, type, format, true);
    if (!fullScreen && !windowed) return -1;
    const auto tnl = queries.HardwareTransformAndLighting(adapter, type);
    if (!tnl) return -1;
    return *tnl ? kHardwareVertexProcessing : kSoftwareVertexProcessing;
}

std::int32_t FormatTable::LookupFormat(std::uint32_t adapter, std::int32_t type, std::uint32_t format) const {
    for (const FormatEntry& e : Formats(adapter, type))
        if (e.format == format) return e.behaviour;
    return -1;
}

std::int32_t FormatTable::CreationBehaviour(std::uint32_t adapter, std::int32_t type,
                                            std::uint32_t desktopFormat) const {
    const std::int32_t b = LookupFormat(adapter, type, desktopFormat);
    return b > 0 ? b : kSoftwareVertexProcessing;
}

const std::vector<FormatEntry>& FormatTable::Formats(std::uint32_t adapter, std::int32_t type) const {
    return adapter < adapters_.size() ? adapters_[adapter].lists[ListIndex(type)] : kNoFormats;
}

}  // namespace sorvane::grid
