#pragma once
// The settings store: the device registry's two roots kept in one text file in
// registry-export form ($TESSEL_PROFILE/registry.reg). Every write replaces the
// file through a temporary file and a rename; a damaged file is set aside and
// the store starts empty.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace platform {

enum class SettingsRoot { CurrentUser, Classes };

// The profile folder: $TESSEL_PROFILE, else $XDG_CONFIG_HOME/tessel, else
// ~/.config/tessel.
std::string ProfileFolder();

class SettingsStore {
  public:
    // A store backed by `filePath`; loads it now (a missing file is an empty store).
    explicit SettingsStore(std::string filePath);
    ~SettingsStore();

    // The program's store, in ProfileFolder()/registry.reg.
    static SettingsStore& Instance();

    // Keys are '\'-separated, e.g. "software\\Brannock Tessel\\tessel\\Settings";
    // compared case-insensitively. Values are 32-bit numbers or strings.
    bool KeyExists(SettingsRoot root, std::u16string_view key) const;
    [[nodiscard]] bool CreateKey(SettingsRoot root, std::u16string_view key);  // and its parents
    bool ReadNumber(SettingsRoot root, std::u16string_view key, std::u16string_view name,
                    std::uint32_t& out) const;
    bool ReadString(SettingsRoot root, std::u16string_view key, std::u16string_view name,
                    std::u16string& out) const;
    // Writes create missing keys, then persist the whole store.
    [[nodiscard]] bool WriteNumber(SettingsRoot root, std::u16string_view key,
                                   std::u16string_view name, std::uint32_t value);
    [[nodiscard]] bool WriteString(SettingsRoot root, std::u16string_view key,
                                   std::u16string_view name, std::u16string_view value);
    bool DeleteValue(SettingsRoot root, std::u16string_view key, std::u16string_view name);

    // Runs `change`, which reads and writes this store, under the lock that
    // orders the writes of every running copy of the program, with the file
    // read afresh first: a read-modify-write of several values (a list kept
    // as numbered values) that no other copy's write can come between. False
    // when the profile folder cannot be made.
    [[nodiscard]] bool Transaction(const std::function<void()>& change);

    const std::string& FilePath() const;
    // Where a damaged file was moved on load, empty when it was sound.
    const std::string& SetAsidePath() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
