#pragma once

namespace heheng {

enum class HorizontalAlign { Default, Left, Center, Right };
enum class VerticalAlign { Default, Top, Center, Bottom };

// The look of a cell. Each side marked true gets a thin line; the others
// are written as explicitly without a line. A default-constructed format
// means "no format": the cell gets the workbook's default style.
struct CellFormat {
    bool bold = false;
    HorizontalAlign horizontal = HorizontalAlign::Default;
    VerticalAlign vertical = VerticalAlign::Default;
    bool border_left = false;
    bool border_right = false;
    bool border_top = false;
    bool border_bottom = false;

    bool is_default() const;
    friend bool operator==(const CellFormat& a, const CellFormat& b);
    friend bool operator!=(const CellFormat& a, const CellFormat& b) { return !(a == b); }
};

}  // namespace heheng
