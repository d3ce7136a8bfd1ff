// The write-ahead log read by hand, on logs built here from the file format
// (both checksum byte orders): committed frames are applied, a frame after
// the last commit or past a broken one is not, and a log that does not read
// leaves the file as it is. Logs SQLite wrote are read in the damage tests.

#include "platform/storage/key_value_store_log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Platform::KeyValueStoreLog;
using Bytes = Platform::FileSystem::Bytes;

constexpr uint32_t PAGE = 512;

void Put32(Bytes& out, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// A log as SQLite writes one: header, then frames with a running checksum.
class LogBuilder {
public:
    explicit LogBuilder(bool bigEndianSums) : m_bigEndian(bigEndianSums), m_bytes(32, 0) {
        Put32(m_bytes, 0, bigEndianSums ? 0x377f0683 : 0x377f0682);
        Put32(m_bytes, 4, 3007000);
        Put32(m_bytes, 8, PAGE);
        Put32(m_bytes, 16, SALT1);
        Put32(m_bytes, 20, SALT2);
        Sum(m_bytes.data(), 24);
        Put32(m_bytes, 24, m_s0);
        Put32(m_bytes, 28, m_s1);
    }
    // A frame of `page` filled with `fill`; `pagesAfterCommit` 0 inside a transaction.
    LogBuilder& Frame(uint32_t page, uint8_t fill, uint32_t pagesAfterCommit, uint32_t salt1 = SALT1) {
        const std::size_t at = m_bytes.size();
        m_bytes.resize(at + 24 + PAGE, fill);
        Put32(m_bytes, at, page);
        Put32(m_bytes, at + 4, pagesAfterCommit);
        Put32(m_bytes, at + 8, salt1);
        Put32(m_bytes, at + 12, SALT2);
        Sum(m_bytes.data() + at, 8);
        Sum(m_bytes.data() + at + 24, PAGE);
        Put32(m_bytes, at + 16, m_s0);
        Put32(m_bytes, at + 20, m_s1);
        return *this;
    }
    Bytes Get() const { return m_bytes; }

private:
    static constexpr uint32_t SALT1 = 0x11223344, SALT2 = 0x55667788;
    void Sum(const uint8_t* p, std::size_t size) {
        auto word = [&](const uint8_t* w) {
            return m_bigEndian ? (uint32_t(w[0]) << 24 | uint32_t(w[1]) << 16 | uint32_t(w[2]) << 8 | w[3])
                               : (uint32_t(w[3]) << 24 | uint32_t(w[2]) << 16 | uint32_t(w[1]) << 8 | w[0]);
        };
        for (std::size_t i = 0; i < size; i += 8) {
            m_s0 += word(p + i) + m_s1;
            m_s1 += word(p + i + 4) + m_s0;
        }
    }
    bool m_bigEndian;
    Bytes m_bytes;
    uint32_t m_s0 = 0, m_s1 = 0;
};

// A file of `pages` pages, page n filled with n.
Bytes File(uint32_t pages) {
    Bytes file(pages * PAGE);
    for (uint32_t p = 0; p < pages; ++p) std::fill_n(file.begin() + p * PAGE, PAGE, static_cast<uint8_t>(p + 1));
    return file;
}

// The fill of each page of `file`.
std::vector<int> Pages(const Bytes& file) {
    std::vector<int> fills;
    for (std::size_t at = 0; at < file.size(); at += PAGE) fills.push_back(file[at + 100]);
    return fills;
}

TEST(KeyValueStoreLogTest, CommittedFramesApplyAndTheRestDoesNot) {
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian sums" : "little-endian sums");
        struct Case {
            const char* log;
            Bytes bytes;
            std::vector<int> pages;
        } cases[] = {
            {"two commits, the file grows",
             LogBuilder(bigEndian).Frame(2, 0xA2, 0).Frame(1, 0xA1, 3).Frame(3, 0xB3, 4).Get(), {0xA1, 0xA2, 0xB3, 0}},
            {"a later frame of a page wins", LogBuilder(bigEndian).Frame(2, 0xA2, 3).Frame(2, 0xB2, 3).Get(), {1, 0xB2, 3}},
            {"frames after the last commit", LogBuilder(bigEndian).Frame(1, 0xA1, 3).Frame(2, 0xB2, 0).Get(), {0xA1, 2, 3}},
            {"a frame of an older log (other salt) ends it",
             LogBuilder(bigEndian).Frame(1, 0xA1, 3).Frame(2, 0xB2, 3, 0x99).Get(), {0xA1, 2, 3}},
            {"a commit that shrinks the file", LogBuilder(bigEndian).Frame(1, 0xA1, 2).Get(), {0xA1, 2}},
            {"no commit", LogBuilder(bigEndian).Frame(1, 0xA1, 0).Get(), {1, 2, 3}},
            {"header only", LogBuilder(bigEndian).Get(), {1, 2, 3}},
            {"empty", Bytes{}, {1, 2, 3}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.log);
            EXPECT_EQ(Pages(KeyValueStoreLog::Apply(File(3), c.bytes)), c.pages);
        }
    }
}

TEST(KeyValueStoreLogTest, DamageEndsTheLogAtTheDamagedFrame) {
    const Bytes log = LogBuilder(false).Frame(1, 0xA1, 3).Frame(2, 0xB2, 3).Frame(3, 0xC3, 3).Get();
    struct Case {
        const char* damage;
        std::size_t at;
        std::vector<int> pages;
    } cases[] = {
        {"header checksum", 24, {1, 2, 3}},
        {"page size", 10, {1, 2, 3}},
        {"first frame's page", 32 + 24 + 7, {1, 2, 3}},
        {"second frame's checksum", 32 + (24 + PAGE) + 17, {0xA1, 2, 3}},
        {"last frame's page", log.size() - 1, {0xA1, 0xB2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage);
        Bytes damaged = log;
        damaged[c.at] ^= 0x40;
        EXPECT_EQ(Pages(KeyValueStoreLog::Apply(File(3), damaged)), c.pages);
    }
}

}  // namespace
