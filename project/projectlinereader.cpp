#include "project/projectlinereader.h"

#include <vector>

#include "platform/system/codepage.h"
#include "platform/system/files.h"

std::string ProjectLineReader::ChooseSeparator(std::string_view chunk) {
    std::size_t lf = chunk.find('\n');
    if (lf == std::string_view::npos || (lf > 0 && chunk[lf - 1] == '\r')) {
        return "\r\n";
    }
    if (lf + 1 < chunk.size() && chunk[lf + 1] == '\r') {
        return "\n\r";
    }
    return "\n";
}

void ProjectLineReader::Emit(const LineHandler& handler) {
    std::size_t zero = line_.find('\0');
    std::string_view bytes(line_.data(), zero == std::string::npos ? line_.size() : zero);
    handler(platform::BytesToText(bytes));
    line_.clear();
}

bool ProjectLineReader::ReadFile(std::u16string_view path, const LineHandler& handler) {
    line_.clear();
    matched_ = 0;
    platform::FileAttributes attributes;
    if (!platform::GetFileAttributes(path, attributes)) {
        return false;
    }
    platform::File file =
        platform::File::Open(path, platform::FileAccess::Read, platform::FileShare::Read,
                             platform::FileCreate::OpenExisting);
    if (!file.IsOpen()) {
        return false;
    }
    std::vector<char> chunk(kChunkSize);
    std::size_t got = 0;
    if (!file.Read(chunk.data(), kChunkSize, got)) {
        return false;
    }
    separator_ = ChooseSeparator(std::string_view(chunk.data(), got));
    for (;;) {
        for (std::size_t i = 0; i < got; ++i) {
            char b = chunk[i];
            line_.push_back(b);
            // A byte that breaks a partial match is not tried again as the
            // separator's first byte.
            if (b == separator_[matched_]) {
                if (++matched_ == separator_.size()) {
                    line_.resize(line_.size() - matched_);
                    matched_ = 0;
                    Emit(handler);
                }
            } else {
                matched_ = 0;
            }
        }
        if (got < kChunkSize) {
            break;
        }
        if (!file.Read(chunk.data(), kChunkSize, got)) {
            line_.clear();
            return false;
        }
    }
    Emit(handler);
    return true;
}
