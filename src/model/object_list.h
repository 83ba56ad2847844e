// ObjectList: the ordered list that holds every list of the path model. Elements are stored
// by value; their addresses stay valid until they are removed, so the selection can refer
// to them. Identity is positional: an element is known by its index, counted from the head.
#pragma once

#include <cstddef>
#include <iterator>
#include <list>
#include <utility>

namespace kestrova {

template <typename T>
class ObjectList {
public:
    // The most elements a list holds; model counts are stored in signed 16 bits.
    static constexpr std::size_t kMaxCount = 32767;

    using iterator = typename std::list<T>::iterator;
    using const_iterator = typename std::list<T>::const_iterator;

    ObjectList() = default;
    ObjectList(const ObjectList& other) : items_(other.items_) {}
    ObjectList& operator=(const ObjectList& other)
    {
        items_ = other.items_;
        cursor_ = items_.end();
        return *this;
    }
    // Moving keeps the elements at their addresses; both cursors go to the end.
    ObjectList(ObjectList&& other) noexcept : items_(std::move(other.items_))
    {
        other.cursor_ = other.items_.end();
    }
    ObjectList& operator=(ObjectList&& other) noexcept
    {
        items_ = std::move(other.items_);
        cursor_ = items_.end();
        other.items_.clear();
        other.cursor_ = other.items_.end();
        return *this;
    }

    // Number of elements.
    std::size_t count() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    bool full() const { return items_.size() >= kMaxCount; }

    // Appends a copy of PROTOTYPE, or a value-initialised element when PROTOTYPE is null, and
    // returns the stored element; null when the list is full.
    T* append(const T* prototype = nullptr)
    {
        if (full())
            return nullptr;
        if (prototype != nullptr)
            items_.push_back(*prototype);
        else
            items_.emplace_back();
        return &items_.back();
    }

    // The element at INDEX (0-based), or null when there is none.
    T* elementAt(long long index) { return const_cast<T*>(std::as_const(*this).elementAt(index)); }
    const T* elementAt(long long index) const
    {
        if (index < 0 || static_cast<std::size_t>(index) >= items_.size())
            return nullptr;
        auto it = items_.begin();
        std::advance(it, index);
        return &*it;
    }

    // The index of ELEMENT (the number of its predecessors), or -1 when it is not in the list.
    int indexOf(const T* element) const
    {
        int index = 0;
        for (const T& item : items_) {
            if (&item == element)
                return index;
            ++index;
        }
        return -1;
    }

    // True when ELEMENT is stored in this list.
    bool contains(const T* element) const { return indexOf(element) >= 0; }

    // Removes ELEMENT; a cursor standing on it moves on to its successor. False when ELEMENT
    // is not in the list.
    bool remove(const T* element)
    {
        for (auto it = items_.begin(); it != items_.end(); ++it) {
            if (&*it == element) {
                if (cursor_ == it)
                    ++cursor_;
                items_.erase(it);
                return true;
            }
        }
        return false;
    }

    // Removes every element.
    void clear()
    {
        items_.clear();
        cursor_ = items_.end();
    }

    // Puts the cursor on the first element.
    void rewind() { cursor_ = items_.begin(); }
    // The element at the cursor, moving the cursor on; null at the end of the list.
    T* next()
    {
        if (cursor_ == items_.end())
            return nullptr;
        return &*cursor_++;
    }

    iterator begin() { return items_.begin(); }
    iterator end() { return items_.end(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }

private:
    std::list<T> items_;
    iterator cursor_ = items_.end();
};

}  // namespace kestrova
