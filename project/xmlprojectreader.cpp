#include "project/xmlprojectreader.h"

// The distribution's Expat is built with DTD support; its entity limits are
// declared only then.
#ifndef XML_DTD
#define XML_DTD 1
#endif
#include <expat.h>

#include <algorithm>
#include <memory>

#include "platform/system/codepage.h"
#include "platform/system/files.h"
#include "platform/system/progress.h"
#include "project/projectlinereader.h"

namespace {

struct ParserDeleter {
    void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

// Holds plain pointers to the handlers and the attribute list; it lives on the stack of ReadBytes,
// which outlasts the parse.
struct Context {
    const XmlProjectReader::Handlers* handlers;
    XmlProjectReader::Attributes* attributes;
};

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* context = static_cast<Context*>(data);
    XmlProjectReader::Attributes& list = *context->attributes;
    // The list is shared by successive elements, so old attributes must go first, and a handler
    // may not keep references into it after it returns.
    list.clear();
    // Expat passes names and values in turn, closed by a null: name, value, name, value, null.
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
        // Expat's text is not null-terminated, so the length has to go with it.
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
        // Expat wants the code point of each byte value here; byte 0x80, for instance, is U+20AC
        // in Windows-1252.
        info->map[b] = unit;
    }
    info->data = nullptr;
    // No converter is needed, as the map describes single bytes and marks none as the start of a
    // longer sequence.
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
}

// What a document's bytes say about how it is to be read, taken piece by
// piece as a file is read: whether it is valid UTF-8, whether its mark or
// its declaration names an encoding, and, when the parser will read it as
// UTF-16 (by its mark, or by the zero byte beside its first '<'), whether it
// pairs every surrogate. The parser takes a high surrogate and the unit
// after it as one character whatever that unit is, so a lone one would
// swallow the next character.
class ByteCheck {
  public:
    void Take(std::string_view piece) {
        if (!headDone_) {
            const std::size_t end = piece.find('>');
            head_.append(piece.substr(0, std::min(end, kHeadLimit - head_.size())));
            headDone_ = end != std::string_view::npos || head_.size() >= kHeadLimit;
        }
        for (const char c : piece) {
            TakeUtf8(static_cast<unsigned char>(c));
            TakeUtf16(static_cast<unsigned char>(c));
        }
    }

    // After the last piece: true when the document cannot be read.
    bool Refused() const { return utf16_ != Utf16::No && (lone_ || high_); }

    // The encoding to impose on the document, or null to let its mark or its
    // declaration decide.
    const char* Imposed() const {
        if (head_.starts_with("\xEF\xBB\xBF") || head_.starts_with("\xFF\xFE") ||
            head_.starts_with("\xFE\xFF")) {
            return nullptr;
        }
        if (head_.starts_with("<?xml") && head_.find("encoding") != std::string::npos) {
            return nullptr;
        }
        return utf8_ && more_ == 0 ? nullptr : "windows-1252";
    }

  private:
    static constexpr std::size_t kHeadLimit = 4096;
    enum class Utf16 { Unknown, Little, Big, No };

    void TakeUtf8(unsigned char b) {
        if (!utf8_) {
            return;
        }
        if (more_ > 0) {
            utf8_ = (b & 0xC0) == 0x80;
            --more_;
        } else if (b >= 0x80) {
            more_ = (b & 0xE0) == 0xC0 && b >= 0xC2   ? 1
                    : (b & 0xF0) == 0xE0              ? 2
                    : (b & 0xF8) == 0xF0 && b <= 0xF4 ? 3
                                                      : -1;
            utf8_ = more_ > 0;
        }
    }

    void TakeUtf16(unsigned char b) {
        if (utf16_ == Utf16::No) {
            return;
        }
        if (count_++ % 2 == 0) {
            first_ = b;
            return;
        }
        if (utf16_ == Utf16::Unknown) {
            utf16_ = (first_ == 0xFF && b == 0xFE) || (first_ == '<' && b == 0)   ? Utf16::Little
                     : (first_ == 0xFE && b == 0xFF) || (first_ == 0 && b == '<') ? Utf16::Big
                                                                                  : Utf16::No;
        }
        const unsigned unit = utf16_ == Utf16::Big ? (first_ << 8 | b) : (b << 8 | first_);
        const bool isHigh = unit >= 0xD800 && unit <= 0xDBFF;
        const bool isLow = unit >= 0xDC00 && unit <= 0xDFFF;
        lone_ = lone_ || high_ != isLow;
        high_ = isHigh;
    }

