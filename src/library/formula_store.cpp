#include "library/formula_store.h"

#include <QFileInfo>
#include <set>
#include <utility>

#include "common/app_directory.h"
#include "common/console.h"
#include "common/text_file.h"
#include "library/formula_name.h"
#include "library/formula_record.h"

namespace {

std::string key_of(const QString& name) {
    return name.toStdString();
}

std::set<std::string> keys_of(const QStringList& names) {
    std::set<std::string> keys;
    for (const QString& name : names) keys.insert(key_of(name));
    return keys;
}

// Deeper nesting than any formula file needs is refused before parsing, so a
// damaged or hostile file cannot exhaust the stack of the recursive writer.
constexpr int kMaxNesting = 500;

// Length of the well-formed UTF-8 sequence that starts at p, 0 when the bytes
// there are not one.
int utf8_sequence_length(const unsigned char* p, const unsigned char* end) {
    const unsigned char c = p[0];
    if (c < 0x80) return 1;
    auto cont = [&](int i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
        return p + i < end && p[i] >= lo && p[i] <= hi;
    };
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        const unsigned char lo = c == 0xE0 ? 0xA0 : 0x80;
        const unsigned char hi = c == 0xED ? 0x9F : 0xBF;
        return cont(1, lo, hi) && cont(2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const unsigned char lo = c == 0xF0 ? 0x90 : 0x80;
        const unsigned char hi = c == 0xF4 ? 0x8F : 0xBF;
        return cont(1, lo, hi) && cont(2) && cont(3) ? 4 : 0;
    }
    return 0;
}

// The code point of a well-formed sequence.
char32_t utf8_code_point(const unsigned char* p, int length) {
    if (length == 1) return p[0];
    char32_t cp = p[0] & (0xFF >> (length + 1));
    for (int i = 1; i < length; ++i) cp = (cp << 6) | (p[i] & 0x3F);
    return cp;
}

// The bytes of valid UTF-8 text without leading and trailing white space, as
// Python's str.strip() removes it. Works on the bytes so that a large file is
// not converted to UTF-16 and back.
QByteArray strip_utf8(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto* end = data + bytes.size();
    const unsigned char* b = data;
    while (b < end) {
        const int n = utf8_sequence_length(b, end);
        if (!is_blank_char(utf8_code_point(b, n))) break;
        b += n;
    }
    const unsigned char* e = end;
    while (e > b) {
        const unsigned char* start = e - 1;
        while (start > b && (*start & 0xC0) == 0x80) --start;
        if (!is_blank_char(utf8_code_point(start, static_cast<int>(e - start)))) break;
        e = start;
    }
    return bytes.mid(b - data, e - b);
}

FormulaStore failed_load(const QString& error, QString* error_out) {
    console_line(QStringLiteral("加载配方数据失败: ") + error);
    if (error_out) *error_out = error;
    FormulaStore store;
    store.set_unreadable_file_pending(true);
    return store;
}

}  // namespace

FormulaStore FormulaStore::from_json(ordered_json object) {
    FormulaStore store;
    if (object.is_object()) store.data_ = std::move(object);
    return store;
}

const ordered_json* FormulaStore::get(const QString& name) const {
    auto it = data_.find(key_of(name));
    return it == data_.end() ? nullptr : &*it;
}

ordered_json* FormulaStore::get_mutable(const QString& name) {
    auto it = data_.find(key_of(name));
    return it == data_.end() ? nullptr : &*it;
}

void FormulaStore::put(const QString& name, ordered_json record) {
    data_[key_of(name)] = std::move(record);
}

bool FormulaStore::remove(const QString& name) {
    return data_.erase(key_of(name)) > 0;
}

bool FormulaStore::rename_record(const QString& old_name, const QString& new_name, const QString& user,
                                 const QString& time) {
    ordered_json* old_record = get_mutable(old_name);
    if (!old_record) return false;
    if (new_name != old_name && contains(new_name)) return false;
    ordered_json record = std::move(*old_record);
    data_.erase(key_of(old_name));
    if (record.is_object()) {
        record["name"] = json_string(new_name);
        record["updated_time"] = json_string(time);
        record["updated_user"] = json_string(record_user(user));
    }
    data_[key_of(new_name)] = std::move(record);
    return true;
}

