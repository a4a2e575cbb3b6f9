#pragma once
// A list view in report mode: column headers (taps reported with
// NOTIFY_COLUMNCLICK), rows of texts with a small image and item data, one
// selection that stays shown without the focus, a selection mark, sorting
// with a comparison function, and redraw switched off while filling.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/controls/control.h"

namespace platform {

class ImageList;

// The rows of a list whose owner keeps them (SetRowSource): asked only for
// the rows painted, searched or read, so a list holds no text of its own.
class ListRowSource {
  public:
    virtual ~ListRowSource() = default;
    virtual std::u16string RowText(int row, int column) const = 0;
    virtual int RowImage(int row) const = 0;
    virtual std::intptr_t RowData(int row) const = 0;
};

enum class ColumnAlign { Left, Right, Centre };

class ListView : public Control {
  public:
    ListView() : Control(ControlKind::ListView) {}

    int InsertColumn(int index, std::u16string_view text, int width,
                     ColumnAlign align = ColumnAlign::Left);
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    int ColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);
    // The width column `column` needs to show its header and every row's text
    // whole (with the row image in the first column), and at least `minimum`.
    int FittingColumnWidth(int column, int minimum) const;
    // What a row's cell in `column` adds to its text's width (margins, the image).
    int RowTextExtra(int column) const;
    void SetImageList(const ImageList* images);  // not owned

    // Returns the new row's index; -1 appends.
    int InsertItem(int index, std::u16string_view text, int image = -1);
    bool SetItemText(int item, int column, std::u16string_view text);
    std::u16string GetItemText(int item, int column) const;
    bool SetItemData(int item, std::intptr_t data);
    std::intptr_t GetItemData(int item) const;
    bool DeleteItem(int item);
    void DeleteAllItems();
    int ItemCount() const {
        return source_ != nullptr ? sourceRows_ : static_cast<int>(rows_.size());
    }

    // Rows from `source` (not owned) from now on, `count` of them; the rows
    // held so far go. Null goes back to rows held here. While a source is
    // set, rows are neither inserted, deleted nor sorted here, and a column
    // fits its header only: the owner knows its texts' widths.
    void SetRowSource(const ListRowSource* source, int count);
    // The source's row count changed (rows added at its end, or the same
    // rows in another order); the selection and the mark stay at their indexes.
    void SetSourceRowCount(int count);

    // The selected row (single selection), -1 for none.
    int GetSelected() const { return selected_; }
    // Selects (and focuses) a row as the program does: no notification.
    bool Select(int item);
    int GetSelectionMark() const { return mark_; }
    void SetSelectionMark(int item) { mark_ = item; }
    void EnsureVisible(int item);
    int GetTopIndex() const { return top_; }

    // Sorts the rows with compare(data1, data2, param) < 0 meaning data1 first.
    // The selection and the mark stay with their rows.
    using Compare = std::function<int(std::intptr_t, std::intptr_t, std::intptr_t)>;
    void SortItems(const Compare& compare, std::intptr_t param);

    void SetRedraw(bool on);

    // Details of the last notification.
    int NotifyColumn() const { return notifyColumn_; }
    int NotifyItem() const { return notifyItem_; }
    int NotifyKey() const { return notifyKey_; }

    int HeaderHeight() const;
    int RowHeight() const;

    void OnPaint(Surface& surface, const Rect& invalid) override;
    void OnSize(Size client) override;
    bool OnKeyDown(int key, unsigned modifiers) override;
    bool OnChar(char16_t ch) override;  // type-ahead by first letter
    bool OnMouseDown(Point p, unsigned modifiers) override;
    bool OnDoubleClick(Point p, unsigned modifiers) override;
    void OnVScroll(int code, int position) override;
    void OnHScroll(int code, int position) override;

  protected:
    unsigned WindowStyleFor(std::uint32_t controlStyle) const override;

  private:
    struct Column {
        std::u16string text;
        int width = 0;
        ColumnAlign align = ColumnAlign::Left;
    };
    struct Row {
        std::vector<std::u16string> texts;
        int image = -1;
        std::intptr_t data = 0;
    };
    int VisibleRows() const;
    int ImageOf(int item) const;
    int RowAt(Point p) const;
    int ColumnAt(int x) const;
    void SelectByUser(int item);
    // A tap on a row: selects it and tells the parent with `notification`.
    void TapRow(Point p, int notification);
    void UpdateScrollBars();
    void Redraw();
    int TotalWidth() const;

    std::vector<Column> columns_;
    std::vector<Row> rows_;
    const ListRowSource* source_ = nullptr;
    int sourceRows_ = 0;
    const ImageList* images_ = nullptr;
    int selected_ = -1;
    int mark_ = -1;
    std::u16string typed_;      // the type-ahead prefix
    std::int64_t typedAt_ = 0;  // when its last letter came
    int top_ = 0;
    int xScroll_ = 0;
    bool redraw_ = true;
    int notifyColumn_ = -1;
    int notifyItem_ = -1;
    int notifyKey_ = 0;
};

}  // namespace platform
