/*
 * Implements a column-wise store of text fields: each cell is an offset into its column's
 * append-only byte buffer, where the text lies behind a length prefix. Writes go through store_in,
 * which encodes a field and appends it, and the offset returned is put in the record's cell. Reads
 * follow the offset back and decode the bytes. Every column must hold exactly count_ cells, so the
 * operations that change width or record count keep the two in step.
 */
#include "ingredients/ingredient_rows.h"

#include <QString>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "common/share_out.h"

namespace heheng {

// ---- column storage ------------------------------------------------------

IngredientRows::Bytes::Bytes(const Bytes& o) {
    if (o.size_ == 0) return;
    reserve(o.size_);
    std::memcpy(data_, o.data_, o.size_);
    size_ = o.size_;
}

IngredientRows::Bytes::~Bytes() {
    std::free(data_);
}

void IngredientRows::Bytes::reserve(size_t n) {
    if (n <= capacity_) return;
    // On failure realloc leaves the old block intact and still owned by data_, so the throw loses
    // nothing.
    void* p = std::realloc(data_, n);
    if (!p) throw std::bad_alloc();
    data_ = static_cast<char*>(p);
    capacity_ = n;
}

void IngredientRows::Bytes::grow(size_t needed) {
    // Doubling keeps repeated appends cheap: capacities run 64, 128, 256 unless one request needs
    // more.
    reserve(std::max({needed, 2 * capacity_, size_t(64)}));
}

void IngredientRows::Bytes::shrink_to_fit() {
    if (size_ == capacity_) return;
    // Freed by hand because realloc to size 0 has no dependable result.
    if (size_ == 0) {
        std::free(data_);
        data_ = nullptr;
        capacity_ = 0;
        return;
    }
    // realloc to a smaller size keeps the bytes in place on the usual
    // allocators; should it fail, the larger block stays valid.
    if (void* p = std::realloc(data_, size_)) {
        data_ = static_cast<char*>(p);
        capacity_ = size_;
    }
}

std::uint32_t IngredientRows::Column::append(const char* data, size_t size) {
    const size_t at = bytes.size();
    // Offsets must stay below kMissing, or a stored text would read as a missing field. The 10 is
    // the longest prefix a 64-bit size can need at seven bits a byte.
    if (at + size + 10 >= kMissing) throw std::length_error("ingredient column too large");
    unsigned char prefix[10];
    size_t k = 0;
    // A size of 300 gives 0xAC (low bits 44 plus the continue bit), then 0x02.
    for (size_t n = size;; n >>= 7) {
        if (n < 0x80) {
            prefix[k++] = static_cast<unsigned char>(n);
            break;
        }
        prefix[k++] = static_cast<unsigned char>(0x80 | (n & 0x7F));
    }
    char* o = bytes.extend(k + size);
    std::memcpy(o, prefix, k);
    if (size) std::memcpy(o + k, data, size);
    return static_cast<std::uint32_t>(at);
}

namespace {

// Stores a field's text in a column; the missing mark for a missing field.
std::uint32_t store_in(IngredientRows::Column* column, const Field& value) {
    // A missing field takes no bytes, whereas an empty text stores a zero length and so stays
    // distinct from it.
    if (!value) return IngredientRows::kMissing;
    std::string utf8;
    append_stored_bytes(&utf8, *value);
    return column->append(utf8.data(), utf8.size());
}

}  // namespace

// ---- the records -----------------------------------------------------------

IngredientRows& IngredientRows::operator=(std::initializer_list<std::vector<Field>> rows) {
    clear();
    for (const auto& r : rows) push_back(r);
    return *this;
}

IngredientRows& IngredientRows::operator=(const std::vector<std::vector<Field>>& rows) {
    clear();
    for (const auto& r : rows) push_back(r);
    return *this;
}

void IngredientRows::set_width(size_t width, const Field& fill) {
    if (width <= columns_.size()) {
        columns_.resize(width);
        return;
    }
    while (columns_.size() < width) {
        Column c;
        // The fill is stored once and every cell points at it: "ab" over three records gives one
        // text at offset 0 and cells 0, 0, 0.
        const std::uint32_t cell = store_in(&c, fill);
        c.cells.assign(count_, cell);
        columns_.push_back(std::move(c));
    }
}

void IngredientRows::push_back(const std::vector<Field>& row) {
    // Widening comes before count_ rises, so the new columns get cells for the earlier records
    // only; the loop below then adds this record's.
    if (row.size() > columns_.size()) set_width(row.size());
    for (size_t c = 0; c < columns_.size(); ++c)
        columns_[c].cells.push_back(c < row.size() ? store_in(&columns_[c], row[c]) : kMissing);
    ++count_;
}

void IngredientRows::reserve(size_t rows) {
    for (Column& c : columns_) c.cells.reserve(rows);
}

void IngredientRows::resize(size_t rows) {
    // Only cells are dropped; the texts of removed records stay in the buffer.
    for (Column& c : columns_) c.cells.resize(rows, kMissing);
    count_ = rows;
}

void IngredientRows::clear() {
    columns_.clear();
    count_ = 0;
}

Field IngredientRows::field(size_t row, size_t column) const {
    if (is_missing(row, column)) return std::nullopt;
    return stored_text(bytes(row, column));
}

std::vector<Field> IngredientRows::row_fields(size_t row) const {
    std::vector<Field> out;
    out.reserve(columns_.size());
    for (size_t c = 0; c < columns_.size(); ++c) out.push_back(field(row, c));
    return out;
}

void IngredientRows::set(size_t row, size_t column, const Field& value) {
    if (column >= columns_.size()) set_width(column + 1);
    Column& c = columns_[column];
    // The new text is appended rather than written over the old one, whose bytes other records may
    // share. `row` must be below size(), as it is not checked.
    c.cells[row] = store_in(&c, value);
}

IngredientRows IngredientRows::copy_on_threads() const {
    // Below this many records a copy takes less than starting threads.
    constexpr size_t kRowsForThreads = 20000;
    if (count_ < kRowsForThreads) return *this;
    IngredientRows copy;
    copy.count_ = count_;
    copy.columns_.resize(columns_.size());
    // Each column's positions and each column's texts are a piece of work.
    share_out(2 * columns_.size(), 1, [&](size_t, size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k) {
            // Even k copies cells and odd k bytes, so k = 5 is the bytes of column 2. No two
            // pieces write the same member.
            const size_t c = k / 2;
            if (k % 2 == 0)
                copy.columns_[c].cells = columns_[c].cells;
            else
                copy.columns_[c].bytes = columns_[c].bytes;
        }
    });
    return copy;
}

bool IngredientRows::operator==(const IngredientRows& o) const {
    if (count_ != o.count_) return false;
    // Tables without records are equal whatever their widths.
    if (count_ == 0) return true;
    if (columns_.size() != o.columns_.size()) return false;
    // Compares texts, not offsets, since equal tables may be laid out differently. The missing
    // test is needed because missing and empty fields both give empty bytes.
    for (size_t c = 0; c < columns_.size(); ++c)
        for (size_t r = 0; r < count_; ++r)
            if (is_missing(r, c) != o.is_missing(r, c) || bytes(r, c) != o.bytes(r, c)) return false;
    return true;
}

}  // namespace heheng
