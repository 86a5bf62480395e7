#include "processor/presets/PresetManager.h"

#include "processor/ParameterStateCheck.h"
#include "processor/presets/PresetCategories.h"
#include "resources/BinaryData.h"

#include <algorithm>
#include <limits>
#include <set>

namespace quor
{
namespace
{
const juce::Identifier presetNameProperty { "presetName" };
const juce::Identifier isDirtyProperty { "isDirty" };
const juce::Identifier paramType { "PARAM" };
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };

// Case-insensitive order: at the first differing character the upper-case forms
// decide; a text that ends where the other goes on comes first.
bool comesBefore (const juce::String& a, const juce::String& b)
{
    auto pa = a.getCharPointer();
    auto pb = b.getCharPointer();

    for (;;)
    {
        const auto ca = pa.getAndAdvance();
        const auto cb = pb.getAndAdvance();

        if (ca == cb)
        {
            if (ca == 0)
                return false;
            continue;
        }

        const auto ua = juce::CharacterFunctions::toUpperCase (ca);
        const auto ub = juce::CharacterFunctions::toUpperCase (cb);
        if (ua != ub)
            return ua < ub;
    }
}

// The file name without its extension: from just after the last path separator to
// just before the last '.', when that '.' lies after the name's start.
juce::String presetNameFromPath (const juce::String& path)
{
    const auto start = path.lastIndexOfChar (juce::File::getSeparatorChar()) + 1;
    const auto dot = path.lastIndexOfChar ('.');
    return dot > start ? path.substring (start, dot) : path.substring (start);
}

// Writes the bytes beside the file and moves them over it only once all of them are
// on disk, so that a write that fails leaves whatever the path held. JUCE's own file
// writers take a write that stops part way (a disk that fills up) for success, and
// let a read-only file or an empty folder of that name give way to the move.
bool replaceFileWith (const juce::File& file, const juce::MemoryOutputStream& bytes)
{
    if (file.isDirectory() || (file.exists() && ! file.hasWriteAccess()))
        return false;

    juce::TemporaryFile temporary (file);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk() || ! out.write (bytes.getData(), bytes.getDataSize()))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temporary.getFile().getSize() == (juce::int64) bytes.getDataSize()
        && temporary.overwriteTargetFileWithTemporary();
}
} // namespace

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& state,
                              const juce::String& extension,
                              const juce::String& suffix,
                              const juce::String& defaultName)
    : valueTreeState (state),
      fileExtension (extension),
      resourceSuffix (suffix),
      defaultPresetName (defaultName)
{
    auto& tree = valueTreeState.state;
    tree.addListener (this);

    if (! tree.hasProperty (presetNameProperty))
        tree.setProperty (presetNameProperty, defaultPresetName, nullptr);
    if (! tree.hasProperty (isDirtyProperty))
        tree.setProperty (isDirtyProperty, false, nullptr);

    currentPreset = tree.getProperty (presetNameProperty).toString();
    dirty = tree.getProperty (isDirtyProperty);

    buildFactoryPresetList();
}

PresetManager::~PresetManager()
{
    valueTreeState.state.removeListener (this);
}

void PresetManager::buildFactoryPresetList()
{
    presets.clear();

    for (int i = 0; i < BinaryData::resourceCount; ++i)
    {
        const juce::String name (BinaryData::resourceNames[i]);
        if (name.endsWith (resourceSuffix))
            presets.add (name.dropLastCharacters (resourceSuffix.length()));
    }

    std::sort (presets.begin(), presets.end(), comesBefore);
}

void PresetManager::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (property == presetNameProperty || property == isDirtyProperty)
        return;

    setDirty (true);
}

void PresetManager::setDirty (bool shouldBeDirty)
{
    if (shouldBeDirty == dirty)
        return;

    dirty = shouldBeDirty;
    valueTreeState.state.setProperty (isDirtyProperty, dirty, nullptr);

    if (onDirtyChanged)
        onDirtyChanged();
}

void PresetManager::valueTreeRedirected (juce::ValueTree& tree)
{
    tree.addListener (this);

    currentPreset = tree.hasProperty (presetNameProperty) ? tree.getProperty (presetNameProperty).toString()
                                                          : defaultPresetName;

    const auto wasDirty = dirty;
    dirty = tree.hasProperty (isDirtyProperty) && static_cast<bool> (tree.getProperty (isDirtyProperty));

    if (onPresetChanged)
        onPresetChanged();

    if (dirty != wasDirty && onDirtyChanged)
        onDirtyChanged();
}

bool PresetManager::replaceState (const juce::XmlElement& xml, const juce::String& name)
{
    if (! xml.getTagName().equalsIgnoreCase (valueTreeState.state.getType().toString()))
        return false;

    auto tree = juce::ValueTree::fromXml (xml);

    // A value that is not a finite number would reach the audio thread as NaN.
    if (! tree.isValid() || ! ParameterStateCheck::isUsable (tree, valueTreeState))
        return false;

    // A parameter that the preset lacks keeps its current value.
    std::set<juce::String> named;
    for (const auto& child : tree)
        named.insert (child.getProperty (idProperty).toString());

    for (auto* parameter : valueTreeState.processor.getParameters())
    {
        const auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
        if (withId == nullptr || named.count (withId->paramID) > 0)
            continue;

        const auto* current = valueTreeState.getRawParameterValue (withId->paramID);
        if (current == nullptr)
            continue;

        juce::ValueTree child (paramType);
        child.setProperty (idProperty, withId->paramID, nullptr);
        child.setProperty (valueProperty, current->load(), nullptr);
        tree.appendChild (child, nullptr);
    }

    tree.setProperty (presetNameProperty, name, nullptr);
    valueTreeState.replaceState (tree);
    setDirty (false);
    return true;
}

