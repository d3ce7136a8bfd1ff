/*
 * Replays the committed part of a SQLite write-ahead log over an in-memory copy of the main file.
 * Apply checks the log's header, then walks the frames in order, carrying one running Checksum
 * from the header through each frame and noting where the last commit lies. The copy is changed
 * only after that walk, so a log without a valid commit leaves its bytes as they were.
 */
#include "platform/storage/key_value_store_log.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Platform {

namespace {

constexpr uint32_t MAGIC_LITTLE_ENDIAN_SUMS = 0x377f0682;
constexpr uint32_t MAGIC_BIG_ENDIAN_SUMS = 0x377f0683;
constexpr std::size_t LOG_HEADER = 32;
constexpr std::size_t FRAME_HEADER = 24;

uint32_t Be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

uint32_t Le32(const uint8_t* p) {
    return (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

// SQLite's running log checksum; Add continues it over `size` bytes (a multiple of 8).
struct Checksum {
    bool bigEndian = true;
    uint32_t s0 = 0;
    uint32_t s1 = 0;

    void Add(const uint8_t* p, std::size_t size) {
        for (std::size_t i = 0; i + 8 <= size; i += 8) {
            // The order matters: s1 adds the s0 just updated. From zero, the words 1 and 2 give s0
            // = 1 and s1 = 2 + 1 = 3. Sums wrap at 32 bits.
            s0 += Word(p + i) + s1;
            s1 += Word(p + i + 4) + s0;
        }
    }
    bool Matches(const uint8_t* p) const { return Be32(p) == s0 && Be32(p + 4) == s1; }

private:
    uint32_t Word(const uint8_t* p) const { return bigEndian ? Be32(p) : Le32(p); }
};

}  // namespace

FileSystem::Bytes KeyValueStoreLog::Apply(FileSystem::Bytes file, const FileSystem::Bytes& log) {
    if (log.size() < LOG_HEADER) return file;
    const uint8_t* header = log.data();
    const uint32_t magic = Be32(header);
    if (magic != MAGIC_LITTLE_ENDIAN_SUMS && magic != MAGIC_BIG_ENDIAN_SUMS) return file;
    const std::size_t pageSize = Be32(header + 8);
    // Powers of two from 512 to 65536, as in the file.
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) return file;
    Checksum sums;
    sums.bigEndian = magic == MAGIC_BIG_ENDIAN_SUMS;
    sums.Add(header, 24);
    if (!sums.Matches(header + 24)) return file;
    const uint32_t salt1 = Be32(header + 16), salt2 = Be32(header + 20);

    // Frames up to the last valid commit: their offsets, then applied in order.
    std::vector<std::size_t> frames;
    std::size_t committed = 0;
    uint32_t committedPages = 0;
    for (std::size_t at = LOG_HEADER; at + FRAME_HEADER + pageSize <= log.size(); at += FRAME_HEADER + pageSize) {
        const uint8_t* frame = log.data() + at;
        const uint32_t page = Be32(frame);
        if (page == 0 || Be32(frame + 8) != salt1 || Be32(frame + 12) != salt2) break;
        // Only the page number, the commit size and the page itself are summed. The sum runs on
        // from the frame before, so nothing after a bad frame can be verified.
        sums.Add(frame, 8);
        sums.Add(frame + FRAME_HEADER, pageSize);
        if (!sums.Matches(frame + 16)) break;
        frames.push_back(at);
        if (const uint32_t pages = Be32(frame + 4); pages != 0) {
            committed = frames.size();
            committedPages = pages;
        }
    }
    if (committed == 0) return file;
    frames.resize(committed);
    // Room for every page of the commit, so the copies below stay in bounds. The last resize then
    // cuts a file that shrank, say from 3 pages to 2.
    file.resize(std::max<std::size_t>(file.size(), std::size_t{committedPages} * pageSize));
    // Log order lets a later frame of the same page overwrite an earlier one.
    for (const std::size_t at : frames) {
        const std::size_t page = Be32(log.data() + at);
        if (page > committedPages) continue;  // beyond the file's end at the commit
        std::copy_n(log.data() + at + FRAME_HEADER, pageSize, file.begin() + static_cast<std::ptrdiff_t>((page - 1) * pageSize));
    }
    file.resize(std::size_t{committedPages} * pageSize);
    return file;
}

}  // namespace Platform