    std::string head_;
    bool headDone_ = false;
    bool utf8_ = true;
    int more_ = 0;  // continuation bytes still to come
    Utf16 utf16_ = Utf16::Unknown;
    std::uint64_t count_ = 0;
    unsigned first_ = 0;  // the first byte of a unit
    bool high_ = false;   // the unit before was a high surrogate
    bool lone_ = false;
};

}  // namespace

// Names must match exactly, case included. The pointer leads into the list, so it is good only as
// long as the list is unchanged.
const std::u16string* XmlProjectReader::Find(const Attributes& attributes,
                                             std::u16string_view name) {
    for (const auto& [key, value] : attributes) {
        if (key == name) {
            return &value;
        }
    }
    return nullptr;
}

XmlProjectReader::Result XmlProjectReader::Parse(const char* encoding, const Source& source,
                                                 const Handlers& handlers) {
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate(encoding));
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
    for (;;) {
        std::string_view piece;
        if (!source(piece)) {
            return Result::NotOpened;
        }
        const bool last = piece.empty();
        if (XML_Parse(parser.get(), piece.data(), static_cast<int>(piece.size()), last ? 1 : 0) !=
            XML_STATUS_OK) {
            return Result::Malformed;
        }
        if (last) {
            return Result::Read;
        }
    }
}

XmlProjectReader::Result XmlProjectReader::ReadBytes(std::string_view bytes,
                                                     const Handlers& handlers) {
    ByteCheck check;
    check.Take(bytes);
    if (check.Refused()) {
        return Result::Malformed;
    }
    // In pieces: the parser's length argument is an int.
    std::size_t at = 0;
    return Parse(
        check.Imposed(),
        [&](std::string_view& piece) {
            piece = bytes.substr(at, std::min(kPiece, bytes.size() - at));
            at += piece.size();
            return true;
        },
        handlers);
}

XmlProjectReader::Result XmlProjectReader::ReadFile(std::u16string_view path,
                                                    const Handlers& handlers) {
    platform::FileAttributes attributes;
    if (!platform::GetFileAttributes(path, attributes) || attributes.directory) {
        return Result::NotOpened;
    }
    // Read twice, a piece at a time, rather than held whole: first to learn
    // how to read it, then to parse it.
    auto open = [&] {
        return platform::File::Open(path, platform::FileAccess::Read, platform::FileShare::Read,
                                    platform::FileCreate::OpenExisting);
    };
    std::string buffer(kPiece, '\0');
    platform::File file = open();
    if (!file.IsOpen()) {
        return Result::NotOpened;
    }
    // A big project shows how far its import has come, over both readings.
    platform::Progress progress(
        u"Importing", 2 * static_cast<std::uint64_t>(std::max<std::int64_t>(file.Size(), 0)),
        2 * ProjectLineReader::kProgressFromBytes);
    std::uint64_t read = 0;
    auto reader = [&buffer, &progress, &read](platform::File& from) {
        return [&buffer, &from, &progress, &read](std::string_view& piece) {
            std::size_t got = 0;
            if (!from.Read(buffer.data(), buffer.size(), got)) {
                return false;
            }
            read += got;
            progress.Advance(read);
            piece = std::string_view(buffer.data(), got);
            return true;
        };
    };
    ByteCheck check;
    auto next = reader(file);
    for (std::string_view piece; next(piece) && !piece.empty();) {
        check.Take(piece);
    }
    if (check.Refused()) {
        return Result::Malformed;
    }
    file = open();
    if (!file.IsOpen()) {
        return Result::NotOpened;
    }
    return Parse(check.Imposed(), reader(file), handlers);
}
