#pragma once
// Operations on lists (std::vector) of any item type: random picks (with the
// engine's shared generator), a shuffle that moves every item, stack and
// queue shorthands, index helpers and clean-up of engine objects. "None" for
// an item is the item type's default value (nullptr for pointers).

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/ref.h"
#include "engine/runtime.h"

namespace SVCore::Utils {

namespace ListDetail {

template <class T>
struct IsRef : std::false_type {};
template <class U>
struct IsRef<Engine::Ref<U>> : std::true_type {};

// The engine object an item stands for, or nullptr (also for other types).
template <class T>
const Engine::Object* AsEngineObject(const T& item) {
    if constexpr (std::is_pointer_v<T>) {
        using U = std::remove_cv_t<std::remove_pointer_t<T>>;
        if constexpr (std::is_base_of_v<Engine::Object, U>) return item;
        else return nullptr;
    } else if constexpr (IsRef<T>::value) {
        return item.Get();
    } else {
        return nullptr;
    }
}

template <class T>
constexpr bool IsEngineObjectItem() {
    if constexpr (std::is_pointer_v<T>) return std::is_base_of_v<Engine::Object, std::remove_cv_t<std::remove_pointer_t<T>>>;
    else return IsRef<T>::value;
}

// True for a null or destroyed engine object; false for any other item.
template <class T>
bool IsNullEngineObject(const T& item) {
    if constexpr (IsEngineObjectItem<T>()) {
        const Engine::Object* o = AsEngineObject(item);
        return !o || !o->IsAlive();
    } else {
        (void)item;
        return false;
    }
}

template <class T>
void DestroyEngineObject(const T& item) {
    const Engine::Object* o = AsEngineObject(item);
    if (!o || !o->IsAlive()) return;
    auto* object = const_cast<Engine::Object*>(o);
    if (auto* go = dynamic_cast<Engine::GameObject*>(object)) Engine::Destroy(go);
    else if (auto* c = dynamic_cast<Engine::Component*>(object)) Engine::Destroy(c);
}

}  // namespace ListDetail

class ListExtensions {
public:
    // Random draws allowed per list item in the excluding picks.
    static constexpr int32_t MAX_ITERATION_MULT = 100;

    template <class T>
    static T GetRandom(const std::vector<T>& list) {
        if (list.empty()) return T{};
        return list[static_cast<size_t>(Engine::Random::Range(0, Count(list)))];
    }

    // None for fewer than two items; otherwise an item at a random index other
    // than that of the first item equal to `exclude` (after at most
    // Count * MAX_ITERATION_MULT draws the last draw stands).
    template <class T>
    static T GetRandomExcluding(const std::vector<T>& list, const T& exclude) {
        int n = Count(list);
        if (n < 2) return T{};
        auto it = std::find(list.begin(), list.end(), exclude);
        int excluded = it == list.end() ? -1 : static_cast<int>(it - list.begin());
        return list[static_cast<size_t>(Draw(n, [&](int i) { return i == excluded; }))];
    }
    // A random item not contained in `exclude`, drawn as above.
    template <class T>
    static T GetRandomExcluding(const std::vector<T>& list, const std::vector<T>& exclude) {
        int n = Count(list);
        if (n < 2) return T{};
        return list[static_cast<size_t>(Draw(n, [&](int i) {
            return std::find(exclude.begin(), exclude.end(), list[static_cast<size_t>(i)]) != exclude.end();
        }))];
    }
    // The index form: the first item when excludeIndex is past the end.
    template <class T>
    static T GetRandomExcludingIndex(const std::vector<T>& list, int excludeIndex) {
        int n = Count(list);
        if (n < 2) return T{};
        if (excludeIndex >= n) return list.front();
        return list[static_cast<size_t>(Draw(n, [&](int i) { return i == excludeIndex; }))];
    }

    // The first item whose running sum of weights reaches a random value from
    // 0 to the total weight; the first item when none does. One weight per item.
    template <class T>
    static T GetRandomWithWeights(const std::vector<T>& list, const std::vector<float>& weights) {
        if (list.empty()) return T{};
        float total = 0.0f;
        for (float w : weights) total += w;
        float r = Engine::Random::Range(0.0f, total);
        float running = 0.0f;
        for (size_t i = 0; i < list.size() && i < weights.size(); ++i) {
            running += weights[i];
            if (running >= r) return list[i];
        }
        return list.front();
    }

    template <class T>
    static T LastItem(const std::vector<T>& list) {
        return list.empty() ? T{} : list.back();
    }

    // Swaps item i with one at a random index below i, for i from the last
    // down to 1: every item leaves its place.
    template <class T>
    static void Shuffle(std::vector<T>& list) {
        for (int i = Count(list) - 1; i >= 1; --i) {
            int j = Engine::Random::Range(0, i);
            std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
        }
    }

