#pragma once
// The object encoding of project files: little-endian words, counts, texts and
// object references with class records, read and written through a 4096-byte
// buffer. A loading archive throws CArchiveException at the first failure; the
// project code that starts a load catches it (nothing throws out of the
// library).

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "project/object.h"

enum class ArchiveFailure {
    None,
    EndOfFile,   // the data ends inside a value, or is shorter than a length or count needs
    BadIndex,    // an index not given yet, a class index of 0, an object where a class belongs
    BadClass,    // an unknown or over-long class name, or an object of the wrong kind
    BadSchema,   // a schema the class cannot read
    TooDeep,     // objects nested deeper than any project file needs
    WriteError,  // the storing archive could not write
};

const char* ArchiveFailureName(ArchiveFailure failure);

class CArchiveException : public std::exception {
  public:
    explicit CArchiveException(ArchiveFailure cause) : cause_(cause) {}
    ArchiveFailure Cause() const { return cause_; }
    const char* what() const noexcept override { return ArchiveFailureName(cause_); }

  private:
    ArchiveFailure cause_;
};

// Where an archive's bytes come from or go to.
class ArchiveStream {
  public:
    virtual ~ArchiveStream() = default;
    // Reads up to `size` bytes; `got` < size only at the end. False on a read error.
    [[nodiscard]] virtual bool Read(void* data, std::size_t size, std::size_t& got) = 0;
    // Bytes that a loading archive can still read (an upper bound is enough).
    virtual std::uint64_t Remaining() const = 0;
    // Writes all bytes; false on a write error.
    [[nodiscard]] virtual bool Write(const void* data, std::size_t size) = 0;
};

// Bytes in memory: reads from a copy of the given bytes, or collects what is written.
class MemoryArchiveStream : public ArchiveStream {
  public:
    MemoryArchiveStream() = default;
    explicit MemoryArchiveStream(std::string_view bytes) : bytes_(bytes) {}

    [[nodiscard]] bool Read(void* data, std::size_t size, std::size_t& got) override;
    std::uint64_t Remaining() const override { return bytes_.size() - pos_; }
    [[nodiscard]] bool Write(const void* data, std::size_t size) override;

    const std::string& Bytes() const { return bytes_; }

  private:
    std::string bytes_;
    std::size_t pos_ = 0;
};

class CArchive {
  public:
    enum class Direction { Storing, Loading };

    static constexpr std::size_t kBufferSize = 4096;
    // The highest index a file may give; the next one fails with bad index.
    static constexpr std::uint32_t kMaxIndex = 0x3FFFFFFD;
    // A project file nests four objects deep; this leaves room for any
    // honest file and keeps a hostile one off the stack's edge.
    static constexpr int kMaxDepth = 32;

    // `extraClasses` are looked up by name besides the program's own classes.
    CArchive(Direction direction, ArchiveStream& stream,
             std::span<const CRuntimeClass* const> extraClasses = {});
    ~CArchive() = default;
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    Direction GetDirection() const { return direction_; }
    bool IsStoring() const { return direction_ == Direction::Storing; }
    bool IsLoading() const { return direction_ == Direction::Loading; }

    void StoreByte(std::uint8_t value);
    void StoreWord(std::uint16_t value);
    void StoreDword(std::uint32_t value);
    std::uint8_t LoadByte();
    std::uint16_t LoadWord();
    std::uint32_t LoadDword();

    void StoreCount(std::uint32_t count);
    std::uint32_t LoadCount();
    void StoreText(std::u16string_view text);
    std::u16string LoadText();

    // Writes an object reference; a new object's content follows through its Transfer.
    void StoreObject(const CObject* object);
    // Reads an object reference. `expected` (or null for any class) is the class
    // the object must be of or derive from. The caller owns the result; null
    // stands for the null reference. A reference back to an object read
    // earlier fails with bad index: the stored classes own what they hold, so
    // an object cannot belong to two owners (or to itself).
    std::unique_ptr<CObject> LoadObject(const CRuntimeClass* expected);

    template <class T>
    std::unique_ptr<T> LoadObjectOf() {
        std::unique_ptr<CObject> object = LoadObject(T::Class());
        return std::unique_ptr<T>(static_cast<T*>(object.release()));
    }

    // While loading, inside Transfer: the schema the object was stored with.
    // Resets to 0xFFFFFFFF, so a second call returns that.
    std::uint32_t TakeObjectSchema();

    // Bytes a loading archive can still read; containers check their counts
    // against it before they allocate.
    std::uint64_t Remaining() const;
    // Fails with end of file unless `bytes` more bytes can be read.
    void Require(std::uint64_t bytes) const;

    // Writes out the buffer (storing); the data is complete only after it.
    void Close();

    [[noreturn]] static void Fail(ArchiveFailure failure);

  private:
    struct LoadEntry {
        enum class Kind { Null, Class, Object } kind;
        const CRuntimeClass* cls;
    };

    void Put(const void* data, std::size_t size);
    void Get(void* data, std::size_t size);
    std::size_t GetSome(void* data, std::size_t size);
    void Flush();
    bool Fill();

    void StoreClassRecord(const CRuntimeClass* cls);
    const CRuntimeClass* LoadClassRecord();
    std::uint32_t NextStoreIndex();
    void AddLoadEntry(LoadEntry::Kind kind, const CRuntimeClass* cls);

    Direction direction_;
    ArchiveStream& stream_;
    std::span<const CRuntimeClass* const> extraClasses_;
    std::array<std::uint8_t, kBufferSize> buffer_{};
    std::size_t pos_ = 0;  // loading: next byte to read; storing: bytes buffered
    std::size_t end_ = 0;  // loading: bytes in the buffer

    bool tableReady_ = false;
    // Storing: indexes given to objects and classes, and the last index given.
    std::unordered_map<const CObject*, std::uint32_t> storedObjects_;
    std::unordered_map<const CRuntimeClass*, std::uint32_t> storedClasses_;
    std::uint32_t storeCounter_ = 0;
    // Loading: what each index stands for (entry 0 is null).
    std::vector<LoadEntry> loadTable_;
    std::unordered_map<const CRuntimeClass*, std::uint32_t> loadedSchemas_;
    std::uint32_t objectSchema_ = 0xFFFFFFFF;
    int depth_ = 0;
};
