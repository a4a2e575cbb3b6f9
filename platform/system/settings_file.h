#pragma once
// The settings file's form: the registry export text, read into the two roots' keys and
// written from them.

#include <string>

#include "platform/system/settings_keys.h"

namespace platform::settings_keys {

// Reads the export text into `roots` (0: the current user, 1: the classes); false when the
// text is not one this store wrote or could have (what was read so far stays in `roots`).
[[nodiscard]] bool ParseSettingsText(std::u16string text, KeyMap (&roots)[2]);
// The export text of `roots`, in UTF-8.
std::string SettingsText(const KeyMap (&roots)[2]);
// The file's bytes as text: UTF-8 with or without its mark, or a UTF-16 export.
std::u16string DecodeSettingsFile(const std::string& bytes);

}  // namespace platform::settings_keys
