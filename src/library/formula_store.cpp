#include "library/formula_store.h"

#include <QFileInfo>
#include <cstring>
#include <set>
#include <utility>

#include "common/backups.h"
#include "common/code_points.h"
#include "common/console.h"
#include "common/json_text.h"
#include "common/json_text_pool.h"
#include "common/text_file.h"
#include "library/formula_name.h"
#include "library/formula_record.h"

namespace heheng {

namespace {

std::string key_of(const QString& name) {
    return stored_bytes(name);
}

std::set<std::string> keys_of(const QStringList& names) {
    std::set<std::string> keys;
    for (const QString& name : names) keys.insert(key_of(name));
    return keys;
}

// Deeper nesting than any formula file needs is refused before parsing, so a
// damaged or hostile file cannot exhaust the stack of the recursive writer.
constexpr int kMaxNesting = 500;

// Abandoned bytes below this never make the store compact.
constexpr std::size_t kCompactionSlack = std::size_t{1} << 20;

// The code point of a well-formed sequence of n bytes.
char32_t utf8_code_point(const unsigned char* p, int n) {
    qsizetype i = 0;
    return next_code_point(std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(n)), &i);
}

// The bytes of UTF-8 text without leading and trailing blanks (Unicode white
// space and the separators U+001C..U+001F, is_blank_char); stripping stops at
// bytes that are not well-formed UTF-8 (the reader then finds them). Works on the bytes so that a
// large file is not converted to UTF-16 and back.
std::pair<const char*, const char*> strip_utf8(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto* end = data + bytes.size();
    const unsigned char* b = data;
    while (b < end) {
        const int n = utf8_sequence_length(b, end);
        if (n == 0 || !is_blank_char(utf8_code_point(b, n))) break;
        b += n;
    }
    const unsigned char* e = end;
    while (e > b) {
        const unsigned char* start = e - 1;
        while (start > b && e - start < 4 && (*start & 0xC0) == 0x80) --start;
        const int n = utf8_sequence_length(start, e);
        if (n != e - start || !is_blank_char(utf8_code_point(start, n))) break;
        e = start;
    }
    return {reinterpret_cast<const char*>(b), reinterpret_cast<const char*>(e)};
}

FormulaStore failed_load(const QString& error, QString* error_out) {
    if (error_out) *error_out = error;
    FormulaStore store;
    store.set_unreadable_file_pending(true);
    return store;
}

}  // namespace

FormulaStore::FormulaStore() : data_(JsonValue::of_members(nullptr, 0)) {}

FormulaStore::FormulaStore(const FormulaStore& other)
    : unreadable_file_pending_(other.unreadable_file_pending_) {
    arena_.reserve(other.arena_.used() - other.arena_.abandoned());
    JsonTextPool names(&arena_);
    data_ = json_copy(other.data_, &arena_, &names);
}

FormulaStore& FormulaStore::operator=(const FormulaStore& other) {
    if (this != &other) *this = FormulaStore(other);
    return *this;
}

FormulaStore::FormulaStore(FormulaStore&& other) noexcept
    : arena_(std::move(other.arena_)),
      data_(other.data_),
      unreadable_file_pending_(other.unreadable_file_pending_) {
    other.data_ = JsonValue::of_members(nullptr, 0);
    other.index_.clear();
}

FormulaStore& FormulaStore::operator=(FormulaStore&& other) noexcept {
    if (this != &other) {
        arena_ = std::move(other.arena_);
        data_ = other.data_;
        unreadable_file_pending_ = other.unreadable_file_pending_;
        other.data_ = JsonValue::of_members(nullptr, 0);
        index_.clear();
        other.index_.clear();
    }
    return *this;
}

FormulaStore FormulaStore::from_json(JsonDocument object) {
    FormulaStore store;
    if (object->is_object()) {
        JsonValue root;
        store.arena_ = object.take_arena(&root);
        store.data_ = root;
    }
    return store;
}

