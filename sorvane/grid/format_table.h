// The display formats each adapter and device type can use, and the vertex
// processing to ask for with each, built from the answers of Direct3D. The
// queries are an interface so the rules are tested on tables. No Windows
// headers.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace sorvane::grid {

constexpr std::int32_t kDeviceHardware = 1;   // D3DDEVTYPE_HAL
constexpr std::int32_t kDeviceReference = 2;  // D3DDEVTYPE_REF
constexpr std::int32_t kSoftwareVertexProcessing = 32;
constexpr std::int32_t kHardwareVertexProcessing = 64;

class AdapterQueries {
public:
    virtual ~AdapterQueries() = default;
    virtual std::uint32_t AdapterCount() = 0;
    virtual std::uint32_t ModeCount(std::uint32_t adapter) = 0;
    // The format of display mode i; nothing when it cannot be read.
    virtual std::optional<std::uint32_t> ModeFormat(std::uint32_t adapter, std::uint32_t mode) = 0;
    // Whether the device type can use `format` as display and back-buffer format.
    virtual bool CheckDeviceType(std::uint32_t adapter, std::int32_t type, std::uint32_t format, bool windowed) = 0;
    // Whether the device type has hardware transform and lighting; nothing
    // when its capabilities cannot be read.
    virtual std::optional<bool> HardwareTransformAndLighting(std::uint32_t adapter, std::int32_t type) = 0;
};

struct FormatEntry {
    std::uint32_t format = 0;
    std::int32_t behaviour = 0;  // 32 or 64
    bool operator==(const FormatEntry&) const = default;
};

class FormatTable {
public:
    // Rebuilds the table; false when a query failed (what was listed stays).
    bool EnumerateAdapters(AdapterQueries& queries);
    void EnumerateDeviceFormats(AdapterQueries& queries, std::uint32_t adapter, std::int32_t type);
    // 32 or 64 for a format the device type can use, else -1.
    static std::int32_t CheckDeviceFormat(AdapterQueries& queries, std::uint32_t adapter, std::int32_t type,
                                          std::uint32_t format);
    // The listed behaviour of a format, -1 when it is not listed.
    std::int32_t LookupFormat(std::uint32_t adapter, std::int32_t type, std::uint32_t format) const;
    // The behaviour flags for creating a device on the desktop format: the
    // listed one, or software vertex processing when none is listed.
    std::int32_t CreationBehaviour(std::uint32_t adapter, std::int32_t type, std::uint32_t desktopFormat) const;
    // What CreationBehaviour gives after EnumerateAdapters, asking Direct3D
    // only what that one entry needs: the display modes read up to the first
    // one in `desktopFormat` (and those the enumeration reads before), and
    // the checks of that format for `type` alone. Other formats and device
    // types are never checked.
    static std::int32_t CreationBehaviourOf(AdapterQueries& queries, std::uint32_t adapter, std::int32_t type,
                                            std::uint32_t desktopFormat);

    std::size_t AdapterCount() const { return adapters_.size(); }
    const std::vector<FormatEntry>& Formats(std::uint32_t adapter, std::int32_t type) const;

private:
    struct AdapterEntry {
        std::vector<FormatEntry> lists[2];  // hardware, reference
    };
    std::vector<AdapterEntry> adapters_;
    bool failed_ = false;
};

}  // namespace sorvane::grid
