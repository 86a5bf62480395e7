#include "processor/ParameterStateCheck.h"

#include <cmath>
#include <set>

namespace ParameterStateCheck
{
namespace
{
// JUCE's XML reader keeps an attribute given twice twice, the tree reads the first
// and the XML writer keeps the last: such a tree would come back changed.
bool namesEachPropertyOnce (const juce::ValueTree& tree)
{
    std::set<juce::Identifier> names;
    for (int i = 0; i < tree.getNumProperties(); ++i)
        if (! names.insert (tree.getPropertyName (i)).second)
            return false;

    for (const auto& child : tree)
        if (! namesEachPropertyOnce (child))
            return false;
    return true;
}
} // namespace

bool isUsable (const juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& state)
{
    // The parameter state attaches a parameter to every child naming it by "id",
    // whatever the child's type, the last one winning.
    static const juce::Identifier id { "id" }, value { "value" };
    std::set<juce::String> named;

    if (! namesEachPropertyOnce (tree))
        return false;

    for (const auto& child : tree)
    {
        const auto parameterId = child.getProperty (id).toString();
        if (state.getParameter (parameterId) == nullptr)
            continue;

        if (! named.insert (parameterId).second)
            return false;

        if (child.hasProperty (value) && ! std::isfinite (static_cast<double> (child.getProperty (value))))
            return false;
    }
    return true;
}

bool hasValidText (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return true; // JUCE refuses such a block before it reads any text

    const auto* bytes = static_cast<const char*> (data);
    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));
    if (length <= 0)
        return true;

    return juce::CharPointer_UTF8::isValidString (bytes + 8, std::min (sizeInBytes - 8, length));
}
} // namespace ParameterStateCheck
