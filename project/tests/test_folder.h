/*
 * Gives a test its own folder for as long as the object lives, and names the files in it both by
 * host path, for direct access, and by device path, for the code under test.
 */
#pragma once
// A scratch folder under the system's temporary folder, removed afterwards,
// with device paths for the files in it.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/system/codepage.h"
#include "platform/system/devicepath.h"

class TestFolder {
  public:
    TestFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tessel-project-XXXXXX");
        // mkdtemp replaces the X characters in place, so it needs the string's writable buffer.
        host_ = ::mkdtemp(pattern.data());
    }
    ~TestFolder() {
        // With an error code remove_all reports failure without throwing from the destructor.
        std::error_code ec;
        std::filesystem::remove_all(host_, ec);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    std::string Host(std::string_view name) const { return host_ + "/" + std::string(name); }
    std::u16string Device(std::string_view name) const {
        return platform::HostToDevice(Host(name));
    }

    std::u16string Write(std::string_view name, std::string_view bytes) const {
        std::ofstream out(Host(name), std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return Device(name);
    }
    // A file that cannot be opened reads as an empty string.
    std::string Read(std::string_view name) const {
        std::ifstream in(Host(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

  private:
    std::string host_;
};
