#pragma once
// Builds the tree of one decoded document, node by node as the reader
// completes them. A document of some size gets its own JsonArena: texts and
// container blocks are carved from it, and a key (up to KEY_SHARE_MAX bytes)
// or a value text (up to SHARE_MAX bytes) met again is stored once and
// shared. A small document is built on the heap like any tree. The arena is
// handed to the tree's nodes when the builder goes.
//
// The sharing table is bounded (a few thousand slots, whatever the document's
// size), so that it stays in cache and costs the same per text in a document
// of any size; texts met once it is full are stored as they come. Value texts
// stop being looked up once few of them are found (a document of unique
// texts), keys always are.
//
// Builders on one thread may be alive at once (a document built while another
// is): the first to share a text uses the thread's sharing table, kept between
// builds; any other gets a table of its own for its lifetime.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/json/json_value.h"

namespace SVCore::Utils {

class JsonTreeBuilder {
public:
    // Below this many bytes of text a document is built on the heap: the
    // arena's first page would outweigh it.
    static constexpr std::size_t ARENA_MIN_TEXT = 8192;
    // Longer value texts are not looked up for sharing (most are unique).
    static constexpr std::size_t SHARE_MAX = 24;
    // Keys up to this long are shared.
    static constexpr std::size_t KEY_SHARE_MAX = 128;

    explicit JsonTreeBuilder(std::size_t textBytes);
    ~JsonTreeBuilder();
    JsonTreeBuilder(const JsonTreeBuilder&) = delete;
    JsonTreeBuilder& operator=(const JsonTreeBuilder&) = delete;

    JsonString Text(std::string_view text);
    // A member's key: shared like a text, longer ones too.
    JsonString Key(std::string_view text);
    // The items are moved in (they are left none).
    JsonList List(std::span<JsonValue> items);
    // The members are moved in (they are left empty); a later member with the
    // key of an earlier one replaces its value in place. `keysApartBefore` is
    // KeysApart() taken before the table's first key was made: when no key
    // since then is apart, the table tells repeated keys by their words.
    JsonTable Table(std::span<JsonMember> members, std::size_t keysApartBefore = 0);
    // Keys made so far that are not the word every equal key gets (on the
    // heap, too long to share, or met while the sharing table was full).
    std::size_t KeysApart() const { return m_keysApart; }

private:
    JsonArena* Arena();
    uint64_t NewText(std::string_view text);
    // The text's word, shared when it was met before in this document; sets
    // `registered` to whether the word is the one every equal text gets, and
    // `found` to whether it was met before.
    uint64_t SharedText(std::string_view text, bool& registered, bool& found);
    // Sets up the sharing table of this build.
    void TakeSlots();

    const std::size_t m_textBytes;
    const bool m_inArena;  // the document is large enough for an arena
    JsonArena* m_arena = nullptr;
    // References to the arena made so far (nodes pointing into it).
    std::size_t m_references = 0;
    // See KeysApart(): a table whose keys were all made while this count
    // stayed put tells repeated keys by their words.
    std::size_t m_keysApart = 0;
    // Value texts are looked up for sharing while enough of them are found:
    // counts of the current window of lookups.
    bool m_shareValues = true;
    uint32_t m_valueLookups = 0;
    uint32_t m_valueHits = 0;
    // The sharing table of this build (the thread's array, told apart from
    // earlier builds by its generation, or m_ownSlots), sized at the first
    // shared text.
    void* m_slots = nullptr;
    // The front of the sharing table (see FRONT_SLOTS), just before m_slots.
    void* m_front = nullptr;
    // A table of this build alone, while another builder holds the thread's.
    void* m_ownSlots = nullptr;
    std::size_t m_mask = 0;
    uint32_t m_generation = 0;
    uint64_t m_seed = 0;
};

}  // namespace SVCore::Utils
