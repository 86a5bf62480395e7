#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace quor
{
// One processor object per channel, owned. New elements come from `factory`,
// or are default-constructed while it is empty. Copies are deep.
template <typename T>
class ProcessorArray
{
public:
    using Factory = std::function<T*()>;

    ProcessorArray() = default;
    explicit ProcessorArray (Factory makeElement, size_t count = 0) : factory (std::move (makeElement)) { resize (count); }

    ProcessorArray (const ProcessorArray& other) : factory (other.factory)
    {
        items.reserve (other.items.size());
        for (const auto& item : other.items)
            items.push_back (std::make_unique<T> (*item));
    }

    ProcessorArray& operator= (const ProcessorArray& other)
    {
        if (this != &other)
        {
            ProcessorArray copy (other);
            std::swap (factory, copy.factory);
            std::swap (items, copy.items);
        }
        return *this;
    }

    ProcessorArray (ProcessorArray&&) noexcept = default;
    ProcessorArray& operator= (ProcessorArray&&) noexcept = default;
    ~ProcessorArray() = default;

    // Appends new elements or destroys those from index count on; existing ones stay.
    void resize (size_t count)
    {
        while (items.size() < count)
        {
            std::unique_ptr<T> item (makeElement());
            if (item == nullptr)
                break;
            items.push_back (std::move (item));
        }
        if (items.size() > count)
            items.erase (items.begin() + static_cast<std::ptrdiff_t> (count), items.end());
    }

    // Calls fn on every element in index order; the count is read again before each call.
    void forEach (const std::function<void (T&)>& fn)
    {
        for (size_t i = 0; i < items.size(); ++i)
            fn (*items[i]);
    }

    size_t size() const noexcept { return items.size(); }
    T& operator[] (size_t index) noexcept { return *items[index]; }
    const T& operator[] (size_t index) const noexcept { return *items[index]; }

    Factory factory;

private:
    T* makeElement() const
    {
        if (factory)
            return factory();
        if constexpr (std::is_default_constructible_v<T>)
            return new T();
        else
            return nullptr; // without a factory such an element cannot be made
    }

    std::vector<std::unique_ptr<T>> items;
};
} // namespace quor
