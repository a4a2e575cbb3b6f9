/*
 * Turns integers, counted texts and trees of objects into little-endian bytes and back, through
 * one 4096-byte buffer. When storing, Put fills the buffer and Flush empties it; when loading,
 * Fill refills it and GetSome drains it. Objects and class records share one sequence of indexes.
 * The file never states the index of a new entry, so StoreObject and LoadObject must number
 * entries in exactly the same order. Failures leave through Fail as exceptions. Storing has to end
 * with Close, because the destructor does not flush.
 */
#include "project/archive.h"

#include <cstring>

#include "platform/system/codepage.h"

const char* ArchiveFailureName(ArchiveFailure failure) {
    switch (failure) {
        case ArchiveFailure::None:
            return "no failure";
        case ArchiveFailure::EndOfFile:
            return "end of file";
        case ArchiveFailure::BadIndex:
            return "bad index";
        case ArchiveFailure::BadClass:
            return "bad class";
        case ArchiveFailure::BadSchema:
            return "bad schema";
        case ArchiveFailure::TooDeep:
            return "objects nested too deep";
        case ArchiveFailure::WriteError:
            return "write error";
    }
    return "unknown failure";
}

bool MemoryArchiveStream::Read(void* data, std::size_t size, std::size_t& got) {
    // The read position never passes the size, so the subtraction cannot wrap. At the end `got` is
    // 0 and the call still succeeds.
    got = std::min(size, bytes_.size() - pos_);
    if (got > 0) {
        std::memcpy(data, bytes_.data() + pos_, got);
    }
    pos_ += got;
    return true;
}

bool MemoryArchiveStream::Write(const void* data, std::size_t size) {
    bytes_.append(static_cast<const char*>(data), size);
    return true;
}

CArchive::CArchive(Direction direction, ArchiveStream& stream,
                   std::span<const CRuntimeClass* const> extraClasses)
    : direction_(direction), stream_(stream), extraClasses_(extraClasses) {}

void CArchive::Fail(ArchiveFailure failure) {
    throw CArchiveException(failure);
}

// ---- buffer ---------------------------------------------------------------

void CArchive::Flush() {
    if (pos_ > 0) {
        if (!stream_.Write(buffer_.data(), pos_)) {
            // The buffered bytes are dropped before the throw, so a later Flush does not try to
            // write them again.
            pos_ = 0;
            Fail(ArchiveFailure::WriteError);
        }
        pos_ = 0;
    }
}

void CArchive::Put(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        // A full buffer is flushed only when another byte needs room. Putting 5000 bytes into an
        // empty buffer copies 4096, flushes, and leaves 904 buffered until a later Put or Close.
        if (pos_ == kBufferSize) {
            Flush();
        }
        std::size_t n = std::min(size, kBufferSize - pos_);
        std::memcpy(buffer_.data() + pos_, bytes, n);
        pos_ += n;
        bytes += n;
        size -= n;
    }
}

// Overwrites the whole buffer, so it may run only when all buffered bytes are consumed (pos_ ==
// end_).
bool CArchive::Fill() {
    std::size_t got = 0;
    // A read error ends the data: whatever needed the bytes fails with end of file.
    if (!stream_.Read(buffer_.data(), kBufferSize, got)) {
        got = 0;
    }
    pos_ = 0;
    end_ = got;
    return got > 0;
}

// Returns a short count at the end of the data instead of throwing, so that LoadClassRecord can
// report its own failure. A value may straddle two fills: a dword with one byte left in the buffer
// takes that byte, refills, then takes the other three.
std::size_t CArchive::GetSome(void* data, std::size_t size) {
    auto* bytes = static_cast<std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < size) {
        if (pos_ == end_ && !Fill()) {
            break;
        }
        std::size_t n = std::min(size - done, end_ - pos_);
        std::memcpy(bytes + done, buffer_.data() + pos_, n);
        pos_ += n;
        done += n;
    }
    return done;
}

void CArchive::Get(void* data, std::size_t size) {
    if (GetSome(data, size) != size) {
        Fail(ArchiveFailure::EndOfFile);
    }
}

