#pragma once

#include <cstddef>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace zantrel::api {

// A bounded map of text to text that forgets the least recently used entry first. Safe to use from
// several threads. A capacity of 0 keeps nothing.
class LruCache {
public:
    explicit LruCache(std::size_t capacity) : Capacity(capacity) {}

    // A copy of the value, and the entry becomes the most recently used; nothing when absent.
    std::optional<std::string> Find(const std::string& key)
    {
        std::lock_guard lock(Mutex);
        const auto found = Index.find(key);
        if (found == Index.end()) return std::nullopt;
        Entries.splice(Entries.begin(), Entries, found->second);
        return found->second->second;
    }

    // Stores or replaces the value; drops the least recently used entry when full.
    void Put(const std::string& key, std::string value)
    {
        if (Capacity == 0) return;
        std::lock_guard lock(Mutex);
        if (const auto found = Index.find(key); found != Index.end()) {
            found->second->second = std::move(value);
            Entries.splice(Entries.begin(), Entries, found->second);
            return;
        }
        if (Entries.size() == Capacity) {
            Index.erase(Entries.back().first);
            Entries.pop_back();
        }
        Entries.emplace_front(key, std::move(value));
        Index.emplace(key, Entries.begin());
    }

    std::size_t Size()
    {
        std::lock_guard lock(Mutex);
        return Entries.size();
    }

private:
    using Entry = std::pair<std::string, std::string>;
    const std::size_t Capacity;
    std::mutex Mutex;
    std::list<Entry> Entries; // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> Index;
};

} // namespace zantrel::api
