#include "ingredients/ingredient_table.h"

#include <QSet>

#include "common/text_file.h"

const QStringList& COLUMNS() {
    static const QStringList cols = {
        QStringLiteral("食物名称"),  QStringLiteral("食物产地"),      QStringLiteral("数据来源"),
        QStringLiteral("食物分类"),  QStringLiteral("能量(kJ)"),      QStringLiteral("蛋白质(g)"),
        QStringLiteral("脂肪(g)"),   QStringLiteral("饱和脂肪(g)"),   QStringLiteral("碳水化合物(g)"),
        QStringLiteral("糖(g)"),     QStringLiteral("钠(mg)")};
    return cols;
}

const std::vector<int>& COL_WIDTHS() {
    static const std::vector<int> widths = {90, 60, 60, 60, 60, 60, 60, 60, 80, 60, 60};
    return widths;
}

const Field* FieldMap::find(const QString& name) const {
    for (const auto& e : entries_)
        if (e.first == name) return &e.second;
    return nullptr;
}

void FieldMap::set(const QString& name, const Field& value) {
    for (auto& e : entries_) {
        if (e.first == name) {
            e.second = value;
            return;
        }
    }
    entries_.emplace_back(name, value);
}

IngredientTable IngredientTable::empty_with_columns() {
    IngredientTable t;
    t.columns = COLUMNS();
    return t;
}

Field IngredientTable::field(size_t row, const QString& name) const {
    int c = column_index(name);
    if (c < 0 || row >= rows.size()) return std::nullopt;
    const auto& r = rows[row];
    return static_cast<size_t>(c) < r.size() ? r[static_cast<size_t>(c)] : Field();
}

long IngredientTable::find_first(const QString& name) const {
    int c = column_index(COLUMNS().at(0));
    if (c < 0) return -1;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (static_cast<size_t>(c) >= rows[i].size()) continue;
        const Field& f = rows[i][static_cast<size_t>(c)];
        if (f && *f == name) return static_cast<long>(i);
    }
    return -1;
}

IngredientRecord IngredientTable::record(size_t row) const {
    std::vector<std::pair<QString, Field>> entries;
    entries.reserve(static_cast<size_t>(columns.size()));
    for (qsizetype c = 0; c < columns.size(); ++c) {
        const auto& r = rows[row];
        entries.emplace_back(columns[c], static_cast<size_t>(c) < r.size() ? r[static_cast<size_t>(c)] : Field());
    }
    return IngredientRecord(std::move(entries));
}

FieldMap IngredientTable::columns_text_copy(size_t row) const {
    std::vector<std::pair<QString, Field>> entries;
    entries.reserve(11);
    for (const QString& col : COLUMNS()) entries.emplace_back(col, Field(text(row, col)));
    return FieldMap(std::move(entries));
}

void IngredientTable::append(const IngredientRecord& record) {
    std::vector<Field> r(static_cast<size_t>(columns.size()));
    for (qsizetype c = 0; c < columns.size(); ++c) {
        const Field* f = record.find(columns[c]);
        if (f) r[static_cast<size_t>(c)] = *f;
    }
    rows.push_back(std::move(r));
}

bool is_missing_marker(const QString& text) {
    static const QSet<QString> markers = {
        QStringLiteral("#N/A"),     QStringLiteral("#N/A N/A"), QStringLiteral("#NA"),   QStringLiteral("-1.#IND"),
        QStringLiteral("-1.#QNAN"), QStringLiteral("-NaN"),     QStringLiteral("-nan"),  QStringLiteral("1.#IND"),
        QStringLiteral("1.#QNAN"),  QStringLiteral("<NA>"),     QStringLiteral("N/A"),   QStringLiteral("NA"),
        QStringLiteral("NULL"),     QStringLiteral("NaN"),      QStringLiteral("None"),  QStringLiteral("n/a"),
        QStringLiteral("nan"),      QStringLiteral("null")};
    return markers.contains(text);
}

namespace {

Field to_field(QString&& text) {
    if (text.isEmpty() || is_missing_marker(text)) return std::nullopt;
    return Field(std::move(text));
}

}  // namespace

