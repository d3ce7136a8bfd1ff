#pragma once
// The JSON tree's own: how a node is laid out in one word and how its blocks
// begin. Every node of the tree is one word. Its low three bits tell its
// form. A scalar (none, bool, 32-bit int, float, a 64-bit int of up to 56
// bits, a text of up to 6 bytes) keeps its kind in bits 3..7 and its payload
// in the upper bytes; every other form is a pointer (8-aligned) with the form
// added: a text block, a container block, a box holding a wide integer or a
// double, or an unsupported value.
//
// A text block is a 32-bit length and then the bytes and a NUL. A list or
// table block is a ContainerHeader and then its items (a table adds its index
// word, see json_table.h). A length or capacity carries IN_ARENA when the
// block lies in a JsonArena.

#ifndef HEIST_JSON_TREE_HEADER
#error "core/json/detail/ headers are the JSON tree's own; include core/json/json_value.h or a class header instead"
#endif

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace SVCore::Utils::JsonDetail {

static_assert(std::endian::native == std::endian::little, "inline texts sit in a word's upper bytes");

struct JsonWord {
    // Forms (bits 0..2).
    static constexpr uint64_t FORM_MASK = 7;
    static constexpr uint64_t SCALAR = 0, TEXT = 1, LIST = 2, TABLE = 3, LONG_BOX = 4, DOUBLE_BOX = 5, UNSUPPORTED = 6;
    // Scalar kinds (bits 3..7); an inline text is INLINE_TEXT + its length.
    static constexpr uint64_t NONE = 0, BOOL = 1, INT = 2, FLOAT = 3, LONG = 4, INLINE_TEXT = 8;
    static constexpr uint64_t EMPTY_TEXT = INLINE_TEXT << 3;
    // Set in a block's size or capacity field when the block lies in an arena.
    static constexpr uint32_t IN_ARENA = 0x80000000u;
    static constexpr uint32_t MAX_COUNT = 0x7FFFFFFFu;
    // Integers that fit in 56 bits are kept in the word.
    static constexpr int64_t INLINE_LONG_LIMIT = int64_t{1} << 55;
    // The bytes of a text block before its text: the length field.
    static constexpr std::size_t TEXT_HEADER = 4;

    // The header of a list's or a table's block.
    struct ContainerHeader {
        uint32_t size;
        uint32_t capacity;  // with IN_ARENA in an arena
    };

    static uint64_t ScalarKind(uint64_t w) noexcept { return (w & 0xFF) >> 3; }
    template <typename T = void>
    static T* Pointer(uint64_t w) noexcept {
        return reinterpret_cast<T*>(static_cast<uintptr_t>(w & ~FORM_MASK));
    }
    static uint64_t Of(const void* p, uint64_t form) noexcept { return reinterpret_cast<uintptr_t>(p) | form; }

    // Inline scalars: the word of each and its payload back.
    static uint64_t BoolWord(bool b) noexcept { return BOOL << 3 | uint64_t{b} << 8; }
    static bool BoolOf(uint64_t w) noexcept { return ((w >> 8) & 1) != 0; }
    static uint64_t IntWord(int32_t i) noexcept { return INT << 3 | uint64_t{static_cast<uint32_t>(i)} << 32; }
    static int32_t IntOf(uint64_t w) noexcept { return static_cast<int32_t>(static_cast<uint32_t>(w >> 32)); }
    static uint64_t FloatWord(float f) noexcept { return FLOAT << 3 | uint64_t{std::bit_cast<uint32_t>(f)} << 32; }
    static float FloatOf(uint64_t w) noexcept { return std::bit_cast<float>(static_cast<uint32_t>(w >> 32)); }
    static bool LongIsInline(int64_t l) noexcept { return l >= -INLINE_LONG_LIMIT && l < INLINE_LONG_LIMIT; }
    static uint64_t InlineLongWord(int64_t l) noexcept { return LONG << 3 | static_cast<uint64_t>(l) << 8; }
    static int64_t InlineLongOf(uint64_t w) noexcept { return static_cast<int64_t>(w) >> 8; }

    // The word of an inline text (n <= 6): zeros after the bytes, so that it
    // is NUL-terminated and compares as a word.
    static uint64_t InlineTextWord(const char* s, std::size_t n) noexcept {
        uint64_t w = (INLINE_TEXT + n) << 3;
        if (n) std::memcpy(reinterpret_cast<char*>(&w) + 1, s, n);
        return w;
    }
    static std::size_t InlineTextSize(uint64_t w) noexcept { return ScalarKind(w) - INLINE_TEXT; }

    // Text blocks.
    static uint32_t TextField(uint64_t w) noexcept {
        uint32_t f;
        std::memcpy(&f, Pointer(w), sizeof f);
        return f;
    }
    static std::size_t TextSize(uint64_t w) noexcept { return TextField(w) & MAX_COUNT; }
    static bool TextInArena(uint64_t w) noexcept { return (TextField(w) & IN_ARENA) != 0; }
    static const char* TextBytes(uint64_t w) noexcept { return Pointer<const char>(w) + TEXT_HEADER; }
    // Bytes of the block of a text of n bytes.
    static std::size_t TextBlockBytes(std::size_t n) noexcept { return TEXT_HEADER + n + 1; }
    // Fills a block of TextBlockBytes(n) bytes; `flags` is 0 or IN_ARENA.
    static void FillText(void* block, const char* s, std::size_t n, uint32_t flags) noexcept {
        const uint32_t field = static_cast<uint32_t>(n) | flags;
        std::memcpy(block, &field, sizeof field);
        char* text = static_cast<char*>(block) + TEXT_HEADER;
        std::memcpy(text, s, n);
        text[n] = '\0';
    }

    static bool InArena(const ContainerHeader* h) noexcept { return (h->capacity & IN_ARENA) != 0; }
    static std::size_t CapacityOf(const ContainerHeader* h) noexcept { return h->capacity & MAX_COUNT; }
};

}  // namespace SVCore::Utils::JsonDetail
