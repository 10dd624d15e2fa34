#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

// The stored form of the texts (stored_text, append_stored_bytes).
#include "common/code_points.h"
#include "ingredients/field_map.h"

namespace heheng {

// The records of the ingredient table, stored by column: each column keeps
// the UTF-8 bytes of its texts in one buffer and, per record, the position of
// its field's text there (or a missing mark). Equal texts of a column that
// repeat (origins, sources, categories, common amounts) share their bytes.
// Every record has width() fields.
//
// It reads like a vector of records (rows[r][c] is a Field, rows[r].size()
// the width) and a field is assigned through rows[r][c] = field; the fast
// paths (bytes(), is_missing()) read the stored UTF-8 without making a
// QString. A lone UTF-16 surrogate is stored in the three-byte form of its
// code unit, so that a field reads back exactly as it was set.
class IngredientRows {
public:
    class Row;

    // One field, read as a Field and assigned from one.
    class FieldRef {
    public:
        FieldRef(IngredientRows* rows, size_t row, size_t column) : rows_(rows), row_(row), column_(column) {}
        operator Field() const { return rows_->field(row_, column_); }
        Field value() const { return rows_->field(row_, column_); }
        bool has_value() const { return !rows_->is_missing(row_, column_); }
        explicit operator bool() const { return has_value(); }
        // The text; the empty text for a missing field.
        QString operator*() const { return rows_->field(row_, column_).value_or(QString()); }
        FieldRef& operator=(const Field& value) {
            rows_->set(row_, column_, value);
            return *this;
        }
        FieldRef& operator=(const FieldRef& other) { return *this = other.value(); }
        friend bool operator==(const FieldRef& a, const Field& b) { return a.value() == b; }
        friend bool operator==(const Field& a, const FieldRef& b) { return a == b.value(); }
        friend bool operator!=(const FieldRef& a, const Field& b) { return !(a == b); }
        friend bool operator!=(const Field& a, const FieldRef& b) { return !(a == b); }

    private:
        IngredientRows* rows_;
        size_t row_;
        size_t column_;
    };

    // One record: rows[r][c] reads a field, and assigns it on a mutable row.
    class Row {
    public:
        Row(IngredientRows* rows, size_t row) : rows_(rows), row_(row) {}
        size_t size() const { return rows_->width(); }
        Field operator[](size_t column) const { return rows_->field(row_, column); }
        FieldRef operator[](size_t column) { return FieldRef(rows_, row_, column); }
        // Sets the width of every record (new fields missing): the table
        // keeps all records equally wide.
        void resize(size_t width) { rows_->set_width(width); }
        size_t index() const { return row_; }
        void advance() { ++row_; }
        operator std::vector<Field>() const { return rows_->row_fields(row_); }
        friend bool operator==(const Row& a, const Row& b) { return a.fields() == b.fields(); }
        friend bool operator==(const Row& a, const std::vector<Field>& b) { return a.fields() == b; }
        friend bool operator==(const std::vector<Field>& a, const Row& b) { return a == b.fields(); }
        friend bool operator!=(const Row& a, const Row& b) { return !(a == b); }

    private:
        friend class IngredientRows;
        std::vector<Field> fields() const { return rows_->row_fields(row_); }
        IngredientRows* rows_;
        size_t row_;
    };

    // Walks the records; *it is a Row (an lvalue, so `auto&` binds to it).
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Row;
        using difference_type = std::ptrdiff_t;
        using pointer = Row*;
        using reference = Row&;
        iterator(IngredientRows* rows, size_t row) : row_(rows, row) {}
        Row& operator*() { return row_; }
        Row* operator->() { return &row_; }
        iterator& operator++() {
            row_.advance();
            return *this;
        }
        bool operator==(const iterator& o) const { return row_.index() == o.row_.index(); }
        bool operator!=(const iterator& o) const { return row_.index() != o.row_.index(); }

    private:
        Row row_;
    };
    using const_iterator = iterator;

    IngredientRows() = default;
    IngredientRows& operator=(std::initializer_list<std::vector<Field>> rows);
    // A copy as the copy constructor makes it; the columns of a large table
    // are copied on several threads.
    IngredientRows copy_on_threads() const;
    IngredientRows& operator=(const std::vector<std::vector<Field>>& rows);

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // The number of fields of every record.
    size_t width() const { return columns_.size(); }
    // Adds columns (each field `fill`) or drops columns at the end.
    void set_width(size_t width, const Field& fill = Field());

