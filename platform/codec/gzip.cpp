#include "platform/codec/gzip.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <stdexcept>

namespace Platform::Gzip {

namespace {

// windowBits 15 plus 16 selects the gzip wrapper in zlib.
constexpr int GZIP_WINDOW_BITS = 15 + 16;
constexpr std::size_t CHUNK = 64 * 1024;
// zlib counts in 32-bit units; feed large inputs in slices.
constexpr std::size_t MAX_SLICE = UINT_MAX / 2;

// One deflate state per thread, reset for each stream instead of built anew
// (a fresh state allocates and clears about 256 KB), and an output buffer
// that is reused and never zero-filled.
class ReusedDeflate {
public:
    ReusedDeflate() {
        if (deflateInit2(&m_stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, GZIP_WINDOW_BITS, 8, Z_DEFAULT_STRATEGY) !=
            Z_OK) {
            throw std::runtime_error("deflateInit2 failed");
        }
    }
    ~ReusedDeflate() { deflateEnd(&m_stream); }
    ReusedDeflate(const ReusedDeflate&) = delete;
    ReusedDeflate& operator=(const ReusedDeflate&) = delete;

    z_stream& Reset() {
        if (deflateReset(&m_stream) != Z_OK) throw std::runtime_error("deflateReset failed");
        return m_stream;
    }
    // Room for at least `size` bytes. A buffer grown past KEPT_BYTES is not
    // kept for a smaller stream (the previous stream's view ends here anyway).
    uint8_t* Buffer(std::size_t size) {
        if (size > m_capacity || (m_capacity > KEPT_BYTES && size <= KEPT_BYTES)) {
            m_buffer.reset();
            m_buffer.reset(new uint8_t[size]);
            m_capacity = size;
        }
        return m_buffer.get();
    }
    void Trim() {
        if (m_capacity > KEPT_BYTES) {
            m_buffer.reset();
            m_capacity = 0;
        }
    }

private:
    static constexpr std::size_t KEPT_BYTES = 1024 * 1024;
    z_stream m_stream{};
    std::unique_ptr<uint8_t[]> m_buffer;
    std::size_t m_capacity = 0;
};

std::vector<uint8_t> CompressInSlices(z_stream& stream, const uint8_t* data, std::size_t size) {
    std::vector<uint8_t> out;
    out.reserve(size / 2 + 64);
    std::size_t consumed = 0;
    int result = Z_OK;
    do {
        if (stream.avail_in == 0 && consumed < size) {
            std::size_t slice = std::min(MAX_SLICE, size - consumed);
            stream.next_in = const_cast<Bytef*>(data + consumed);
            stream.avail_in = static_cast<uInt>(slice);
            consumed += slice;
        }
        int flush = (consumed == size) ? Z_FINISH : Z_NO_FLUSH;
        std::size_t before = out.size();
        out.resize(before + CHUNK);
        stream.next_out = out.data() + before;
        stream.avail_out = static_cast<uInt>(CHUNK);
        result = deflate(&stream, flush);
        out.resize(before + (CHUNK - stream.avail_out));
        if (result == Z_STREAM_ERROR) throw std::runtime_error("deflate failed");
    } while (result != Z_STREAM_END);
    return out;
}

ReusedDeflate& ThreadDeflate() {
    thread_local ReusedDeflate t_deflate;
    return t_deflate;
}

}  // namespace

std::span<const uint8_t> CompressInPlace(const uint8_t* data, std::size_t size) {
    ReusedDeflate& t_deflate = ThreadDeflate();
    z_stream& stream = t_deflate.Reset();
    if (size > MAX_SLICE) {
        const std::vector<uint8_t> out = CompressInSlices(stream, data, size);
        uint8_t* buffer = t_deflate.Buffer(out.size());
        std::copy(out.begin(), out.end(), buffer);
        return {buffer, out.size()};
    }
    // The bound holds the whole stream, so one call finishes it.
    const std::size_t bound = deflateBound(&stream, static_cast<uLong>(size));
    uint8_t* buffer = t_deflate.Buffer(bound);
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = buffer;
    stream.avail_out = static_cast<uInt>(bound);
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate failed");
    return {buffer, static_cast<std::size_t>(stream.total_out)};
}

std::vector<uint8_t> Compress(const uint8_t* data, std::size_t size) {
    const std::span<const uint8_t> stream = CompressInPlace(data, size);
    std::vector<uint8_t> out(stream.begin(), stream.end());
    ThreadDeflate().Trim();
    return out;
}

std::optional<std::vector<uint8_t>> Decompress(const uint8_t* data, std::size_t size,
                                               std::size_t maxOutput) {
    if (data == nullptr || size == 0) return std::nullopt;
    z_stream stream{};
    if (inflateInit2(&stream, GZIP_WINDOW_BITS) != Z_OK) return std::nullopt;

    std::vector<uint8_t> out;
    std::size_t consumed = 0;
    bool ok = false;
    for (;;) {
        if (stream.avail_in == 0 && consumed < size) {
            std::size_t slice = std::min(MAX_SLICE, size - consumed);
            stream.next_in = const_cast<Bytef*>(data + consumed);
            stream.avail_in = static_cast<uInt>(slice);
            consumed += slice;
        }
        // Never let the buffer grow past the bound (plus one byte to detect overflow).
        std::size_t room = std::min(CHUNK, maxOutput + 1 - out.size());
        std::size_t before = out.size();
        out.resize(before + room);
        stream.next_out = out.data() + before;
        stream.avail_out = static_cast<uInt>(room);
        int result = inflate(&stream, Z_NO_FLUSH);
        out.resize(before + (room - stream.avail_out));
        if (out.size() > maxOutput) break;
        if (result == Z_STREAM_END) {
            std::size_t remaining = stream.avail_in + (size - consumed);
            if (remaining == 0) {
                ok = true;
                break;
            }
            // Another gzip member may follow (as gunzip accepts); anything else is garbage.
            const uint8_t* next = data + (size - remaining);
            if (remaining < 2 || next[0] != 0x1f || next[1] != 0x8b) break;
            if (inflateReset(&stream) != Z_OK) break;
            continue;
        }
        if (result == Z_BUF_ERROR) {
            // No progress possible: input exhausted before the stream ended (truncated).
            if (stream.avail_in == 0 && consumed == size) break;
            continue;
        }
        if (result != Z_OK) break;  // Z_DATA_ERROR, Z_NEED_DICT, Z_MEM_ERROR, ...
        if (stream.avail_in == 0 && consumed == size && stream.avail_out != 0) break;  // truncated
    }
    inflateEnd(&stream);
    if (!ok) return std::nullopt;
    return out;
}

}  // namespace Platform::Gzip