std::uint64_t CArchive::Remaining() const {
    // Meaningful only while loading: when storing, pos_ counts buffered bytes and end_ stays 0.
    return (end_ - pos_) + stream_.Remaining();
}

void CArchive::Require(std::uint64_t bytes) const {
    if (Remaining() < bytes) {
        Fail(ArchiveFailure::EndOfFile);
    }
}

void CArchive::Close() {
    if (IsStoring()) {
        Flush();
    }
}

// ---- primitive values -----------------------------------------------------

void CArchive::StoreByte(std::uint8_t value) {
    Put(&value, 1);
}

void CArchive::StoreWord(std::uint16_t value) {
    // Low byte first whatever the host's byte order: 0x1234 is stored as 34 12.
    std::uint8_t b[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
    Put(b, 2);
}

void CArchive::StoreDword(std::uint32_t value) {
    std::uint8_t b[4];
    for (int i = 0; i < 4; ++i) {
        b[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    Put(b, 4);
}

std::uint8_t CArchive::LoadByte() {
    std::uint8_t b = 0;
    Get(&b, 1);
    return b;
}

std::uint16_t CArchive::LoadWord() {
    std::uint8_t b[2];
    Get(b, 2);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t CArchive::LoadDword() {
    std::uint8_t b[4];
    Get(b, 4);
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

// ---- counts and texts -----------------------------------------------------

void CArchive::StoreCount(std::uint32_t count) {
    // 0xFFFF is the escape to a dword, so 65534 takes two bytes and 65535 takes six.
    if (count < 0xFFFF) {
        StoreWord(static_cast<std::uint16_t>(count));
    } else {
        StoreWord(0xFFFF);
        StoreDword(count);
    }
}

std::uint32_t CArchive::LoadCount() {
    std::uint16_t word = LoadWord();
    return word < 0xFFFF ? word : LoadDword();
}

// Begins with the marker FF FE FF, which tells LoadText that 16-bit units follow. The length after
// it counts units, not bytes: up to 254 in one byte, up to 65533 as FF and a word, beyond that as
// FF, FFFF and a dword. A length of 300 becomes FF 2C 01.
void CArchive::StoreText(std::u16string_view text) {
    StoreByte(0xFF);
    StoreWord(0xFFFE);
    std::size_t length = text.size();
    if (length < 255) {
        StoreByte(static_cast<std::uint8_t>(length));
    } else if (length < 0xFFFE) {
        StoreByte(0xFF);
        StoreWord(static_cast<std::uint16_t>(length));
    } else {
        StoreByte(0xFF);
        StoreWord(0xFFFF);
        StoreDword(static_cast<std::uint32_t>(length));
    }
    std::uint8_t chunk[256];
    std::size_t i = 0;
    while (i < length) {
        std::size_t n = 0;
        // The chunk size is even, so a unit is never split; a full chunk holds 128 units.
        for (; n < sizeof chunk && i < length; n += 2, ++i) {
            chunk[n] = static_cast<std::uint8_t>(text[i]);
            chunk[n + 1] = static_cast<std::uint8_t>(text[i] >> 8);
        }
        Put(chunk, n);
    }
}

std::u16string CArchive::LoadText() {
    bool wide = false;
    std::uint64_t length = LoadByte();
    // A first byte below 255 is already the length of an 8-bit text. After 0xFF, the word is
    // either the wide marker, a length, or the 0xFFFF escape to a dword.
    if (length == 0xFF) {
        std::uint16_t word = LoadWord();
        if (word == 0xFFFE) {
            // The marker: a UTF-16 text, whose own length prefix follows.
            wide = true;
            length = LoadByte();
            if (length == 0xFF) {
                word = LoadWord();
                length = word < 0xFFFF ? word : LoadDword();
            }
        } else {
            length = word < 0xFFFF ? word : LoadDword();
        }
    }
    std::u16string text;
    if (wide) {
        // Checked before the resize, so a huge length in a short file fails without allocating.
        // The length is 64 bits wide, so doubling even 0xFFFFFFFF does not overflow.
        Require(length * 2);
        text.resize(length);
        std::uint8_t chunk[256];
        std::size_t i = 0;
        while (i < length) {
            std::size_t units = std::min<std::uint64_t>(sizeof chunk / 2, length - i);
            Get(chunk, units * 2);
            for (std::size_t k = 0; k < units; ++k, ++i) {
                text[i] = static_cast<char16_t>(chunk[2 * k] | (chunk[2 * k + 1] << 8));
            }
        }
    } else {
        // An 8-bit text in the active code page; it ends at its first zero byte.
        Require(length);
        std::string bytes(length, '\0');
        Get(bytes.data(), bytes.size());
        // The cut comes after all counted bytes are read, so the next value still starts at the
        // right place.
        std::size_t zero = bytes.find('\0');
        if (zero != std::string::npos) {
            bytes.resize(zero);
        }
        text = platform::BytesToText(bytes);
    }
    return text;
}

// ---- object references ----------------------------------------------------

std::uint32_t CArchive::TakeObjectSchema() {
    std::uint32_t schema = objectSchema_;
    objectSchema_ = 0xFFFFFFFF;
    return schema;
}

std::uint32_t CArchive::NextStoreIndex() {
    // kMaxIndex itself can still be given; the request after it fails.
    if (storeCounter_ >= kMaxIndex) {
        Fail(ArchiveFailure::BadIndex);
    }
    return ++storeCounter_;
}

// Writes the tag 0xFFFF, the low 16 bits of the schema, the name's length and the name without a
// terminator. LoadClassRecord refuses names of 64 bytes or more, so class names must stay shorter.
void CArchive::StoreClassRecord(const CRuntimeClass* cls) {
    std::size_t length = std::strlen(cls->className);
    StoreWord(0xFFFF);
    StoreWord(static_cast<std::uint16_t>(cls->schema));
    StoreWord(static_cast<std::uint16_t>(length));
    Put(cls->className, length);
}

void CArchive::StoreObject(const CObject* object) {
    if (!tableReady_) {
        tableReady_ = true;
        storeCounter_ = 0;  // index 0 is null; the first index given is 1
    }
    if (object == nullptr) {
        StoreWord(0x0000);
        return;
    }
    // Objects are recognised by address, so they must stay alive and in place while the archive is
    // storing.
    if (auto it = storedObjects_.find(object); it != storedObjects_.end()) {
        // 0x7FFF is the escape to a dword, which leaves 0x7FFE as the highest index that fits the
        // short form.
        if (it->second <= 0x7FFE) {
            StoreWord(static_cast<std::uint16_t>(it->second));
        } else {
            StoreWord(0x7FFF);
            StoreDword(it->second);
        }
        return;
    }
    const CRuntimeClass* cls = object->GetRuntimeClass();
    if (auto it = storedClasses_.find(cls); it != storedClasses_.end()) {
        if (it->second <= 0x7FFE) {
            // The top bit marks a class index: class 5 is written as 0x8005. The highest short
            // form is 0xFFFE, so it cannot be confused with the 0xFFFF of a class record.
            StoreWord(static_cast<std::uint16_t>(0x8000 | it->second));
        } else {
            StoreWord(0x7FFF);
            StoreDword(0x80000000u | it->second);
        }
    } else {
        StoreClassRecord(cls);
        storedClasses_[cls] = NextStoreIndex();
    }
    // The object is numbered after its class but before its content, so nested objects get later
    // indexes. The first object stored gives its class 1 and itself 2; a second one of that class
    // is tagged 0x8001 and becomes 3.
    storedObjects_[object] = NextStoreIndex();
    // Storing only reads the object; Transfer serves both directions.
    const_cast<CObject*>(object)->Transfer(*this);
}

void CArchive::AddLoadEntry(LoadEntry::Kind kind, const CRuntimeClass* cls) {
    // With the null entry in place, the table's size is the next index to give, so this is the
    // same limit as in NextStoreIndex.
    if (loadTable_.size() > kMaxIndex) {
        Fail(ArchiveFailure::BadIndex);
    }
    loadTable_.push_back({kind, cls});
}

const CRuntimeClass* CArchive::LoadClassRecord() {
    std::uint16_t schema = LoadWord();
    std::uint16_t length = LoadWord();
    if (length >= 64) {
        Fail(ArchiveFailure::BadClass);
    }
    char name[64];
    if (GetSome(name, length) != length) {
        Fail(ArchiveFailure::BadClass);
    }
    std::string_view className(name, length);
    const CRuntimeClass* cls = FindRuntimeClass(className);
    // The extra classes are searched only when the program's own classes lack the name.
    for (std::size_t i = 0; cls == nullptr && i < extraClasses_.size(); ++i) {
        if (className == extraClasses_[i]->className) {
            cls = extraClasses_[i];
        }
    }
    if (cls == nullptr || cls->create == nullptr) {
        Fail(ArchiveFailure::BadClass);
    }
    // Only 16 bits of the schema are stored, so only those are compared. A versionable class
    // accepts another schema, which is kept for LoadObject to hand to Transfer.
    if (schema != (cls->schema & 0xFFFF)) {
        if (!cls->versionable) {
            Fail(ArchiveFailure::BadSchema);
        }
        loadedSchemas_[cls] = schema;
    }
    AddLoadEntry(LoadEntry::Kind::Class, cls);
    return cls;
}

std::unique_ptr<CObject> CArchive::LoadObject(const CRuntimeClass* expected) {
    if (!tableReady_) {
        tableReady_ = true;
        loadTable_.assign(1, LoadEntry{LoadEntry::Kind::Null, nullptr});
    }
    std::uint16_t tagWord = LoadWord();
    std::uint32_t tag = 0;
    if (tagWord == 0x7FFF) {
        tag = LoadDword();
    } else {
        // Moves the class bit from bit 15 to bit 31, so short and long tags look alike afterwards:
        // 0x8005 becomes 0x80000005.
        tag = (static_cast<std::uint32_t>(tagWord & 0x8000) << 16) | (tagWord & 0x7FFF);
    }

    const CRuntimeClass* cls = nullptr;
    if ((tag & 0x80000000u) == 0) {
        if (tag >= loadTable_.size()) {
            Fail(ArchiveFailure::BadIndex);
        }
        const LoadEntry& entry = loadTable_[tag];
        if (entry.kind == LoadEntry::Kind::Null) {
            return nullptr;
        }
        if (entry.kind == LoadEntry::Kind::Class) {
            Fail(ArchiveFailure::BadIndex);
        }
        if (expected != nullptr && !entry.cls->IsDerivedFrom(expected)) {
            Fail(ArchiveFailure::BadClass);
        }
        // The object already has its owner.
        Fail(ArchiveFailure::BadIndex);
    }

    // The raw word is tested because the widened tag is ambiguous: 0xFFFF widens to 0x80007FFF,
    // which is also the long form of class index 32767.
    if (tagWord == 0xFFFF) {
        cls = LoadClassRecord();
    } else {
        std::uint32_t classIndex = tag & 0x7FFFFFFFu;
        if (classIndex == 0 || classIndex >= loadTable_.size() ||
            loadTable_[classIndex].kind != LoadEntry::Kind::Class) {
            Fail(ArchiveFailure::BadIndex);
        }
        cls = loadTable_[classIndex].cls;
    }
    // The class and the depth are both checked before create(), so a refused object is never
    // constructed.
    if (expected != nullptr && !cls->IsDerivedFrom(expected)) {
        Fail(ArchiveFailure::BadClass);
    }
    if (depth_ >= kMaxDepth) {
        Fail(ArchiveFailure::TooDeep);
    }

    std::uint32_t schema = cls->schema & 0xFFFF;
    if (auto it = loadedSchemas_.find(cls); it != loadedSchemas_.end()) {
        schema = it->second;
    }
    std::unique_ptr<CObject> object = cls->create();
    // Entered before Transfer, as in StoreObject; nested objects would otherwise shift the
    // numbering.
    AddLoadEntry(LoadEntry::Kind::Object, cls);

    // Transfer may load nested objects, which set their own schema. Restoring the saved value,
    // also when an exception passes through, gives the outer object its own state back.
    std::uint32_t savedSchema = objectSchema_;
    objectSchema_ = schema;
    ++depth_;
    try {
        object->Transfer(*this);
    } catch (...) {
        --depth_;
        objectSchema_ = savedSchema;
        throw;
    }
    --depth_;
    objectSchema_ = savedSchema;
    return object;
}
