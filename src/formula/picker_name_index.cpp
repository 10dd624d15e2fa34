#include "formula/picker_name_index.h"

#include <algorithm>
#include <numeric>

#include "common/regex_search.h"
#include "common/share_out.h"

namespace heheng {

namespace {

// Rows below this many are lower-cased on one thread.
constexpr size_t kRowsPerPart = 65536;

// True when the pattern has no character with a meaning of its own in a
// regular expression, so that a plain substring search gives the same rows.
bool is_literal_pattern(const QString& pattern) {
    static const QString special = QStringLiteral("\\^$.|?*+()[]{}");
    for (QChar c : pattern)
        if (special.contains(c)) return false;
    return true;
}

// True when a UTF-16 unit is a character without a lower-case mapping that
// the filter can skip cheaply: ASCII other than A-Z, and the CJK and Hangul
// blocks, which have no case.
inline bool caseless_unit(char16_t c) {
    if (c < 0x80) return c < u'A' || c > u'Z';
    return (c >= 0x3000 && c < 0xA000) || (c >= 0xAC00 && c < 0xD7A4);
}

// Lower-cases a text as QString::toLower does, into a buffer that is reused
// from row to row, so that filtering allocates nothing per row; a text
// without upper-case letters is used as it is.
class Lowerer {
public:
    QStringView operator()(const QString& text) {
        const qsizetype n = text.size();
        const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
        qsizetype first = 0;
        while (first < n && caseless_unit(in[first])) ++first;
        if (first == n) return text;
        buffer_.resize(n);
        char16_t* out = reinterpret_cast<char16_t*>(buffer_.data());
        std::copy(in, in + first, out);
        for (qsizetype i = first; i < n;) {
            const char16_t unit = in[i];
            if (unit < 0x80) {
                out[i++] = unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 32) : unit;
                continue;
            }
            if (caseless_unit(unit)) {
                out[i++] = unit;
                continue;
            }
            char32_t cp = unit;
            int units = 1;
            if (QChar::isHighSurrogate(cp) && i + 1 < n && QChar::isLowSurrogate(in[i + 1])) {
                cp = QChar::surrogateToUcs4(in[i], in[i + 1]);
                units = 2;
            }
            // U+0130 lower-cases to two characters; a change of plane would
            // change the length: both take the general path.
            const char32_t lower = QChar::toLower(cp);
            if (cp == 0x130 || QChar::requiresSurrogates(lower) != (units == 2)) {
                fallback_ = text.toLower();
                return fallback_;
            }
            if (units == 1) {
                out[i] = static_cast<char16_t>(lower);
            } else {
                out[i] = QChar::highSurrogate(lower);
                out[i + 1] = QChar::lowSurrogate(lower);
            }
            i += units;
        }
        return QStringView(buffer_.constData(), n);
    }

private:
    QString buffer_;
    QString fallback_;
};

// The search as the filter uses it: trimmed and lower-cased.
QString prepared_search(const QString& search_text) {
    return search_text.trimmed().toLower();
}

std::vector<int> all_rows(size_t n) {
    std::vector<int> rows(n);
    std::iota(rows.begin(), rows.end(), 0);
    return rows;
}

// The rows whose lower-cased name (given by `name_of`) contains the prepared
// search as it is, or a match of it read as a regular expression when it is
// a valid one.
template <typename NameOf>
std::vector<int> matching_rows(int n, const QString& search, NameOf name_of) {
    std::vector<int> rows;
    if (is_literal_pattern(search)) {
        for (int r = 0; r < n; ++r)
            if (name_of(r).contains(search)) rows.push_back(r);
        return rows;
    }
    const RegexSearch re(search);
    for (int r = 0; r < n; ++r) {
        const QStringView name = name_of(r);
        if (name.contains(search) || (re.is_valid() && re.found_in(name))) rows.push_back(r);
    }
    return rows;
}

// The food name of a row into *name; the empty text for a missing name or
// column.
void name_text_into(const IngredientTable& table, int name_col, size_t r, QString* name) {
    if (name_col < 0) {
        name->clear();
        return;
    }
    stored_text_into(table.rows.bytes(r, static_cast<size_t>(name_col)), name);
}

}  // namespace

void PickerNameIndex::rebuild(const IngredientTable& table) {
    name_column_ = table.column_index(QStringLiteral("食物名称"));
    const size_t n = table.rows.size();
    // Large tables are shared out in parts of consecutive rows, each part's
    // names lower-cased side by side into a text of its own, then joined.
    struct Part {
        QString names;
        std::vector<qsizetype> starts;
    };
    const std::vector<size_t> bounds = share_bounds(n, kRowsPerPart);
    std::vector<Part> parts(bounds.size() - 1);
    run_shared(bounds, [&](size_t p, size_t begin, size_t end) {
        Part& part = parts[p];
        part.starts.reserve(end - begin);
        Lowerer lower;
        QString name;
        for (size_t r = begin; r < end; ++r) {
            part.starts.push_back(part.names.size());
            name_text_into(table, name_column_, r, &name);
            part.names += lower(name);
        }
    });
    qsizetype size = 0;
    for (const Part& part : parts) size += part.names.size();
    names_.clear();
    names_.reserve(size);
    starts_.clear();
    starts_.reserve(n + 1);
    for (const Part& part : parts) {
        const qsizetype offset = names_.size();
        for (const qsizetype start : part.starts) starts_.push_back(offset + start);
        names_ += part.names;
    }
    starts_.push_back(names_.size());
    rows_data_ = table.rows.identity();
    row_count_ = n;
    built_ = true;
}

bool PickerNameIndex::built_for(const IngredientTable& table) const {
    return built_ && rows_data_ == table.rows.identity() && row_count_ == table.rows.size() &&
           name_column_ == table.column_index(QStringLiteral("食物名称"));
}

std::vector<int> PickerNameIndex::filter(const QString& search_text) const {
    const QString search = prepared_search(search_text);
    if (search.isEmpty()) return all_rows(row_count_);
    return matching_rows(static_cast<int>(row_count_), search, [&](int r) {
        const qsizetype start = starts_[static_cast<size_t>(r)];
        return QStringView(names_).mid(start, starts_[static_cast<size_t>(r) + 1] - start);
    });
}

}  // namespace heheng
