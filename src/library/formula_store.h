#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/json_document.h"
#include "common/text_file.h"

namespace heheng {

// The formula store: formula name -> FormulaRecord, in the order in which the
// names were first inserted. Records are kept as JSON values exactly as they
// were built or read, so members this program does not know and the key order
// of each writer survive a load and a write. A record read from the file may
// be of any JSON kind; every reader treats what it cannot use as absent.
//
// All values live in one arena of the store, so a store is freed in one go
// (a few large blocks, not one heap block per value). Records that are
// replaced or removed stay in the arena until the store is compacted: the
// write of formulas.txt copies the live records into a new arena once the
// abandoned bytes exceed both the live ones and 1 MiB, so the arena stays
// within about twice what the records need however long a session runs.
class FormulaStore {
public:
    FormulaStore();
    FormulaStore(const FormulaStore& other);
    FormulaStore& operator=(const FormulaStore& other);
    FormulaStore(FormulaStore&& other) noexcept;
    FormulaStore& operator=(FormulaStore&& other) noexcept;
    ~FormulaStore() = default;

    // A store over a JSON object (member names are the formula names); any
    // other kind gives an empty store.
    static FormulaStore from_json(JsonDocument object);

    bool contains(const QString& name) const { return get(name) != nullptr; }
    // The record of a name, or nullptr when the name is not stored. Valid
    // until the store is next changed.
    const JsonValue* get(const QString& name) const;
    // Replaces the record of a stored name in its place, or appends a new name.
    void put(const QString& name, JsonDocument record);
    // Removes a name; false when it was not stored.
    bool remove(const QString& name);
    // Moves a record to a new name at the end of the store and sets its name,
    // updated_user ("未知" for an empty user) and updated_time; creation data,
    // lines and totals stay. A record that is not an object is moved as it is.
    // False when old_name is not stored or new_name is another stored name.
    bool rename_record(const QString& old_name, const QString& new_name, const QString& user,
                       const QString& time);

    QStringList names() const;
    int size() const { return static_cast<int>(data_.size()); }
    bool empty() const { return data_.empty(); }

    // Calls f for every record in store order; f may change the record.
    void for_each_record(const std::function<void(const QString& name, JsonRef record)>& f);

    // The whole store as one JSON object, in store order.
    const JsonValue& json() const { return data_; }

    // True when this store came from a load that could not read formulas.txt:
    // the file still holds content the program could not read, and it is set
    // aside before it is first overwritten.
    bool unreadable_file_pending() const { return unreadable_file_pending_; }
    void set_unreadable_file_pending(bool pending) { unreadable_file_pending_ = pending; }

    // The records stored under some names now, with their places. Taken
    // before a change of those names, restore() puts them back when the
    // change could not be written, so the store stays what the file holds.
    struct Checkpoint {
        QStringList names;
        std::vector<std::pair<int, std::pair<std::string, JsonDocument>>> kept;  // place, name, record
    };
    // Copies only the records under `names` (names not stored are noted).
    Checkpoint checkpoint(const QStringList& names) const;
    // Removes whatever is stored under the checkpoint's names now and puts
    // their records back at their places; the other records keep theirs.
    void restore(Checkpoint checkpoint);

    // Copies the live records into a new arena when the abandoned bytes
    // exceed both the live ones and 1 MiB (see above); true when it did.
    bool compact_if_wasteful();

    // Equal records under equal names in equal order.
    friend bool operator==(const FormulaStore& a, const FormulaStore& b) { return a.data_ == b.data_; }
    friend bool operator!=(const FormulaStore& a, const FormulaStore& b) { return !(a == b); }

private:
    // The place of a name, -1 when it is not stored.
    int find(std::string_view key) const;
    JsonRef root() { return JsonRef(&data_, &arena_); }
    void names_changed() { index_.clear(); }

    JsonArena arena_;
    JsonValue data_;  // an object whose arrays and strings are in arena_
    bool unreadable_file_pending_ = false;
    // Place of each name, built on the first look-up after names were
    // removed or moved (a name added at the end is added to it); the names'
    // bytes stay in place until then.
    mutable std::unordered_map<std::string_view, int> index_;
};

// Reads formulas.txt as read from disk. A missing file, or one holding only
// white space, gives an empty store. A file that cannot be read, is not
// UTF-8, begins with a byte-order mark, is not JSON, nests deeper than 500
// levels or whose top level is not a JSON object gives an empty store marked
// unreadable_file_pending, and the console line "加载配方数据失败: {error}";
// *error gets the reason.
FormulaStore load_formulas(const FileContents& file, QString* error = nullptr);
// The same without the console line, which tell_unreadable_formulas then
// writes: a read on another thread leaves the console to the main thread.
FormulaStore read_formulas(const FileContents& file, QString* error);
void tell_unreadable_formulas(const QString& error);

// Writes the whole store to formulas.txt in one step. When the store came from
// a failed load, the unreadable file is first copied aside (console line naming
// the copy); if that copy cannot be made, nothing is written. On failure the
// console line "保存配方数据失败: {error}" is written and the same text is
// returned for the error box; nullopt on success. *written: the bytes
// that the file now holds.
std::optional<QString> save_formulas(const QString& path, FormulaStore& store, QByteArray* written = nullptr);

// The file text of a store: the indented JSON layout, no final line break.
QByteArray formulas_file_bytes(const FormulaStore& store);

}  // namespace heheng
