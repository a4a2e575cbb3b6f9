#pragma once
// The serializable-object base and its class descriptors. A descriptor carries
// what the archive writes and checks: the class name, its schema number and
// whether older schemas may still be read.

#include <cstdint>
#include <memory>
#include <string_view>

class CArchive;
class CObject;

struct CRuntimeClass {
    const char* className;
    std::uint32_t schema;  // only the low 16 bits are stored
    bool versionable;      // an object stored under another schema may still be read
    std::unique_ptr<CObject> (*create)();  // null for classes that cannot be loaded
    const CRuntimeClass* base;

    bool IsDerivedFrom(const CRuntimeClass* other) const;
};

class CObject {
  public:
    virtual ~CObject() = default;

    virtual const CRuntimeClass* GetRuntimeClass() const { return Class(); }
    // Writes the content when the archive is storing, reads it when loading.
    // Loading may throw CArchiveException; storing only reads the object.
    virtual void Transfer(CArchive& archive);

    bool IsKindOf(const CRuntimeClass* cls) const;

    static const CRuntimeClass* Class();

  protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

// The descriptor registered under `name` among the classes the program stores,
// or null.
const CRuntimeClass* FindRuntimeClass(std::string_view name);