std::optional<IngredientTable> parse_ingredient_file(const QByteArray& raw, QString* error) {
    QByteArray bytes = raw;
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    auto decoded = decode_utf8(bytes);
    if (!decoded) {
        if (error) *error = QStringLiteral("文件不是有效的 UTF-8 文本");
        return std::nullopt;
    }
    const QString& text = *decoded;
    const qsizetype n = text.size();
    const QChar* s = text.constData();

    IngredientTable table;
    bool have_header = false;
    std::vector<QString> fields;
    qsizetype i = 0;
    long line_no = 0;
    while (i < n) {
        // One logical line (quoted fields may span physical lines).
        fields.clear();
        QString field;
        bool line_empty = true;
        bool line_done = false;
        ++line_no;
        while (!line_done) {
            if (i >= n) {
                fields.push_back(std::move(field));
                break;
            }
            QChar c = s[i];
            if (c == QLatin1Char('"') && field.isEmpty()) {
                // Quoted field: runs to the closing quote; "" stands for one quote.
                line_empty = false;
                ++i;
                while (i < n) {
                    if (s[i] == QLatin1Char('"')) {
                        if (i + 1 < n && s[i + 1] == QLatin1Char('"')) {
                            field.append(QLatin1Char('"'));
                            i += 2;
                        } else {
                            ++i;
                            break;
                        }
                    } else {
                        field.append(s[i]);
                        ++i;
                    }
                }
                // Characters after the closing quote belong to the field.
                while (i < n && s[i] != QLatin1Char('\t') && s[i] != QLatin1Char('\n') && s[i] != QLatin1Char('\r')) {
                    field.append(s[i]);
                    ++i;
                }
                continue;
            }
            if (c == QLatin1Char('\t')) {
                line_empty = false;
                fields.push_back(std::move(field));
                field = QString();
                ++i;
                continue;
            }
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
                ++i;
                if (c == QLatin1Char('\r') && i < n && s[i] == QLatin1Char('\n')) ++i;
                fields.push_back(std::move(field));
                line_done = true;
                continue;
            }
            // Bare run up to the next tab or line end.
            qsizetype start = i;
            while (i < n && s[i] != QLatin1Char('\t') && s[i] != QLatin1Char('\n') && s[i] != QLatin1Char('\r')) ++i;
            field.append(QStringView(s + start, i - start));
            line_empty = false;
        }
        if (line_empty) continue;
        if (!have_header) {
            for (auto& f : fields) table.columns << f;
            have_header = true;
            continue;
        }
        if (fields.size() > static_cast<size_t>(table.columns.size())) {
            if (error)
                *error = QStringLiteral("第 %1 行有 %2 个字段，表头只有 %3 个")
                             .arg(line_no)
                             .arg(fields.size())
                             .arg(table.columns.size());
            return std::nullopt;
        }
        std::vector<Field> row(static_cast<size_t>(table.columns.size()));
        for (size_t k = 0; k < fields.size(); ++k) row[k] = to_field(std::move(fields[k]));
        table.rows.push_back(std::move(row));
    }
    if (!have_header) {
        if (error) *error = QStringLiteral("文件为空或没有表头");
        return std::nullopt;
    }
    return table;
}

std::optional<IngredientTable> read_ingredient_file(const QString& path, QString* error) {
    auto bytes = read_file_bytes(path, error);
    if (!bytes) return std::nullopt;
    return parse_ingredient_file(*bytes, error);
}

void complete_columns(IngredientTable* table) {
    for (const QString& col : COLUMNS()) {
        if (table->columns.contains(col)) continue;
        table->columns << col;
        for (auto& r : table->rows) {
            r.resize(static_cast<size_t>(table->columns.size()) - 1);
            r.push_back(Field(QString()));
        }
    }
}

namespace {

void append_field(QString* out, const QString& text) {
    bool needs_quotes = false;
    for (QChar c : text) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            needs_quotes = true;
            break;
        }
    }
    if (!needs_quotes) {
        out->append(text);
        return;
    }
    out->append(QLatin1Char('"'));
    QString escaped = text;
    escaped.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    out->append(escaped);
    out->append(QLatin1Char('"'));
}

}  // namespace

QByteArray serialize_ingredient_file(const IngredientTable& table) {
    QString out;
    out.reserve(static_cast<qsizetype>(table.rows.size()) * 96 + 128);
    const QString crlf = QStringLiteral("\r\n");
    for (qsizetype c = 0; c < table.columns.size(); ++c) {
        if (c) out.append(QLatin1Char('\t'));
        append_field(&out, table.columns[c]);
    }
    out.append(crlf);
    for (const auto& r : table.rows) {
        for (qsizetype c = 0; c < table.columns.size(); ++c) {
            if (c) out.append(QLatin1Char('\t'));
            if (static_cast<size_t>(c) < r.size() && r[static_cast<size_t>(c)])
                append_field(&out, *r[static_cast<size_t>(c)]);
        }
        out.append(crlf);
    }
    return out.toUtf8();
}

bool write_ingredient_file(const QString& path, const IngredientTable& table, QString* error) {
    return write_file_atomic(path, serialize_ingredient_file(table), error);
}
