#pragma once
// What an imported project holds, in forms a test can compare.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "platform/system/codepage.h"
#include "platform/system/devicepath.h"
#include "project/projectmanager.h"

using Entry = std::tuple<std::u16string, std::u16string, std::u16string>;  // path, name, group

inline std::vector<Entry> Entries(const ProjectManager& project) {
    std::vector<Entry> out;
    for (std::size_t i = 0; i < project.ItemCount(); ++i) {
        const CProjectItem& item = project.ItemAt(i);
        out.emplace_back(item.Pathname(), item.Filename(), item.Groupname());
    }
    return out;
}

// Each group in the table's order: its key, the name its node shows and its parent's key.
using Place = std::tuple<std::u16string, std::u16string, std::u16string>;

inline std::vector<Place> Places(const ProjectManager& project) {
    std::vector<Place> out;
    project.GetGroupItems().ForEach([&](const std::u16string& key, void*) {
        ProjectManager::GroupPlace place;
        EXPECT_TRUE(project.GetGroupPlaces().Lookup(key, place)) << platform::ToUtf8(key);
        out.emplace_back(key, place.name, place.parent);
    });
    return out;
}

inline std::u16string Fixture(const char* name) {
    return platform::HostToDevice(std::string(TESSEL_PROJECT_FIXTURES) + "/" + name);
}
