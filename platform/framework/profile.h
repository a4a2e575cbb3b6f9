#pragma once
// The application's profile: numbers and texts under sections of its settings
// key (HKEY_CURRENT_USER\software\<registry key>\<application name>). Reads and
// writes create the section's key when it is missing.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/system/settings.h"

namespace platform {

class Profile {
  public:
    // Works on the program's settings store unless another store is given.
    explicit Profile(SettingsStore* store = nullptr);

    // software\<registryKey>\<appName>; an empty registry key gives software\<appName>.
    void SetKey(std::u16string_view registryKey, std::u16string_view appName);
    const std::u16string& Key() const { return key_; }

    std::uint32_t ReadNumber(std::u16string_view section, std::u16string_view entry,
                             std::uint32_t defaultValue);
    [[nodiscard]] bool WriteNumber(std::u16string_view section, std::u16string_view entry,
                                   std::uint32_t value);
    std::u16string ReadString(std::u16string_view section, std::u16string_view entry,
                              std::u16string_view defaultValue);
    [[nodiscard]] bool WriteString(std::u16string_view section, std::u16string_view entry,
                                   std::u16string_view value);
    bool DeleteEntry(std::u16string_view section, std::u16string_view entry);

    SettingsStore& Store();

  private:
    std::u16string SectionKey(std::u16string_view section) const;
    void EnsureKey(const std::u16string& key);

    SettingsStore* store_;
    std::u16string key_;
};

}  // namespace platform
