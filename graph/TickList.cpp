/*
 * Fills the next free slot of fixed arrays with a tick's value, its label cut to fit, and that
 * label's length.
 */
#include "graph/TickList.h"

#include <algorithm>
#include <cstring>

bool TickList::Add(double v, const char* text) {
    if (count >= kCapacity) return false;
    // A label longer than the slot keeps its first kTickLabelSize - 1 characters, leaving room for
    // the terminating null.
    const std::size_t n = std::min<std::size_t>(std::strlen(text), kTickLabelSize - 1);
    std::memcpy(label[count], text, n);
    label[count][n] = '\0';
    length[count] = static_cast<int>(n);
    value[count] = v;
    ++count;
    return true;
}
