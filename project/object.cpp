/*
 * Answers questions about class descriptors: whether one derives from another, and which one a
 * name stands for. Each Class() returns the address of its own static, so comparing pointers is
 * enough to identify a class.
 */
#include "project/object.h"

#include <array>

#include "project/mapstringtostring.h"
#include "project/oblist.h"
#include "project/projectitem.h"
#include "project/projectmanager.h"

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* other) const {
    // Starts at the class itself, so a class counts as derived from itself.
    for (const CRuntimeClass* cls = this; cls != nullptr; cls = cls->base) {
        if (cls == other) {
            return true;
        }
    }
    return false;
}

void CObject::Transfer(CArchive&) {}

bool CObject::IsKindOf(const CRuntimeClass* cls) const {
    return GetRuntimeClass()->IsDerivedFrom(cls);
}

const CRuntimeClass* CObject::Class() {
    static const CRuntimeClass cls{"CObject", 0xFFFF, false, nullptr, nullptr};
    return &cls;
}

const CRuntimeClass* FindRuntimeClass(std::string_view name) {
    // A class missing here cannot be found by name.
    static const std::array<const CRuntimeClass*, 4> classes = {
        ProjectManager::Class(), CProjectItem::Class(), CObList::Class(),
        CMapStringToString::Class()};
    for (const CRuntimeClass* cls : classes) {
        if (name == cls->className) {
            return cls;
        }
    }
    return nullptr;
}
