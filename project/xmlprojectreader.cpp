#include "project/xmlprojectreader.h"

// The distribution's Expat is built with DTD support; its entity limits are
// declared only then.
#ifndef XML_DTD
#define XML_DTD 1
#endif
#include <expat.h>

#include <memory>

#include "platform/system/codepage.h"
#include "platform/system/files.h"

namespace {

struct ParserDeleter {
    void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

struct Context {
    const XmlProjectReader::Handlers* handlers;
    XmlProjectReader::Attributes* attributes;
};

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* context = static_cast<Context*>(data);
    XmlProjectReader::Attributes& list = *context->attributes;
    list.clear();
    for (const XML_Char** a = attributes; a[0] != nullptr && a[1] != nullptr; a += 2) {
        list.emplace_back(platform::FromUtf8(a[0]), platform::FromUtf8(a[1]));
    }
    if (context->handlers->start) {
        context->handlers->start(platform::FromUtf8(name), list);
    }
}

void XMLCALL OnEnd(void* data, const XML_Char* name) {
    auto* context = static_cast<Context*>(data);
    if (context->handlers->end) {
        context->handlers->end(platform::FromUtf8(name));
    }
}

void XMLCALL OnText(void* data, const XML_Char* text, int length) {
    auto* context = static_cast<Context*>(data);
    if (context->handlers->text && length > 0) {
        context->handlers->text(
            platform::FromUtf8(std::string_view(text, static_cast<std::size_t>(length))));
    }
}

// Any single-byte code page a project file declares (windows-1252, and the
// like that the parser does not know itself) is read as Windows-1252.
int XMLCALL OnUnknownEncoding(void*, const XML_Char*, XML_Encoding* info) {
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        char16_t unit = 0;
        platform::DecodeBytes(platform::CodePage::Windows1252, &byte, 1, &unit);
        info->map[b] = unit;
    }
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
}

bool IsValidUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char b = p[i];
        std::size_t more = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0 && b >= 0xC2) {
            more = 1;
        } else if ((b & 0xF0) == 0xE0) {
            more = 2;
        } else if ((b & 0xF8) == 0xF0 && b <= 0xF4) {
            more = 3;
        } else {
            return false;
        }
        if (i + more >= n) {
            return false;  // cut short at the end
        }
        for (std::size_t k = 1; k <= more; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) {
                return false;
            }
        }
        i += more + 1;
    }
    return true;
}

// Whether a document the parser will read as UTF-16 (by its mark, or by the
// zero bytes beside its first '<') pairs every surrogate. The parser takes
// a high surrogate and the unit after it as one character whatever that
// unit is, so a lone one would swallow the next character.
bool HasLoneSurrogate(std::string_view bytes) {
    bool big;
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with(std::string_view("<\0", 2))) {
        big = false;
    } else if (bytes.starts_with("\xFE\xFF") || bytes.starts_with(std::string_view("\0<", 2))) {
        big = true;
    } else {
        return false;
    }
    bool high = false;  // the unit before was a high surrogate
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        const unsigned unit = big ? (a << 8 | b) : (b << 8 | a);
        const bool isHigh = unit >= 0xD800 && unit <= 0xDBFF;
        const bool isLow = unit >= 0xDC00 && unit <= 0xDFFF;
        if (high != isLow) {
            return true;
        }
        high = isHigh;
    }
    return high;
}

// The encoding to impose on a document, or null to let its mark or its
// declaration decide.
const char* ImposedEncoding(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") ||
        bytes.starts_with("\xFE\xFF")) {
        return nullptr;
    }
    const std::string_view head = bytes.substr(0, bytes.find('>'));
    if (head.starts_with("<?xml") && head.find("encoding") != std::string_view::npos) {
        return nullptr;
    }
    return IsValidUtf8(bytes) ? nullptr : "windows-1252";
}

}  // namespace

const std::u16string* XmlProjectReader::Find(const Attributes& attributes,
                                             std::u16string_view name) {
    for (const auto& [key, value] : attributes) {
        if (key == name) {
            return &value;
        }
    }
    return nullptr;
}

XmlProjectReader::Result XmlProjectReader::ReadBytes(std::string_view bytes,
                                                     const Handlers& handlers) {
    if (HasLoneSurrogate(bytes)) {
        return Result::Malformed;
    }
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(
        XML_ParserCreate(ImposedEncoding(bytes)));
    if (!parser) {
        return Result::Malformed;
    }
    Context context{&handlers, &attributes_};
    XML_SetUserData(parser.get(), &context);
    XML_SetElementHandler(parser.get(), OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser.get(), OnText);
    XML_SetUnknownEncodingHandler(parser.get(), OnUnknownEncoding, nullptr);
    // Project files define no entities; a document whose entities grow it
    // much beyond its own size is refused, so what a file costs stays in
    // proportion to its size.
    XML_SetBillionLaughsAttackProtectionActivationThreshold(parser.get(), 4096);
    XML_SetBillionLaughsAttackProtectionMaximumAmplification(parser.get(), 2.0f);
    // Fed in pieces: the parser's length argument is an int.
    constexpr std::size_t kPiece = 1 << 20;
    for (std::size_t at = 0;;) {
        const std::size_t n = std::min(kPiece, bytes.size() - at);
        const bool last = at + n == bytes.size();
        if (XML_Parse(parser.get(), bytes.data() + at, static_cast<int>(n), last ? 1 : 0) !=
            XML_STATUS_OK) {
            return Result::Malformed;
        }
        at += n;
        if (last) {
            return Result::Read;
        }
    }
}

XmlProjectReader::Result XmlProjectReader::ReadFile(std::u16string_view path,
                                                    const Handlers& handlers) {
    platform::FileAttributes attributes;
    if (!platform::GetFileAttributes(path, attributes) || attributes.directory) {
        return Result::NotOpened;
    }
    platform::File file =
        platform::File::Open(path, platform::FileAccess::Read, platform::FileShare::Read,
                             platform::FileCreate::OpenExisting);
    if (!file.IsOpen()) {
        return Result::NotOpened;
    }
    std::string bytes;
    constexpr std::size_t kChunk = 32768;
    for (;;) {
        const std::size_t at = bytes.size();
        bytes.resize(at + kChunk);
        std::size_t got = 0;
        if (!file.Read(bytes.data() + at, kChunk, got)) {
            return Result::NotOpened;
        }
        bytes.resize(at + got);
        if (got == 0) {
            break;
        }
    }
    return ReadBytes(bytes, handlers);
}