int FormulaStore::find(std::string_view key) const {
    const JsonMember* members = data_.members();
    const int n = size();
    // Small stores are searched; larger ones keep an index of the names.
    if (n <= 16) {
        for (int i = 0; i < n; ++i)
            if (members[i].key() == key) return i;
        return -1;
    }
    if (index_.empty()) {
        index_.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) index_.emplace(members[i].key(), i);
    }
    auto it = index_.find(key);
    return it == index_.end() ? -1 : it->second;
}

const JsonValue* FormulaStore::get(const QString& name) const {
    const int i = find(key_of(name));
    return i < 0 ? nullptr : &data_.members()[i].value();
}

void FormulaStore::put(const QString& name, JsonDocument record) {
    JsonValue value;
    arena_.adopt(record.take_arena(&value));
    const std::string key = key_of(name);
    const int i = find(key);
    // A stored name keeps its place; an absent one is added at the end.
    if (i >= 0) {
        JsonRef(&const_cast<JsonMember*>(data_.members())[i].value(), &arena_).place(value);
        return;
    }
    root().append_member(key).place(value);
    // The other names keep their places: a built index takes the new one.
    if (!index_.empty()) index_.emplace(data_.members()[data_.size() - 1].key(), size() - 1);
}

bool FormulaStore::remove(const QString& name) {
    names_changed();
    return root().erase(key_of(name));
}

bool FormulaStore::rename_record(const QString& old_name, const QString& new_name, const QString& user,
                                 const QString& time) {
    const int old_place = find(key_of(old_name));
    if (old_place < 0) return false;
    if (new_name != old_name && contains(new_name)) return false;
    // The record's values stay where they are in the arena; only its member
    // of the store moves.
    JsonValue& stored = const_cast<JsonMember*>(data_.members())[old_place].value();
    JsonValue record = stored;
    stored = JsonValue();
    names_changed();
    root().erase(key_of(old_name));
    if (record.is_object()) {
        JsonRef r(&record, &arena_);
        r["name"] = new_name;
        r["updated_time"] = time;
        r["updated_user"] = record_user(user);
    }
    root()[key_of(new_name)].place(record);
    return true;
}

FormulaStore::Checkpoint FormulaStore::checkpoint(const QStringList& names) const {
    Checkpoint cp;
    cp.names = names;
    const std::set<std::string> wanted = keys_of(names);
    int place = 0;
    for (auto it = data_.begin(); it != data_.end(); ++it, ++place) {
        std::string key(it.key());
        if (wanted.count(key)) cp.kept.push_back({place, {std::move(key), JsonDocument(it.value())}});
    }
    return cp;
}

void FormulaStore::restore(Checkpoint cp) {
    const std::set<std::string> touched = keys_of(cp.names);
    auto is_touched = [&](std::string_view key) { return touched.count(std::string(key)) > 0; };
    // One pass: the untouched records in their order, with each kept record
    // put in again where its place comes up.
    std::vector<JsonMember> out;
    out.reserve(data_.size() + cp.kept.size());
    size_t next = 0;
    auto put_back = [&](size_t k) {
        auto& [key, doc] = cp.kept[k].second;
        JsonValue value;
        arena_.adopt(doc.take_arena(&value));
        out.emplace_back(JsonValue::of_stored_text(arena_.copy_text(key), key.size()), value);
    };
    auto put_back_due = [&] {
        while (next < cp.kept.size() && cp.kept[next].first <= static_cast<int>(out.size())) put_back(next++);
    };
    for (const JsonMember* m = data_.members(); m != data_.members() + data_.size(); ++m) {
        if (is_touched(m->key())) {
            arena_.abandon(json_footprint(m->value()));
            continue;
        }
        put_back_due();
        out.push_back(*m);
    }
    put_back_due();
    for (; next < cp.kept.size(); ++next) put_back(next);
    arena_.abandon(data_.capacity() * sizeof(JsonMember));
    auto* members =
        out.empty() ? nullptr : static_cast<JsonMember*>(arena_.allocate(out.size() * sizeof(JsonMember)));
    if (!out.empty()) std::memcpy(static_cast<void*>(members), out.data(), out.size() * sizeof(JsonMember));
    data_ = JsonValue::of_members(members, out.size());
    names_changed();
}

