/*
 * Turns section and entry names into values under one per-user settings key. SetKey must come
 * first, since every later key is built from the path it stores. Reads make sure the section's key
 * exists and fall back to the caller's default, while writes and deletions pass the store's result
 * back.
 */
#include "platform/framework/profile.h"

namespace platform {

Profile::Profile(SettingsStore* store) : store_(store) {}

// Looked up on each call; a store given to the constructor is only borrowed and must outlive this
// object.
SettingsStore& Profile::Store() {
    return store_ != nullptr ? *store_ : SettingsStore::Instance();
}

// Replaces any earlier key. Acme and Tessel give software\Acme\Tessel; an empty registry key gives
// software\Tessel, without a doubled backslash.
void Profile::SetKey(std::u16string_view registryKey, std::u16string_view appName) {
    key_ = u"software\\";
    if (!registryKey.empty()) {
        key_.append(registryKey);
        key_ += u'\\';
    }
    key_.append(appName);
}

// An empty section means the application's own key, with no trailing backslash.
std::u16string Profile::SectionKey(std::u16string_view section) const {
    std::u16string key = key_;
    if (!section.empty()) {
        key += u'\\';
        key.append(section);
    }
    return key;
}

void Profile::EnsureKey(const std::u16string& key) {
    if (!Store().KeyExists(SettingsRoot::CurrentUser, key)) {
        // A key that cannot be made fails the write that follows, which says so.
        (void)Store().CreateKey(SettingsRoot::CurrentUser, key);
    }
}

// The store's success flag decides, not the value, so a stored 0 comes back as 0 even when the
// default is 5. The default is returned but not written.
std::uint32_t Profile::ReadNumber(std::u16string_view section, std::u16string_view entry,
                                  std::uint32_t defaultValue) {
    const std::u16string key = SectionKey(section);
    EnsureKey(key);
    std::uint32_t value = 0;
    if (Store().ReadNumber(SettingsRoot::CurrentUser, key, entry, value)) {
        return value;
    }
    return defaultValue;
}

bool Profile::WriteNumber(std::u16string_view section, std::u16string_view entry,
                          std::uint32_t value) {
    return Store().WriteNumber(SettingsRoot::CurrentUser, SectionKey(section), entry, value);
}

std::u16string Profile::ReadString(std::u16string_view section, std::u16string_view entry,
                                   std::u16string_view defaultValue) {
    const std::u16string key = SectionKey(section);
    EnsureKey(key);
    std::u16string value;
    if (Store().ReadString(SettingsRoot::CurrentUser, key, entry, value)) {
        return value;
    }
    return std::u16string(defaultValue);
}

bool Profile::WriteString(std::u16string_view section, std::u16string_view entry,
                          std::u16string_view value) {
    return Store().WriteString(SettingsRoot::CurrentUser, SectionKey(section), entry, value);
}

bool Profile::DeleteEntry(std::u16string_view section, std::u16string_view entry) {
    return Store().DeleteValue(SettingsRoot::CurrentUser, SectionKey(section), entry);
}

}  // namespace platform
