/*
 * Compares cell looks field by field; a look is the default one when it equals a freshly
 * constructed CellFormat, so a new field must join the comparison.
 */
#include "common/cell_format.h"

namespace heheng {

bool CellFormat::is_default() const {
    return *this == CellFormat();
}

bool operator==(const CellFormat& a, const CellFormat& b) {
    return a.bold == b.bold && a.horizontal == b.horizontal && a.vertical == b.vertical &&
           a.border_left == b.border_left && a.border_right == b.border_right &&
           a.border_top == b.border_top && a.border_bottom == b.border_bottom;
}

}  // namespace heheng
