#pragma once
// Fixture for the save-data tests: a real SQLite key-value store in a fresh
// temporary directory, installed as the default store, and a way to "restart"
// (close the store, open the same file again, build a new manager). Every
// class-wide state (the version source, the device facts, ...) is cleared
// before and after each test by its own registered reset hook.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <zlib.h>

#include "core/save_data/project_save_data_interface.h"
#include "core/save_data/save_data_manager.h"
#include "engine/log.h"
#include "platform/device/device_info.h"
#include "platform/storage/key_value_store.h"
#include "tests/support/frame_driver.h"

namespace SaveDataTesting {

inline constexpr const char* APP_VERSION = "3.4.1";

// ---- independent Base64 and gzip, written here from their standards ----

inline std::string Base64(const std::string& bytes) {
    static const char* ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        uint32_t n = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8) | uint8_t(bytes[i + 2]);
        for (int k = 3; k >= 0; --k) out += ALPHABET[(n >> (6 * k)) & 63];
    }
    std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        uint32_t n = uint32_t(uint8_t(bytes[i])) << 16;
        out += ALPHABET[(n >> 18) & 63];
        out += ALPHABET[(n >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        uint32_t n = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8);
        out += ALPHABET[(n >> 18) & 63];
        out += ALPHABET[(n >> 12) & 63];
        out += ALPHABET[(n >> 6) & 63];
        out += '=';
    }
    return out;
}

// Decodes strict padded standard Base64; "" with ok=false otherwise.
inline std::string Unbase64(const std::string& text, bool& ok) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    ok = false;
    if (text.size() % 4 != 0) return "";
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            char c = text[i + k];
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                v[k] = 0;
                ++pad;
            } else {
                if (pad > 0) return "";
                v[k] = value(c);
                if (v[k] < 0) return "";
            }
        }
        uint32_t n = (uint32_t(v[0]) << 18) | (uint32_t(v[1]) << 12) | (uint32_t(v[2]) << 6) | uint32_t(v[3]);
        out += char((n >> 16) & 0xFF);
        if (pad < 2) out += char((n >> 8) & 0xFF);
        if (pad < 1) out += char(n & 0xFF);
    }
    ok = true;
    return out;
}

// One gzip stream, deflate at the default level.
inline std::string Gzip(const std::string& text) {
    z_stream s{};
    EXPECT_EQ(deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&s, text.size()) + 32, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    s.avail_in = static_cast<uInt>(text.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

inline std::string Gunzip(const std::string& bytes, bool& ok) {
    z_stream s{};
    ok = false;
    if (inflateInit2(&s, 15 + 16) != Z_OK) return "";
    std::string out;
    char buf[4096];
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    s.avail_in = static_cast<uInt>(bytes.size());
    int r = Z_OK;
    while (r == Z_OK) {
        s.next_out = reinterpret_cast<Bytef*>(buf);
        s.avail_out = sizeof buf;
        r = inflate(&s, Z_NO_FLUSH);
        out.append(buf, sizeof buf - s.avail_out);
    }
    inflateEnd(&s);
    ok = (r == Z_STREAM_END);
    return out;
}

// The stored text of a bucket in its current form, built by hand.
inline std::string CurrentForm(const std::string& keyTableJson, const std::string& version = APP_VERSION) {
    return "{\"version\":\"" + version + "\", \"compressed\":true, \"data\":\"" + Base64(Gzip(keyTableJson)) + "\"}";
}

// The key-table JSON held by a stored current form ("" when it is not one).
inline std::string KeyTableOf(const std::string& stored) {
    const std::string marker = "\"data\":\"";
    auto at = stored.find(marker);
    if (at == std::string::npos) return "";
    auto start = at + marker.size();
    auto end = stored.find('"', start);
    bool ok = false;
    std::string gz = Unbase64(stored.substr(start, end - start), ok);
    if (!ok) return "";
    std::string text = Gunzip(gz, ok);
    return ok ? text : "";
}

class SaveDataFixture : public ::testing::Test {
protected:
    void SetUp() override {
        TestSupport::ResetAllClassState();
        std::string pattern = (std::filesystem::temp_directory_path() / "save_data_test_XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        ASSERT_NE(mkdtemp(buf.data()), nullptr);
        m_dir = buf.data();
        m_storePath = (m_dir / "store.sqlite").string();
        Platform::DeviceInfo::SetApplicationVersion(APP_VERSION);
        m_log = std::make_unique<Engine::LogCapture>();
        OpenStore();
    }

    void TearDown() override {
        m_manager.reset();
        Platform::KeyValueStore::ResetDefault();
        m_log.reset();
        TestSupport::ResetAllClassState();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    void OpenStore() { Platform::KeyValueStore::SetDefault(Platform::KeyValueStore::Open(m_storePath)); }

    Platform::KeyValueStore& Store() { return Platform::KeyValueStore::Default(); }

    // A manager with the game's buckets (or only the core ones).
    SVCore::SaveData::SaveDataManager& Start(bool withGameBuckets = true) {
        m_manager = std::make_unique<SVCore::SaveData::SaveDataManager>();
        m_manager->Initialise(withGameBuckets ? &m_projectInterface : nullptr);
        return *m_manager;
    }

    // Closes the store without flushing it, reopens the file and starts again.
    SVCore::SaveData::SaveDataManager& Restart(bool withGameBuckets = true) {
        m_manager.reset();
        Platform::KeyValueStore::ResetDefault();
        OpenStore();
        return Start(withGameBuckets);
    }

    // Writes `text` under `storageKey` straight into the store file.
    void PutStored(const std::string& storageKey, const std::string& text) {
        Store().SetString(storageKey, text);
        ASSERT_TRUE(Store().Flush());
    }

    std::filesystem::path m_dir;
    std::string m_storePath;
    ProjectSaveDataInterface m_projectInterface;
    std::unique_ptr<SVCore::SaveData::SaveDataManager> m_manager;
    std::unique_ptr<Engine::LogCapture> m_log;

    std::size_t Warnings() const { return m_log->Count(Engine::LogLevel::Warning); }
};

}  // namespace SaveDataTesting