bool FormulaStore::compact_if_wasteful() {
    const std::size_t abandoned = arena_.abandoned();
    const std::size_t live = arena_.used() - abandoned;
    if (abandoned <= live || abandoned <= kCompactionSlack) return false;
    JsonArena fresh;
    fresh.reserve(live + live / 8);
    JsonTextPool names(&fresh);
    const JsonValue copy = json_copy(data_, &fresh, &names);
    arena_ = std::move(fresh);
    data_ = copy;
    names_changed();
    return true;
}

QStringList FormulaStore::names() const {
    QStringList out;
    out.reserve(size());
    for (auto it = data_.begin(); it != data_.end(); ++it) out << qstring_of(it.key());
    return out;
}

void FormulaStore::for_each_record(const std::function<void(const QString&, JsonRef)>& f) {
    auto* members = const_cast<JsonMember*>(data_.members());
    for (size_t i = 0; i < data_.size(); ++i)
        f(qstring_of(members[i].key()), JsonRef(&members[i].value(), &arena_));
}

void tell_unreadable_formulas(const QString& error) {
    console_line(QStringLiteral("加载配方数据失败: ") + error);
}

FormulaStore load_formulas(const FileContents& file, QString* error_out) {
    QString error;
    FormulaStore store = read_formulas(file, &error);
    if (store.unreadable_file_pending()) {
        tell_unreadable_formulas(error);
        if (error_out) *error_out = error;
    }
    return store;
}

FormulaStore read_formulas(const FileContents& file, QString* error_out) {
    if (!file.exists) return FormulaStore();
    auto fail = [error_out](const QString& reason) { return failed_load(reason, error_out); };
    if (!file.bytes) return fail(file.error);
    const QByteArray& raw = *file.bytes;
    // The reader checks the encoding of the strings and the nesting as it
    // goes, so text that reads needs no other pass. When reading fails, one
    // scan of the whole file tells which fault to name: the encoding first,
    // then the nesting, then the reader's own finding.
    auto fault = [&](const QString& reader_error) {
        const JsonTextScan scan = json_scan(raw);
        if (!scan.utf8) return fail(invalid_utf8_reason());
        if (scan.depth > kMaxNesting) return fail(QStringLiteral("JSON 嵌套层数超过 %1").arg(kMaxNesting));
        return fail(reader_error);
    };
    const auto [begin, end] = strip_utf8(raw);
    if (begin == end) return FormulaStore();  // white space only (stripping stops at malformed bytes)
    // The JSON reader would skip a byte-order mark; the file format does not
    // allow one, and white space stripping does not remove it.
    if (end - begin >= 3 && std::memcmp(begin, "\xEF\xBB\xBF", 3) == 0) {
        if (!json_scan(raw).utf8) return fault(QString());
        return fail(
            QStringLiteral("Unexpected UTF-8 BOM (decode using utf-8-sig): line 1 column 1 (char 0)"));
    }
    JsonArena arena;
    QString error;
    std::optional<JsonValue> parsed = json_read_into(begin, end, &arena, kMaxNesting, &error);
    if (!parsed) return fault(error);
    if (!parsed->is_object()) return fail(QStringLiteral("文件的顶层不是 JSON 对象"));
    JsonDocument object;
    object.adopt(std::move(arena), *parsed);
    return FormulaStore::from_json(std::move(object));
}

QByteArray formulas_file_bytes(const FormulaStore& store) {
    return json_dump_indented(store.json());
}

std::optional<QString> save_formulas(const QString& path, FormulaStore& store, QByteArray* written) {
    QString error;
    auto fail = [](const QString& reason) {
        const QString message = QStringLiteral("保存配方数据失败: ") + reason;
        console_line(message);
        return std::optional<QString>(message);
    };
    wait_for_startup_backup();
    store.compact_if_wasteful();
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
    const QByteArray bytes = formulas_file_bytes(store);
    if (!write_file_atomic(path, bytes, &error)) return fail(error);
    if (written) *written = bytes;
    return std::nullopt;
}

}  // namespace heheng