void PresetManager::loadPreset (const juce::String& listName)
{
    if (listName.isEmpty())
        return;

    int size = 0;
    if (const auto* data = BinaryData::getNamedResource ((listName + resourceSuffix).toRawUTF8(), size))
        loadFromBytes (data, (size_t) std::max (size, 0), listName);
}

bool PresetManager::loadPresetFromFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;

    // Decoded as the factory presets are: JUCE's file reader parses the raw bytes as
    // UTF-8 and runs past the end of bytes that are not.
    juce::MemoryBlock bytes;
    return file.loadFileAsData (bytes)
        && loadFromBytes (bytes.getData(), bytes.getSize(), presetNameFromPath (file.getFullPathName()));
}

// UTF-16 by its byte-order mark, else UTF-8 (a leading mark skipped), else Windows-1252.
bool PresetManager::loadFromBytes (const void* data, size_t size, const juce::String& name)
{
    if (size == 0 || size > (size_t) std::numeric_limits<int>::max())
        return false;

    const auto xml = juce::parseXML (juce::String::createStringFromData (data, (int) size));
    return xml != nullptr && replaceState (*xml, name);
}

bool PresetManager::savePreset (const juce::File& file)
{
    const auto name = presetNameFromPath (file.getFullPathName());

    // The file carries the new name; the live tree takes it only once the file is written,
    // so a failed save leaves the state as it was.
    auto copy = valueTreeState.copyState();
    copy.setProperty (presetNameProperty, name, nullptr);

    const auto xml = copy.createXml();
    if (xml == nullptr)
        return false;

    juce::MemoryOutputStream text;
    xml->writeTo (text);
    if (! replaceFileWith (file, text))
        return false;

    valueTreeState.state.setProperty (presetNameProperty, name, nullptr);
    currentPreset = name;
    setDirty (false);

    if (onPresetChanged)
        onPresetChanged();
    return true;
}

void PresetManager::setCategories (const juce::StringArray& categoryList,
                                   std::function<juce::String (const juce::String&)> categoryFunction)
{
    categories = categoryList;
    categoryOf = std::move (categoryFunction);

    navigationCategories.clear();
    for (const auto& category : categories)
        if (category != PresetCategories::all)
            navigationCategories.add (category);
}

const juce::StringArray& PresetManager::getCategories() const { return categories; }
juce::String PresetManager::getCategoryFilter() const { return categoryFilter; }

void PresetManager::setCategoryFilter (const juce::String& category)
{
    categoryFilter = category == PresetCategories::all ? juce::String() : category;
}

juce::StringArray PresetManager::getPresetsInCategory (const juce::String& category) const
{
    juce::StringArray result;
    if (! categoryOf || category.isEmpty())
        return result;

    for (const auto& preset : presets)
        if (preset != defaultPresetName && categoryOf (preset) == category)
            result.add (preset);

    return result;
}

juce::String PresetManager::getCategoryOf (const juce::String& listName) const
{
    return categoryOf ? categoryOf (listName) : juce::String();
}

juce::StringArray PresetManager::getAllPresets() const { return presets; }
juce::String PresetManager::getCurrentPreset() const { return currentPreset; }
bool PresetManager::isDirty() const { return dirty; }
juce::String PresetManager::getFileExtension() const { return fileExtension; }
juce::String PresetManager::getResourceSuffix() const { return resourceSuffix; }
juce::String PresetManager::getDefaultPresetName() const { return defaultPresetName; }

// Moves the filter to the next (direction > 0) or previous category that has presets
// and loads its first or last preset.
void PresetManager::stepToCategory (int direction)
{
    const auto m = navigationCategories.size();
    auto a = navigationCategories.indexOf (categoryFilter);

    for (int tries = 0; tries < m; ++tries)
    {
        a = (a + direction + m) % m;
        const auto list = getPresetsInCategory (navigationCategories[a]);
        if (list.isEmpty())
            continue;

        categoryFilter = navigationCategories[a];
        loadPreset (direction > 0 ? list[0] : list[list.size() - 1]);
        return;
    }
}

// Loads the preset one step (direction +1 or -1) from the current one: within the
// filtered category, moving on to the neighbouring category past either end, or
// round the whole factory list while no filter is set.
void PresetManager::stepPreset (int direction)
{
    const auto n = presets.size();
    if (n == 0)
        return;

    if (categoryFilter.isNotEmpty() && categoryOf)
    {
        const auto list = getPresetsInCategory (categoryFilter);
        const auto target = list.indexOf (currentPreset) + direction;
        if (juce::isPositiveAndBelow (target, list.size()))
            loadPreset (list[target]);
        else
            stepToCategory (direction);
        return;
    }

    const auto i = presets.indexOf (currentPreset);
    loadPreset (presets[(i + direction + n) % n]);
}

void PresetManager::loadNextPreset() { stepPreset (+1); }
void PresetManager::loadPreviousPreset() { stepPreset (-1); }
} // namespace quor
