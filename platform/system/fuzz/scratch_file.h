#pragma once
// The file a fuzzer writes each input into, in a scratch folder of its own
// that is removed when the run ends.

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

// Makes the folder and returns the host path of `name` in it.
inline std::string MakeScratchFile(const char* name) {
    static std::string folder;
    folder = (std::filesystem::temp_directory_path() / "tessel-fuzz-XXXXXX");
    if (::mkdtemp(folder.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    });
    return folder + "/" + name;
}

inline void WriteFile(const std::string& path, std::string_view bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
        std::fclose(file) != 0) {
        std::abort();
    }
}
