#pragma once
// CSampleDoc: the one document of the program. It owns the text buffer for
// its whole life (reused for every file), chooses the source language from
// the file name, and carries out Save and Save As with the read-only rule.

#include <string>
#include <string_view>

#include "buffer/textbuffer.h"
#include "platform/framework/document.h"
#include "platform/system/file_stamp.h"
#include "platform/ui/gfx/font.h"

class CSampleDoc;

// Told what becomes of a document's changes (its recovery copy listens).
class DocumentObserver {
  public:
    // The changes were saved or given up.
    virtual void ChangesSettled() = 0;
    // The document goes away.
    virtual void DocumentGone() = 0;

  protected:
    ~DocumentObserver() = default;
};

// The window that shows the document's title in its caption bar.
class DocumentCaption {
  public:
    virtual void RefreshCaption() = 0;

  protected:
    ~DocumentCaption() = default;
};

// The buffer of a document: its modified state is the document's flag.
class DocumentTextBuffer : public CTextBuffer {
  public:
    explicit DocumentTextBuffer(CSampleDoc& owner) : Owner(owner) {}
    void SetModifiedState(bool modified) override;

  private:
    CSampleDoc& Owner;
};

class CSampleDoc : public platform::CDocument {
  public:
    CSampleDoc();
    ~CSampleDoc() override;

    // Sets the program-wide SourceLanguage from the extension of `path`.
    static void ChooseLanguage(std::u16string_view path);
    // Tells the views that the colouring rules changed.
    void RecolourViews();

    void ClearContents() override;
    bool InitNewDocument() override;
    bool LoadDocument(std::u16string_view path) override;
    bool StoreDocument(std::u16string_view path) override;

    void SaveCommand();
    void SaveAsCommand();
    // After the save prompt let the operation go on, the document's changes
    // are saved or given up: its recovery copy goes.
    bool SaveModified() override;
    void SetObserver(DocumentObserver* observer) { Observer = observer; }

    // The program's window has the focus back: a file another program
    // changed meanwhile is read again (the caret stays on its line) when the
    // document is unmodified, and after asking when it is modified.
    void CheckDiskChange();
    // The stamp of the file as this document last loaded or saved it.
    const platform::FileStamp& DiskStamp() const { return Stamp; }

    DocumentTextBuffer& TextBuffer() { return Buffer; }
    platform::FontDescription& FontDescription() { return Font; }

    const platform::CommandTable& Commands() const override { return ClassCommands(); }
    static const platform::CommandTable& ClassCommands();

  private:
    // The document as File New leaves it: "Untitled.cpp", no path, one empty line.
    void ResetToNew();

    // False when the user declines to write over another program's change.
    bool MayReplaceFileOnDisk(std::u16string_view path);
    // Reads the document's file again; the views stay on the caret's line.
    void Reload();

    DocumentTextBuffer Buffer;
    platform::FontDescription Font;
    DocumentObserver* Observer = nullptr;
    platform::FileStamp Stamp;
    // The disk's state the user chose not to reload: not asked again.
    platform::FileStamp DeclinedStamp;
};

// The message a failed save to `path` shows: what failed, in words.
std::u16string SaveFailureText(std::uint32_t lastError, std::u16string_view path);
