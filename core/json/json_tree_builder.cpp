#include "core/json/json_tree_builder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <vector>

#include "core/json/json_key_hash.h"

namespace SVCore::Utils {
namespace {

using Layout = JsonDetail::JsonWord;

// A slot of the sharing table: the text word of a block, valid in the build
// whose generation it carries, with the text's size and its ends (see
// TextEnds), so that a text of up to 16 bytes is told in the slot, without
// reading its block.
struct ShareSlot {
    uint32_t generation;
    uint32_t size;
    uint64_t word;
    uint64_t head;
    uint64_t tail;
};
// The ends hold every byte of a text of up to this many.
constexpr std::size_t ENDS_HOLD_ALL = 16;

// The first and the last 8 bytes of a text of 8 bytes or more; of a shorter
// one (7 bytes: shorter texts are kept inline), the first and the last 4.
struct TextEnds {
    uint64_t head;
    uint64_t tail;
};
TextEnds EndsOf(const char* p, std::size_t n) noexcept {
    TextEnds e;
    if (n >= 8) {
        std::memcpy(&e.head, p, 8);
        std::memcpy(&e.tail, p + n - 8, 8);
    } else {
        uint32_t x, y;
        std::memcpy(&x, p, 4);
        std::memcpy(&y, p + n - 4, 4);
        e.head = x;
        e.tail = y;
    }
    return e;
}

constexpr std::size_t MIN_SLOTS = 64;
// Before the table proper, a small direct-mapped front (8 KiB) of the texts
// found again lately: a document's few common keys and texts are found there
// in one slot that stays in the nearest cache, and texts met once never enter it.
constexpr std::size_t FRONT_SLOTS = 256;
// The most slots a build's table has (128 KiB): a table that outgrows the
// cache costs a miss a text, more than sharing saves. The thread keeps its
// table between builds, so a large document neither allocates nor clears one.
constexpr std::size_t MAX_SLOTS = std::size_t{1} << 12;
// Value texts are looked up in windows of this many lookups; a window in
// which fewer than one in VALUE_HIT_SHARE of them was found ends the lookups
// of value texts for the rest of the document.
constexpr uint32_t VALUE_WINDOW = 1024;
constexpr uint32_t VALUE_HIT_SHARE = 8;
// A lookup gives up after this many slots: sharing is only a saving, and a
// bounded probe keeps texts chosen to collide from slowing the build.
constexpr std::size_t MAX_PROBES = 8;

thread_local std::vector<ShareSlot> s_slots;
thread_local uint32_t s_generation = 0;
// The live builder using s_slots, if any: a second one must neither grow the
// array under the first nor take the first one's places in it.
thread_local const JsonTreeBuilder* s_slotsHolder = nullptr;

// A quick hash of a text of 7 bytes or more with those ends, keyed per process.
uint64_t ShareHash(const char* p, std::size_t n, TextEnds ends, uint64_t seed) noexcept {
    uint64_t h = (ends.head ^ seed) * 0x9E3779B97F4A7C15ULL;
    h ^= std::rotl((ends.tail + n) * 0xC2B2AE3D27D4EB4FULL, 31);
    for (std::size_t i = 8; i + 8 < n; i += 8) {
        uint64_t m;
        std::memcpy(&m, p + i, 8);
        h = (h ^ m) * 0x9E3779B97F4A7C15ULL;
        h ^= h >> 29;
    }
    h *= 0xFF51AFD7ED558CCDULL;
    return h ^ (h >> 32);
}

}  // namespace

JsonTreeBuilder::JsonTreeBuilder(std::size_t textBytes)
    : m_textBytes(textBytes), m_inArena(textBytes >= ARENA_MIN_TEXT) {}

JsonTreeBuilder::~JsonTreeBuilder() {
    if (m_arena) m_arena->Adopt(m_references);
    if (s_slotsHolder == this) s_slotsHolder = nullptr;
    delete[] static_cast<ShareSlot*>(m_ownSlots);
}

void JsonTreeBuilder::TakeSlots() {
    const std::size_t want = std::clamp(std::bit_ceil(m_textBytes / 256), MIN_SLOTS, MAX_SLOTS);
    if (s_slotsHolder) {
        auto* own = new ShareSlot[FRONT_SLOTS + want]();  // generation 0: every slot free
        m_ownSlots = own;
        m_front = own;
        m_slots = own + FRONT_SLOTS;
        m_mask = want - 1;
        m_generation = 1;
    } else {
        s_slotsHolder = this;
        if (s_slots.size() < FRONT_SLOTS + want) s_slots.assign(FRONT_SLOTS + want, ShareSlot{});
        if (++s_generation == 0) {  // generations wrapped: forget every earlier build
            std::fill(s_slots.begin(), s_slots.end(), ShareSlot{});
            s_generation = 1;
        }
        m_generation = s_generation;
        m_front = s_slots.data();
        m_slots = s_slots.data() + FRONT_SLOTS;
        m_mask = s_slots.size() - FRONT_SLOTS - 1;
    }
    m_seed = JsonKeyHash::ProcessKey().k0;
}

JsonArena* JsonTreeBuilder::Arena() {
    // A decoded tree takes about its text's size, a little more with many
    // small containers.
    if (!m_arena) m_arena = JsonArena::Create(m_textBytes + m_textBytes / 4);
    return m_arena;
}

uint64_t JsonTreeBuilder::NewText(std::string_view text) {
    if (text.size() > Layout::MAX_COUNT) throw std::length_error("JSON text too long");
    void* block = Arena()->Allocate(Layout::TextBlockBytes(text.size()));
    Layout::FillText(block, text.data(), text.size(), Layout::IN_ARENA);
    ++m_references;
    return Layout::Of(block, Layout::TEXT);
}

JsonString JsonTreeBuilder::Text(std::string_view text) {
    const std::size_t n = text.size();
    if (n <= JsonString::INLINE_CAPACITY || !m_inArena) return JsonString(text);
    JsonString out;
    if (n > SHARE_MAX || !m_shareValues) {
        out.m_w = NewText(text);
        return out;
    }
    bool registered, found;
    out.m_w = SharedText(text, registered, found);
    m_valueHits += found;
    if (++m_valueLookups == VALUE_WINDOW) {
        m_shareValues = m_valueHits * VALUE_HIT_SHARE >= VALUE_WINDOW;
        m_valueLookups = m_valueHits = 0;
    }
    return out;
}

JsonString JsonTreeBuilder::Key(std::string_view text) {
    const std::size_t n = text.size();
    if (n <= JsonString::INLINE_CAPACITY) return JsonString(text);
    if (!m_inArena || n > KEY_SHARE_MAX) {
        ++m_keysApart;
        if (!m_inArena) return JsonString(text);
        JsonString out;
        out.m_w = NewText(text);  // a block of its own
        return out;
    }
    JsonString out;
    bool registered, found;
    out.m_w = SharedText(text, registered, found);
    m_keysApart += !registered;
    return out;
}

uint64_t JsonTreeBuilder::SharedText(std::string_view text, bool& registered, bool& found) {
    const std::size_t n = text.size();
    if (m_mask == 0) TakeSlots();
    const TextEnds ends = EndsOf(text.data(), n);
    const uint64_t h = ShareHash(text.data(), n, ends, m_seed);
    // A slot of this build holding the text.
    auto holds = [&](const ShareSlot& slot) {
        return slot.generation == m_generation && slot.size == n && slot.head == ends.head &&
               slot.tail == ends.tail &&
               (n <= ENDS_HOLD_ALL || JsonString::SameBlockBytes(Layout::TextBytes(slot.word), text.data(), n));
    };
    ShareSlot& front = static_cast<ShareSlot*>(m_front)[(h >> 40) & (FRONT_SLOTS - 1)];
    if (holds(front)) {
        ++m_references;
        registered = found = true;
        return front.word;
    }
    ShareSlot* free = nullptr;
    for (std::size_t probe = 0, i = h & m_mask; probe < MAX_PROBES; ++probe, i = (i + 1) & m_mask) {
        ShareSlot& slot = static_cast<ShareSlot*>(m_slots)[i];
        if (slot.generation != m_generation) {
            free = &slot;
            break;
        }
        if (holds(slot)) {
            front = slot;
            ++m_references;
            registered = found = true;
            return slot.word;
        }
    }
    const uint64_t word = NewText(text);
    found = false;
    registered = free != nullptr;
    if (free) *free = ShareSlot{m_generation, static_cast<uint32_t>(n), word, ends.head, ends.tail};
    return word;
}

JsonList JsonTreeBuilder::List(std::span<JsonValue> items) {
    JsonList list;
    if (items.empty()) return list;
    if (!m_inArena)
        return JsonList(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    if (items.size() > Layout::MAX_COUNT) throw std::length_error("JSON list too long");
    auto* h = static_cast<JsonList::Header*>(Arena()->Allocate(JsonList::BlockBytes(items.size())));
    h->size = static_cast<uint32_t>(items.size());
    h->capacity = static_cast<uint32_t>(items.size()) | Layout::IN_ARENA;
    // The items move as their words; the places they leave hold none.
    std::memcpy(static_cast<void*>(JsonList::Items(h)), items.data(), items.size_bytes());
    std::memset(static_cast<void*>(items.data()), 0, items.size_bytes());
    ++m_references;
    list.SetH(h);
    return list;
}

JsonTable JsonTreeBuilder::Table(std::span<JsonMember> members, std::size_t keysApartBefore) {
    JsonTable table;
    if (members.empty()) return table;
    if (!m_inArena) return JsonTable::FromMembers(members);
    if (members.size() > UINT32_MAX / 4) throw std::length_error("JSON table too long");
    const std::size_t n = members.size();
    auto* h = static_cast<JsonTable::Header*>(Arena()->Allocate(JsonTable::BlockBytes(n)));
    h->size = 0;
    h->capacity = static_cast<uint32_t>(n) | Layout::IN_ARENA;
    if (n > JsonTable::INDEX_THRESHOLD) JsonTable::IndexOfBlock(h) = nullptr;
    ++m_references;
    table.SetH(h);
    table.PlaceMembers(members, m_keysApart == keysApartBefore);
    return table;
}

}  // namespace SVCore::Utils
