/*
 * Keeps a list of file positions, most recent first, in numbered settings entries. Nothing is held
 * in memory between calls: Remember loads the list, puts one path in front and writes it back
 * inside a settings transaction, and Find loads it afresh and takes the first match. Paths are
 * compared without regard to case.
 */
#include "app/recent_places.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/framework/win_app.h"
#include "platform/system/charclass.h"
#include "platform/system/codepage.h"
#include "platform/system/settings.h"

namespace {

constexpr std::u16string_view kSection = u"Recent File Places";

std::u16string EntryName(std::size_t index) {
    return u"Place" + platform::FromUtf8(std::to_string(index + 1));
}

struct Entry {
    std::u16string path;
    RecentPlaces::Place place;
};

bool Parse(std::u16string_view text, Entry& out) {
    const std::size_t bar = text.find(u'|');
    if (bar == std::u16string_view::npos || bar + 1 >= text.size())
        return false;
    const std::string numbers = platform::ToUtf8(text.substr(0, bar));
    long line = 0, character = 0, top = 0;
    if (std::sscanf(numbers.c_str(), "%ld %ld %ld", &line, &character, &top) != 3 || line < 0 ||
        character < 0 || top < 0 || line > 0x7FFFFFFF || character > 0x7FFFFFFF || top > 0x7FFFFFFF)
        return false;
    out.path = std::u16string(text.substr(bar + 1));
    out.place.caret = {static_cast<int>(character), static_cast<int>(line)};
    out.place.top = static_cast<int>(top);
    return true;
}

std::u16string Format(const Entry& e) {
    return platform::FromUtf8(std::to_string(e.place.caret.y) + " " +
                              std::to_string(e.place.caret.x) + " " + std::to_string(e.place.top)) +
           u"|" + e.path;
}

// Entries that do not parse are skipped, so an index in the result need not be the number of its
// slot.
std::vector<Entry> Load(platform::CWinApp& app) {
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < RecentPlaces::kCapacity; ++i) {
        Entry e;
        if (Parse(app.ReadProfileString(kSection, EntryName(i), u""), e))
            entries.push_back(std::move(e));
    }
    return entries;
}

}  // namespace

void RecentPlaces::Remember(std::u16string_view path, const Place& place) {
    platform::CWinApp* app = platform::CWinApp::Current();
    if (app == nullptr || path.empty() || path.find(u'|') != std::u16string_view::npos)
        return;
    // A place that cannot be stored only means the file opens at its top next time.
    (void)platform::SettingsStore::Instance().Transaction([&] {
        std::vector<Entry> entries = Load(*app);
        // The file's old entry goes first, so the path is listed once, with its new place.
        std::erase_if(entries, [&](const Entry& e) { return platform::EqualNoCase(e.path, path); });
        entries.insert(entries.begin(), Entry{std::u16string(path), place});
        // Only the one entry just added can exceed the limit, so this drops the oldest.
        if (entries.size() > kCapacity)
            entries.resize(kCapacity);
        for (std::size_t i = 0; i < entries.size(); ++i)
            (void)app->WriteProfileString(kSection, EntryName(i), Format(entries[i]));  // as above
    });
}

bool RecentPlaces::Find(std::u16string_view path, Place& place) {
    platform::CWinApp* app = platform::CWinApp::Current();
    if (app == nullptr)
        return false;
    for (const Entry& e : Load(*app)) {
        if (platform::EqualNoCase(e.path, path)) {
            place = e.place;
            return true;
        }
    }
    return false;
}
