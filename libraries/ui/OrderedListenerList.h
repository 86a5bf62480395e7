#pragma once

#include <juce_core/juce_core.h>

namespace quor
{
// Listeners called in the order they were added. A listener removed while a call
// runs is skipped if it has not been called yet, and the call keeps its place.
// callChecked stops at once when its bail-out checker says the owner is gone.
template <typename Listener>
class OrderedListenerList
{
public:
    void add (Listener* listener)
    {
        if (listener != nullptr)
            listeners.addIfNotAlreadyThere (listener);
    }

    void remove (Listener* listener)
    {
        const int index = listeners.indexOf (listener);
        if (index < 0)
            return;

        listeners.remove (index);
        for (auto* iteration = runningIterations; iteration != nullptr; iteration = iteration->outer)
            if (index < iteration->next)
                --iteration->next;
    }

    int size() const noexcept { return listeners.size(); }
    bool contains (Listener* listener) const noexcept { return listeners.contains (listener); }

    template <typename BailOutChecker, typename Callback>
    void callChecked (const BailOutChecker& checker, Callback&& callback)
    {
        Iteration iteration { 0, runningIterations };
        runningIterations = &iteration;

        while (iteration.next < listeners.size())
        {
            callback (*listeners.getUnchecked (iteration.next++));
            if (checker.shouldBailOut())
                return; // the list may be gone with its owner: touch nothing
        }

        runningIterations = iteration.outer;
    }

private:
    struct Iteration
    {
        int next;
        Iteration* outer;
    };

    juce::Array<Listener*> listeners;
    Iteration* runningIterations = nullptr;
};
} // namespace quor