    Row operator[](size_t row) { return Row(this, row); }
    const Row operator[](size_t row) const { return Row(const_cast<IngredientRows*>(this), row); }
    iterator begin() const { return iterator(const_cast<IngredientRows*>(this), 0); }
    iterator end() const { return iterator(const_cast<IngredientRows*>(this), count_); }

    // Appends a record; a wider one widens the table, a narrower one is
    // completed with missing fields.
    void push_back(const std::vector<Field>& row);
    void reserve(size_t rows);
    // Drops records at the end or appends records of missing fields.
    void resize(size_t rows);
    void clear();
    // Removes every record for which remove(row index) is true, in one pass.
    template <typename Pred>
    void erase_if(Pred remove) {
        size_t out = 0;
        for (size_t r = 0; r < count_; ++r) {
            if (remove(r)) continue;
            if (out != r)
                for (Column& c : columns_) c.cells[out] = c.cells[r];
            ++out;
        }
        resize(out);
    }

    // The field (missing beyond the width).
    Field field(size_t row, size_t column) const;
    std::vector<Field> row_fields(size_t row) const;
    void set(size_t row, size_t column, const Field& value);
    bool is_missing(size_t row, size_t column) const {
        return column >= columns_.size() || columns_[column].cells[row] == kMissing;
    }
    // The stored UTF-8 bytes of a field (empty for a missing one).
    std::string_view bytes(size_t row, size_t column) const {
        if (column >= columns_.size()) return {};
        const Column& c = columns_[column];
        const std::uint32_t at = c.cells[row];
        return at == kMissing ? std::string_view() : c.text_at(at);
    }
    // Changes whenever the storage of the records moves (another table, a
    // reload, growth); with size() it tells tables apart for caches.
    const void* identity() const { return columns_.empty() ? nullptr : columns_.front().cells.data(); }

    bool operator==(const IngredientRows& o) const;
    bool operator!=(const IngredientRows& o) const { return !(*this == o); }

    // ---- for the file reader and writer ----
    static constexpr std::uint32_t kMissing = 0xFFFFFFFFu;

    // A growable byte buffer on malloc/realloc: room reserved ahead takes no
    // resident memory until it is written, and shrinking to the used size
    // moves no bytes where the allocator resizes in place.
    class Bytes {
    public:
        Bytes() = default;
        Bytes(const Bytes& o);
        Bytes(Bytes&& o) noexcept : data_(o.data_), size_(o.size_), capacity_(o.capacity_) {
            o.data_ = nullptr;
            o.size_ = o.capacity_ = 0;
        }
        Bytes& operator=(Bytes o) noexcept {
            std::swap(data_, o.data_);
            std::swap(size_, o.size_);
            std::swap(capacity_, o.capacity_);
            return *this;
        }
        ~Bytes();
        const char* data() const { return data_; }
        size_t size() const { return size_; }
        size_t capacity() const { return capacity_; }
        // Appends n bytes left for the caller to write; returns where they start.
        char* extend(size_t n) {
            char* p = room(n);
            size_ += n;
            return p;
        }
        // Makes room for n more bytes without using them; returns where they
        // start. commit(k) then takes the first k of them.
        char* room(size_t n) {
            if (capacity_ - size_ < n) grow(size_ + n);
            return data_ + size_;
        }
        void commit(size_t n) { size_ += n; }
        void reserve(size_t n);
        void shrink_to_fit();

    private:
        void grow(size_t needed);
        char* data_ = nullptr;
        size_t size_ = 0;
        size_t capacity_ = 0;
    };

    // One column. `cells` holds, per record, the position of its text in
    // `bytes`, or kMissing. A text is stored as its size (seven bits a byte,
    // low bits first, the high bit set on every byte but the last) followed
    // by its bytes; texts never move, so equal texts can share a position.
    struct Column {
        std::vector<std::uint32_t> cells;
        Bytes bytes;

        std::string_view text_at(std::uint32_t at) const {
            const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
            size_t n = *p++;
            if (n >= 0x80) {
                n &= 0x7F;
                unsigned shift = 7;
                unsigned char b;
                do {
                    b = *p++;
                    n |= static_cast<size_t>(b & 0x7F) << shift;
                    shift += 7;
                } while (b & 0x80);
            }
            return std::string_view(reinterpret_cast<const char*>(p), n);
        }
        // Stores a text; returns its position. Throws std::length_error when
        // the column would outgrow 32-bit positions.
        std::uint32_t append(const char* data, size_t size);
    };
    std::vector<Column>& columns_storage() { return columns_; }
    const std::vector<Column>& columns_storage() const { return columns_; }
    void set_size(size_t rows) { count_ = rows; }

private:
    std::vector<Column> columns_;
    size_t count_ = 0;
};

}  // namespace heheng
