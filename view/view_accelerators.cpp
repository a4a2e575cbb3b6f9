#include "view/view_accelerators.h"

#include <vector>

#include "platform/ui/keys.h"

namespace {

using platform::MOD_ALT;
using platform::MOD_CTRL;
using platform::MOD_NONE;
using platform::MOD_SHIFT;

std::vector<platform::Accelerator> Bindings() {
    using namespace platform;
    std::vector<Accelerator> t = {
        {VK_LEFT, MOD_NONE, 37100},     {VK_LEFT, MOD_SHIFT, 37101},
        {VK_RIGHT, MOD_NONE, 37102},    {VK_RIGHT, MOD_SHIFT, 37103},
        {VK_LEFT, MOD_CTRL, 37104},     {VK_LEFT, MOD_CTRL | MOD_SHIFT, 37105},
        {VK_RIGHT, MOD_CTRL, 37106},    {VK_RIGHT, MOD_CTRL | MOD_SHIFT, 37107},
        {VK_UP, MOD_NONE, 37108},       {VK_UP, MOD_SHIFT, 37109},
        {VK_DOWN, MOD_NONE, 37110},     {VK_DOWN, MOD_SHIFT, 37111},
        {VK_UP, MOD_CTRL, 37112},       {VK_DOWN, MOD_CTRL, 37113},
        {VK_PAGEUP, MOD_NONE, 37114},   {VK_PAGEUP, MOD_SHIFT, 37115},
        {VK_PAGEDOWN, MOD_NONE, 37116}, {VK_PAGEDOWN, MOD_SHIFT, 37117},
        {VK_END, MOD_NONE, 37118},      {VK_END, MOD_SHIFT, 37119},
        {VK_HOME, MOD_NONE, 37120},     {VK_HOME, MOD_SHIFT, 37121},
        {VK_HOME, MOD_CTRL, 37122},     {VK_HOME, MOD_CTRL | MOD_SHIFT, 37123},
        {VK_END, MOD_CTRL, 37124},      {VK_END, MOD_CTRL | MOD_SHIFT, 37125},
    };
    for (int n = 0; n <= 9; ++n)
        t.push_back({'0' + n, MOD_CTRL | MOD_SHIFT, 37200 + n});
    for (int n = 0; n <= 9; ++n)
        t.push_back({'0' + n, MOD_ALT, 37210 + n});
    const std::vector<Accelerator> rest = {
        {VK_F1 + 1, MOD_CTRL | MOD_SHIFT, 37220},  // Ctrl+Shift+F2
        {'A', MOD_CTRL, 57642},
        {'C', MOD_CTRL, 57634},
        {VK_INSERT, MOD_CTRL, 57634},
        {'X', MOD_CTRL, 57635},
        {VK_DELETE, MOD_SHIFT, 57635},
        {'V', MOD_CTRL, 57637},
        {VK_INSERT, MOD_SHIFT, 57637},
        {'Z', MOD_CTRL, 57643},
        {VK_BACKSPACE, MOD_ALT, 57643},
        {'Y', MOD_CTRL, 57644},
        {'F', MOD_CTRL, 57636},
        {VK_F1 + 2, MOD_NONE, 57640},   // F3: Find Next in the editor
        {VK_F1 + 2, MOD_SHIFT, 37230},  // Shift+F3: Find Previous
        {'H', MOD_CTRL, 57641},
        {VK_DELETE, MOD_NONE, 37000},
        {VK_BACKSPACE, MOD_NONE, 37001},
        {VK_BACKSPACE, MOD_CTRL, 37002},
        {VK_TAB, MOD_NONE, 37003},
        {VK_TAB, MOD_SHIFT, 37004},
        {VK_INSERT, MOD_NONE, 37005},
    };
    t.insert(t.end(), rest.begin(), rest.end());
    return t;
}

}  // namespace

const platform::AcceleratorTable& ViewAcceleratorTable() {
    // A local static is built once, on the first call, so every caller gets a reference to the
    // same table.
    static const platform::AcceleratorTable table(Bindings());
    return table;
}
