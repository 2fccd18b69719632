// A least-recently-used cache with a byte budget: inserting beyond the budget
// evicts the oldest entries first (an entry larger than the budget is not
// kept at all). No Windows headers.
#pragma once

#include <cstddef>
#include <list>
#include <unordered_map>
#include <utility>

namespace sorvane::grid {

template <class Key, class Value, class Hash = std::hash<Key>>
class LruCache {
public:
    explicit LruCache(std::size_t budget) : budget_(budget) {}

    // The entry, now the most recently used; null when absent.
    Value* Get(const Key& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return nullptr;
        order_.splice(order_.begin(), order_, it->second);
        return &it->second->value;
    }
    bool Contains(const Key& key) const { return index_.count(key) != 0; }

    // Inserts or replaces; returns false when it exceeds the whole budget.
    bool Put(const Key& key, Value value, std::size_t bytes) {
        Erase(key);
        if (bytes > budget_) return false;
        while (bytes_ + bytes > budget_ && !order_.empty()) Erase(order_.back().key);
        order_.push_front(Node{key, std::move(value), bytes});
        index_[key] = order_.begin();
        bytes_ += bytes;
        if (bytes_ > peak_) peak_ = bytes_;
        return true;
    }

    // Inserts only when room can be made by evicting entries that `keep`
    // does not hold on to (oldest first); otherwise changes nothing.
    template <class Keep>
    bool PutIfRoom(const Key& key, Value value, std::size_t bytes, Keep&& keep) {
        Erase(key);
        if (bytes > budget_ || Room(keep) < bytes) return false;
        for (auto it = order_.end(); bytes_ + bytes > budget_ && it != order_.begin();) {
            --it;
            if (keep(it->key)) continue;
            bytes_ -= it->bytes;
            index_.erase(it->key);
            it = order_.erase(it);
        }
        return Put(key, std::move(value), bytes);
    }

    // Removes and hands over the least recently used entry that `match`
    // (key, value) accepts; false when none does.
    template <class Match>
    bool TakeOldest(Match&& match, Value& out) {
        for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
            if (!match(it->key, it->value)) continue;
            out = std::move(it->value);
            Erase(Key(it->key));
            return true;
        }
        return false;
    }

    // Bytes free now plus those of the entries `keep` does not hold on to.
    template <class Keep>
    std::size_t Room(Keep&& keep) const {
        std::size_t room = budget_ - bytes_;
        for (const Node& n : order_)
            if (!keep(n.key)) room += n.bytes;
        return room;
    }

    void Erase(const Key& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return;
        bytes_ -= it->second->bytes;
        order_.erase(it->second);
        index_.erase(it);
    }
    void Clear() {
        order_.clear();
        index_.clear();
        bytes_ = 0;
    }

    std::size_t Bytes() const { return bytes_; }
    std::size_t PeakBytes() const { return peak_; }
    std::size_t Budget() const { return budget_; }
    std::size_t Size() const { return index_.size(); }

private:
    struct Node {
        Key key;
        Value value;
        std::size_t bytes;
    };
    std::size_t budget_;
    std::size_t bytes_ = 0, peak_ = 0;
    std::list<Node> order_;  // most recently used first
    std::unordered_map<Key, typename std::list<Node>::iterator, Hash> index_;
};

}  // namespace sorvane::grid
