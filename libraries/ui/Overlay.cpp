/*
 * Shown while show calls outnumber hide calls; each call refreshes visibility.
 */
#include "libraries/ui/Overlay.h"

namespace quor
{
void Overlay::show()
{
    ++showCount;
    refresh();
}

void Overlay::hide()
{
    --showCount;
    refresh();
}

void Overlay::refresh()
{
    setVisible (showCount > 0);
}
} // namespace quor
