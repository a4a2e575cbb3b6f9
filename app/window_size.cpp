#include "app/window_size.h"

#include "platform/system/settings.h"

namespace tessel {
namespace {

constexpr char16_t kKey[] = u"software\\Brannock Tessel\\tessel\\Desktop Window";
constexpr int kLargest = 16384;  // no screen's window is wider or taller

}  // namespace

platform::Size KeptWindowSize() {
    const platform::SettingsStore& store = platform::SettingsStore::Instance();
    std::uint32_t w = 0, h = 0;
    if (!store.ReadNumber(platform::SettingsRoot::CurrentUser, kKey, u"Width", w) ||
        !store.ReadNumber(platform::SettingsRoot::CurrentUser, kKey, u"Height", h) || w == 0 ||
        h == 0 || w > kLargest || h > kLargest)
        return {};
    return {static_cast<int>(w), static_cast<int>(h)};
}

bool KeepWindowSize(platform::Size screenPixels) {
    if (screenPixels.width <= 0 || screenPixels.height <= 0)
        return false;
    platform::SettingsStore& store = platform::SettingsStore::Instance();
    bool ok = true;
    // Both numbers in one write: a copy ending at the same moment keeps its
    // pair whole, never a width of one and a height of the other.
    const bool locked = store.Transaction([&] {
        ok = store.WriteNumber(platform::SettingsRoot::CurrentUser, kKey, u"Width",
                               static_cast<std::uint32_t>(screenPixels.width)) &&
             store.WriteNumber(platform::SettingsRoot::CurrentUser, kKey, u"Height",
                               static_cast<std::uint32_t>(screenPixels.height));
    });
    return locked && ok;
}

}  // namespace tessel
