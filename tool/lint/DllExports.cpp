#include "lint/DllExports.h"

#include <algorithm>
#include <cstdint>

namespace morvane::tool {
namespace {

// Little-endian reads that fail outside the image.
class ImageReader {
  public:
    explicit ImageReader(const std::string& image) : image_(image) {}

    bool U16(std::size_t offset, std::uint32_t& value) const { return Read(offset, 2, value); }
    bool U32(std::size_t offset, std::uint32_t& value) const { return Read(offset, 4, value); }

    // The NUL-terminated name at `offset`.
    bool Name(std::size_t offset, std::string& name) const {
        if (offset >= image_.size()) return false;
        const std::size_t end = image_.find('\0', offset);
        if (end == std::string::npos) return false;
        name = image_.substr(offset, end - offset);
        return true;
    }

  private:
    bool Read(std::size_t offset, std::size_t width, std::uint32_t& value) const {
        if (offset > image_.size() || image_.size() - offset < width) return false;
        value = 0;
        for (std::size_t i = width; i-- > 0;) {
            value = (value << 8) | static_cast<unsigned char>(image_[offset + i]);
        }
        return true;
    }

    const std::string& image_;
};

struct Section {
    std::uint32_t virtualAddress = 0;
    std::uint32_t virtualSize = 0;
    std::uint32_t rawOffset = 0;
    std::uint32_t rawSize = 0;
};

// The file offset of a relative virtual address, through the section that
// holds it.
std::optional<std::size_t> FileOffset(const std::vector<Section>& sections, std::uint32_t rva) {
    for (const Section& section : sections) {
        const std::uint32_t size = std::max(section.virtualSize, section.rawSize);
        if (rva >= section.virtualAddress && rva - section.virtualAddress < size) {
            return std::size_t{section.rawOffset} + (rva - section.virtualAddress);
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<std::string>> DllExportNames(const std::string& image) {
    const ImageReader read(image);
    std::uint32_t value = 0;
    if (!read.U16(0, value) || value != 0x5A4D) return std::nullopt;  // "MZ"
    std::uint32_t pe = 0;
    if (!read.U32(0x3C, pe) || !read.U32(pe, value) || value != 0x00004550) return std::nullopt;
    const std::size_t coff = std::size_t{pe} + 4;
    std::uint32_t sectionCount = 0, optionalSize = 0, magic = 0;
    if (!read.U16(coff + 2, sectionCount) || !read.U16(coff + 16, optionalSize)) {
        return std::nullopt;
    }
    const std::size_t optional = coff + 20;
    if (!read.U16(optional, magic)) return std::nullopt;
    // The data directories follow the fixed part of the optional header,
    // which is 16 bytes longer in a 64-bit image.
    std::size_t directories;
    if (magic == 0x10B) {
        directories = optional + 96;
    } else if (magic == 0x20B) {
        directories = optional + 112;
    } else {
        return std::nullopt;
    }
    std::uint32_t exportRva = 0, exportSize = 0;
    if (!read.U32(directories, exportRva) || !read.U32(directories + 4, exportSize)) {
        return std::nullopt;
    }

    std::vector<Section> sections;
    const std::size_t table = optional + optionalSize;
    for (std::uint32_t i = 0; i < sectionCount; ++i) {
        const std::size_t entry = table + std::size_t{i} * 40;
        Section section;
        if (!read.U32(entry + 8, section.virtualSize) ||
            !read.U32(entry + 12, section.virtualAddress) ||
            !read.U32(entry + 16, section.rawSize) || !read.U32(entry + 20, section.rawOffset)) {
            return std::nullopt;
        }
        sections.push_back(section);
    }

    std::vector<std::string> names;
    if (exportRva == 0 || exportSize == 0) return names;
    const auto directory = FileOffset(sections, exportRva);
    std::uint32_t nameCount = 0, nameTable = 0;
    if (!directory || !read.U32(*directory + 24, nameCount) ||
        !read.U32(*directory + 32, nameTable)) {
        return std::nullopt;
    }
    const auto nameTableOffset = FileOffset(sections, nameTable);
    if (nameCount != 0 && !nameTableOffset) return std::nullopt;
    for (std::uint32_t i = 0; i < nameCount; ++i) {
        std::uint32_t nameRva = 0;
        if (!read.U32(*nameTableOffset + std::size_t{i} * 4, nameRva)) return std::nullopt;
        const auto nameOffset = FileOffset(sections, nameRva);
        std::string name;
        if (!nameOffset || !read.Name(*nameOffset, name)) return std::nullopt;
        names.push_back(name);
    }
    return names;
}

}  // namespace morvane::tool
