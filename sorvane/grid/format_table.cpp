/*
 * Builds, for each adapter, a hardware list and a reference list of display formats, each with the
 * vertex-processing flag it needs, by asking an AdapterQueries. EnumerateAdapters walks the
 * adapters in order, building the hardware list before the reference list. The first unreadable
 * mode stops the whole walk with failed_ set. CreationBehaviour reads the built table, while
 * CreationBehaviourOf reaches the same answer by repeating only the queries that decide its one
 * entry.
 */
#include "sorvane/grid/format_table.h"

namespace sorvane::grid {

namespace {
// Any type but the reference one uses the hardware list.
int ListIndex(std::int32_t type) { return type == kDeviceReference ? 1 : 0; }
const std::vector<FormatEntry> kNoFormats;
}  // namespace

bool FormatTable::EnumerateAdapters(AdapterQueries& queries) {
    adapters_.clear();
    failed_ = false;
    // Every adapter gets empty lists first, so adapters after a failure stay present but empty.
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
        // An unreadable mode ends this list with the formats found so far and, through failed_,
        // ends the whole enumeration.
        if (!format) {
            failed_ = true;
            return;
        }
        // A listed format's later modes are skipped without asking. An unlisted one is checked
        // again at each of its modes.
        if (LookupFormat(adapter, type, *format) != -1) continue;
        const std::int32_t behaviour = CheckDeviceFormat(queries, adapter, type, *format);
        if (behaviour != -1) list.push_back({*format, behaviour});
    }
}

std::int32_t FormatTable::CheckDeviceFormat(AdapterQueries& queries, std::uint32_t adapter, std::int32_t type,
                                            std::uint32_t format) {
    const bool fullScreen = queries.CheckDeviceType(adapter, type, format, false);
    const bool windowed = queries.CheckDeviceType(adapter, type, format, true);
    // Passing either the full-screen or the windowed check is enough; unreadable capabilities
    // below also drop the format.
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
    // An unlisted format's -1 is not above 0, so it falls back to 32.
    return b > 0 ? b : kSoftwareVertexProcessing;
}

std::int32_t FormatTable::CreationBehaviourOf(AdapterQueries& queries, std::uint32_t adapter, std::int32_t type,
                                              std::uint32_t desktopFormat) {
    if (adapter >= queries.AdapterCount()) return kSoftwareVertexProcessing;
    type = type == kDeviceReference ? kDeviceReference : kDeviceHardware;   // the list it would be in
    // The enumeration ends at the first unreadable mode: each pass before
    // this adapter's list of `type` reads all of its adapter's modes.
    auto readable = [&](std::uint32_t a) {
        const std::uint32_t modes = queries.ModeCount(a);
        for (std::uint32_t i = 0; i < modes; ++i)
            if (!queries.ModeFormat(a, i)) return false;
        return true;
    };
    for (std::uint32_t a = 0; a < adapter; ++a)
        if (!readable(a)) return kSoftwareVertexProcessing;
    // The reference list comes after the same adapter's hardware list, which reads all of its
    // modes. The hardware list follows only the earlier adapters' passes.
    if (type == kDeviceReference && !readable(adapter)) return kSoftwareVertexProcessing;
    // The format is checked at its first mode; a mode that cannot be read
    // before it ends the list without it.
    const std::uint32_t modes = queries.ModeCount(adapter);
    for (std::uint32_t i = 0; i < modes; ++i) {
        const auto format = queries.ModeFormat(adapter, i);
        if (!format) break;
        if (*format != desktopFormat) continue;
        const std::int32_t b = CheckDeviceFormat(queries, adapter, type, desktopFormat);
        // A failed check gives 32, as CreationBehaviour does for an unlisted format.
        return b > 0 ? b : kSoftwareVertexProcessing;
    }
    return kSoftwareVertexProcessing;
}

const std::vector<FormatEntry>& FormatTable::Formats(std::uint32_t adapter, std::int32_t type) const {
    // An adapter out of range yields the shared empty list.
    return adapter < adapters_.size() ? adapters_[adapter].lists[ListIndex(type)] : kNoFormats;
}

}  // namespace sorvane::grid