FormulaStore::Checkpoint FormulaStore::checkpoint(const QStringList& names) const {
    Checkpoint cp;
    cp.names = names;
    const std::set<std::string> wanted = keys_of(names);
    int place = 0;
    for (auto it = data_.begin(); it != data_.end(); ++it, ++place)
        if (wanted.count(it.key())) cp.kept.push_back({place, {it.key(), it.value()}});
    return cp;
}

void FormulaStore::restore(Checkpoint cp) {
    const std::set<std::string> touched = keys_of(cp.names);
    auto is_touched = [&](const std::string& key) { return touched.count(key) > 0; };
    // One pass: the untouched records in their order, with each kept record
    // put in again where its place comes up.
    ordered_json rebuilt = ordered_json::object();
    auto& out = rebuilt.get_ref<ordered_json::object_t&>();
    size_t next = 0;
    auto put_back_due = [&] {
        while (next < cp.kept.size() && cp.kept[next].first <= static_cast<int>(out.size())) {
            out.emplace_back(std::move(cp.kept[next].second.first), std::move(cp.kept[next].second.second));
            ++next;
        }
    };
    for (auto it = data_.begin(); it != data_.end(); ++it) {
        if (is_touched(it.key())) continue;
        put_back_due();
        out.emplace_back(it.key(), std::move(it.value()));
    }
    put_back_due();
    for (; next < cp.kept.size(); ++next)
        out.emplace_back(std::move(cp.kept[next].second.first), std::move(cp.kept[next].second.second));
    data_ = std::move(rebuilt);
}

QStringList FormulaStore::names() const {
    QStringList out;
    out.reserve(size());
    for (auto it = data_.begin(); it != data_.end(); ++it) out << QString::fromStdString(it.key());
    return out;
}

void FormulaStore::for_each_record(const std::function<void(const QString&, ordered_json&)>& f) {
    for (auto it = data_.begin(); it != data_.end(); ++it) f(QString::fromStdString(it.key()), it.value());
}

QString formula_file_path() {
    return app_file_path(QStringLiteral("formulas.txt"));
}

FormulaStore load_formulas(const QString& path, QString* error_out) {
    return load_formulas(read_file_contents(path), error_out);
}

FormulaStore load_formulas(const FileContents& file, QString* error_out) {
    if (!file.exists) return FormulaStore();
    QString error;
    auto fail = [error_out](const QString& reason) { return failed_load(reason, error_out); };
    if (!file.bytes) return fail(file.error);
    const std::optional<QByteArray>& raw = file.bytes;
    // One pass checks the encoding and measures the nesting.
    const JsonTextScan scan = json_scan(*raw);
    if (!scan.utf8) return fail(QStringLiteral("'utf-8' codec can't decode the file: invalid UTF-8 data"));
    const QByteArray bytes = strip_utf8(*raw);
    if (bytes.isEmpty()) return FormulaStore();
    // The JSON parser would skip a byte-order mark; the file format does not
    // allow one, and white space stripping does not remove it.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return fail(
            QStringLiteral("Unexpected UTF-8 BOM (decode using utf-8-sig): line 1 column 1 (char 0)"));
    // Stripping removes white space only, so the nesting is that of the file.
    if (scan.depth > kMaxNesting) return fail(QStringLiteral("JSON 嵌套层数超过 %1").arg(kMaxNesting));
    std::optional<ordered_json> parsed = json_parse_checked_utf8(bytes, &error);
    if (!parsed) return fail(error);
    if (!parsed->is_object()) return fail(QStringLiteral("文件的顶层不是 JSON 对象"));
    return FormulaStore::from_json(std::move(*parsed));
}

QByteArray formulas_file_bytes(const FormulaStore& store) {
    return json_dump_indented(store.json());
}

std::optional<QString> save_formulas(const QString& path, FormulaStore& store) {
    QString error;
    auto fail = [](const QString& reason) {
        const QString message = QStringLiteral("保存配方数据失败: ") + reason;
        console_line(message);
        return std::optional<QString>(message);
    };
    if (store.unreadable_file_pending()) {
        if (QFileInfo::exists(path)) {
            const QString copy = set_aside_unreadable_file(path, &error);
            if (copy.isEmpty())
                return fail(QStringLiteral("无法读取的原配方文件未能另存（%1），为免数据丢失未覆盖该文件")
                                .arg(error));
            console_line(QStringLiteral("配方数据文件无法读取，原文件已另存为: ") + copy);
        }
        store.set_unreadable_file_pending(false);
    }
    if (!write_file_atomic(path, formulas_file_bytes(store), &error)) return fail(error);
    return std::nullopt;
}