    // Appends listToAdd and answers list; nothing happens when either is none.
    template <class T>
    static std::vector<T>* Concatenate(std::vector<T>* list, const std::vector<T>* listToAdd) {
        if (list && listToAdd) Append(*list, *listToAdd);
        return list;
    }
    template <class T>
    static std::vector<T>& Concatenate(std::vector<T>& list, const std::vector<T>& listToAdd) {
        Append(list, listToAdd);
        return list;
    }
    // Appends listToAdd, then empties it; nothing happens when either is none.
    template <class T>
    static void ConcatAndClear(std::vector<T>* list, std::vector<T>* listToAdd) {
        if (!list || !listToAdd) return;
        Append(*list, *listToAdd);
        listToAdd->clear();
    }
    template <class T>
    static void ConcatAndClear(std::vector<T>& list, std::vector<T>& listToAdd) {
        ConcatAndClear(&list, &listToAdd);
    }

    template <class T>
    static void Fill(std::vector<T>& list, const T& itemToFill) {
        std::fill(list.begin(), list.end(), itemToFill);
    }
    // Positions start to end, both included, clipped to the list; nothing
    // changes when start or end is beyond Count.
    template <class T>
    static void Fill(std::vector<T>& list, const T& itemToFill, int start, int end) {
        int n = Count(list);
        if (start > n || end > n) return;
        for (int i = std::max(start, 0); i <= end && i < n; ++i) list[static_cast<size_t>(i)] = itemToFill;
    }

    // Keeps the first occurrence of each distinct item, in order.
    template <class T>
    static void RemoveDuplicates(std::vector<T>& list) {
        std::vector<T> kept;
        kept.reserve(list.size());
        for (auto& item : list)
            if (std::find(kept.begin(), kept.end(), item) == kept.end()) kept.push_back(item);
        list = std::move(kept);
    }

    // Walks the list; the framework's logging is silent.
    template <class T>
    static void DebugLog(const std::vector<T>& list, int32_t system = -1, int32_t colour = 0) {
        (void)system;
        (void)colour;
        for (const auto& item : list) (void)item;
    }

    template <class T>
    static int Push(std::vector<T>& list, const T& itemToPush) {
        list.push_back(itemToPush);
        return Count(list);
    }
    // Takes the last item, removes the first item equal to it and answers it.
    template <class T>
    static T Pop(std::vector<T>& list) {
        T item = LastItem(list);
        auto it = std::find(list.begin(), list.end(), item);
        if (it != list.end()) list.erase(it);
        return item;
    }
    // Items from start (included) to end (excluded); empty when either
    // exceeds Count (or the range is otherwise outside the list).
    template <class T>
    static std::vector<T> Split(const std::vector<T>& list, int start, int end) {
        int n = Count(list);
        if (start > n || end > n || start < 0 || end <= start) return {};
        return std::vector<T>(list.begin() + start, list.begin() + end);
    }
    template <class T>
    static int Unshift(std::vector<T>& list, const T& itemToUnshift) {
        list.insert(list.begin(), itemToUnshift);
        return Count(list);
    }

    // 0 when index >= Count, otherwise index (negative ones included).
    template <class T>
    static int WrapIndex(const std::vector<T>& list, int index) {
        return index >= Count(list) ? 0 : index;
    }
    // Count - 1 when index >= Count, otherwise index.
    template <class T>
    static int ClampIndex(const std::vector<T>& list, int index) {
        return index >= Count(list) ? Count(list) - 1 : index;
    }
    template <class T>
    static bool IsValidIndex(const std::vector<T>& list, int index) {
        return index >= 0 && index < Count(list);
    }

    // False as soon as an item is a null (or destroyed) engine object.
    template <class T>
    static bool AreAllItemsValid(const std::vector<T>& list) {
        for (const auto& item : list)
            if (ListDetail::IsNullEngineObject(item)) return false;
        return true;
    }
    // Destroys (deferred) every live engine object, last first, then empties the list.
    template <class T>
    static void DestroyAllAndClear(std::vector<T>& list) {
        for (size_t i = list.size(); i-- > 0;) ListDetail::DestroyEngineObject(list[i]);
        list.clear();
    }

private:
    template <class T>
    static int Count(const std::vector<T>& list) {
        return static_cast<int>(list.size());
    }
    template <class T>
    static void Append(std::vector<T>& list, const std::vector<T>& add) {
        if (&list == &add) {
            std::vector<T> copy = add;
            list.insert(list.end(), copy.begin(), copy.end());
        } else {
            list.insert(list.end(), add.begin(), add.end());
        }
    }
    // Draws indexes below n until one is not excluded, at most n * MAX_ITERATION_MULT times.
    template <class Excluded>
    static int Draw(int n, Excluded excluded) {
        int index = 0;
        int64_t limit = static_cast<int64_t>(n) * MAX_ITERATION_MULT;
        for (int64_t draws = 0; draws < limit; ++draws) {
            index = Engine::Random::Range(0, n);
            if (!excluded(index)) break;
        }
        return index;
    }
};

}  // namespace SVCore::Utils
