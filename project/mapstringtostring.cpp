/*
 * Gives the text map its class descriptor and its archive form. One Transfer serves both
 * directions, so its two halves must keep the same order: count, then key before value.
 */
#include "project/mapstringtostring.h"

#include "project/archive.h"

const CRuntimeClass* CMapStringToString::Class() {
    static const CRuntimeClass cls{
        "CMapStringToString", 0, false,
        []() -> std::unique_ptr<CObject> { return std::make_unique<CMapStringToString>(); },
        CObject::Class()};
    return &cls;
}

void CMapStringToString::Transfer(CArchive& archive) {
    if (archive.IsStoring()) {
        archive.StoreCount(static_cast<std::uint32_t>(GetCount()));
        ForEach([&](const std::u16string& key, const std::u16string& value) {
            archive.StoreText(key);
            archive.StoreText(value);
        });
        return;
    }
    // The product below is taken in 64 bits: 0x80000000 pairs would wrap to 0 in 32 bits.
    std::uint32_t count = archive.LoadCount();
    // A pair takes at least two bytes: two empty 8-bit texts.
    archive.Require(std::uint64_t{count} * 2);
    RemoveAll();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::u16string key = archive.LoadText();
        std::u16string value = archive.LoadText();
        SetAt(key, std::move(value));
    }
}
