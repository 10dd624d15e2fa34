/*
 * Keeps the label settings of formulas as one JSON object, keyed by formula name, in a file that
 * several running copies may change. load() fills doc_ and notes in state_ which file content it
 * came from. put(), rename() and remove() each hand an edit to change(), which rereads the file
 * under a lock and applies the edit to doc_ or, if the file has moved on, to the newer content.
 * Edits that clash go to resolver_, and write() replaces the file. doc_ and state_ move forward
 * together, so that state_ names the content the next edit is based on.
 */
#include "library/label_settings_store.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <utility>

#include "common/backups.h"
#include "common/code_points.h"
#include "common/console.h"
#include "common/text_file.h"

namespace heheng {

namespace {

const char* format_text(LabelFormat format) {
    switch (format) {
        case LabelFormat::Horizontal:
            return "horizontal";
        case LabelFormat::Text:
            return "text";
        case LabelFormat::Vertical:
            break;
    }
    return "vertical";
}

// Per100 also comes out as "serving" here; the writer discards the text in that case and erases
// the member, so an absent "columns" stands for Per100.
const char* columns_text(LabelColumns columns) {
    return columns == LabelColumns::Both ? "both" : "serving";
}

QString text_member(const ordered_json& entry, const char* key) {
    const auto it = entry.find(key);
    return it != entry.end() && it->is_string() ? json_qstring(*it) : QString();
}

// Zero, negative, non-finite and non-numeric values all count as not given, so callers get a
// usable size or nullopt. An integer such as 80 is accepted and read as 80.0.
std::optional<double> positive_number(const ordered_json& entry, const char* key) {
    const auto it = entry.find(key);
    if (it == entry.end() || !it->is_number()) return std::nullopt;
    const double v = it->get<double>();
    if (!std::isfinite(v) || v <= 0.0) return std::nullopt;
    return v;
}

// Entries that are not strings are skipped one by one, so ["a", 5, "b"] gives a and b instead of
// losing the whole list.
QStringList text_list(const ordered_json& entry, const char* key) {
    QStringList out;
    const auto it = entry.find(key);
    if (it == entry.end() || !it->is_array()) return out;
    for (const ordered_json& v : *it)
        if (v.is_string()) out << json_qstring(v);
    return out;
}

ordered_json text_array(const QStringList& texts) {
    ordered_json array = ordered_json::array();
    for (const QString& t : texts) array.push_back(json_string(t));
    return array;
}

// The object of a formula in a document, or nullptr.
const ordered_json* entry_of(const ordered_json& doc, const QString& name) {
    if (!doc.is_object()) return nullptr;
    const auto it = doc.find(stored_bytes(name));
    return it == doc.end() ? nullptr : &*it;
}

// Two missing entries are equal and a missing one differs from a present one: when either pointer
// is null, the pointers themselves are compared, which is true only if both are null.
bool same_entry(const ordered_json* a, const ordered_json* b) {
    return a && b ? *a == *b : a == b;
}

// nullopt is kept apart from default settings because the conflict text reads a missing "theirs"
// as a deletion.
std::optional<LabelSettings> settings_of(const ordered_json* entry) {
    if (!entry) return std::nullopt;
    return label_settings_from_json(*entry);
}

// The document of a file's bytes: an object, or nullopt with *error.
std::optional<ordered_json> parse_document(const QByteArray& bytes, QString* error) {
    // A blank file counts as an empty document, not as an error, so it is not set aside before the
    // next write.
    if (bytes.trimmed().isEmpty()) return ordered_json::object();
    std::optional<ordered_json> doc = json_parse(bytes, error);
    if (!doc) return std::nullopt;
    if (!doc->is_object()) {
        *error = QStringLiteral("文件的顶层不是 JSON 对象");
        return std::nullopt;
    }
    return doc;
}

QString write_failure(const QString& reason) {
    const QString message = QStringLiteral("保存标签设置失败: ") + reason;
    console_line(message);
    return message;
}

}  // namespace

// Reads each member on its own: one that is missing or of the wrong kind falls back to its default
// without affecting the others. An entry that is not an object gives the defaults throughout.
LabelSettings label_settings_from_json(const ordered_json& entry) {
    LabelSettings s;
    if (!entry.is_object()) return s;
    // Only the two other layouts are matched; "vertical" and unknown texts leave the format that
    // LabelSettings starts with.
    for (const LabelFormat f : {LabelFormat::Horizontal, LabelFormat::Text})
        if (text_member(entry, "format") == QString::fromLatin1(format_text(f))) s.format = f;
    s.width_mm = positive_number(entry, "width_mm");
    s.surface_cm2 = positive_number(entry, "surface_cm2");
    s.volatile_foods = text_list(entry, "volatile_foods");
    s.bracket_omitted_foods = text_list(entry, "bracket_omitted_foods");
    const auto bold = entry.find("bold_allergen_foods");
    s.bold_allergen_foods = bold != entry.end() && bold->is_boolean() && bold->get<bool>();
    const auto statement = entry.find("statement");
    if (statement != entry.end() && statement->is_object()) {
        const auto text = statement->find("text");
        const auto generated = statement->find("generated");
        // An edited statement needs both texts; with only one of them the entry is read as having
        // no edited statement.
        if (text != statement->end() && text->is_string() && generated != statement->end() &&
            generated->is_string())
            s.edited_statement = EditedStatement{json_qstring(*text), json_qstring(*generated)};
    }
    s.edition = edition_from_id(text_member(entry, "edition")).value_or(Edition::Gb2025);
    const auto liquid = entry.find("liquid");
    s.liquid = liquid != entry.end() && liquid->is_boolean() && liquid->get<bool>();
    s.density = positive_number(entry, "density_g_per_ml").value_or(1.0);
    s.serving_size = positive_number(entry, "serving_size");
    s.serving_ml = text_member(entry, "serving_unit") == QStringLiteral("mL");
    for (const LabelColumns c : {LabelColumns::Both, LabelColumns::Serving})
        if (text_member(entry, "columns") == QString::fromLatin1(columns_text(c))) s.columns = c;
    s.ticked_claims = text_list(entry, "ticked_claims");
    s.reference_formula = text_member(entry, "reference_formula");
    return s;
}

// Updates the entry in place and touches only the members it knows, so members written by
// something else survive. A null entry, as operator[] creates for a new name, first becomes an
// object.
void write_label_settings_json(const LabelSettings& settings, ordered_json* entry) {
    if (!entry->is_object()) *entry = ordered_json::object();
    ordered_json& e = *entry;
    // Erasing matters as much as setting: a value the user cleared would otherwise stay in the
    // entry and come back on the next load.
    auto set_or_erase = [&](const char* key, std::optional<ordered_json> value) {
        if (value)
            e[key] = std::move(*value);
        else
            e.erase(key);
    };
    e["format"] = format_text(settings.format);
    set_or_erase("width_mm",
                 settings.width_mm ? std::optional<ordered_json>(*settings.width_mm) : std::nullopt);
    set_or_erase("surface_cm2",
                 settings.surface_cm2 ? std::optional<ordered_json>(*settings.surface_cm2) : std::nullopt);
    set_or_erase("volatile_foods", settings.volatile_foods.isEmpty()
                                       ? std::nullopt
                                       : std::optional<ordered_json>(text_array(settings.volatile_foods)));
    set_or_erase("bracket_omitted_foods",
                 settings.bracket_omitted_foods.isEmpty()
                     ? std::nullopt
                     : std::optional<ordered_json>(text_array(settings.bracket_omitted_foods)));
    e["bold_allergen_foods"] = settings.bold_allergen_foods;
    if (!settings.edited_statement) {
        e.erase("statement");
    } else {
        // An existing statement object is reused, so its other members stay; a new or non-object
        // one is replaced first, since string keys cannot be set on other kinds.
        ordered_json& statement = e["statement"];
        if (!statement.is_object()) statement = ordered_json::object();
        statement["text"] = json_string(settings.edited_statement->text);
        statement["generated"] = json_string(settings.edited_statement->generated);
    }
    // The nutrition members are written only where they differ from the
    // defaults, so that a label that never used them keeps its object.
    auto when = [](bool given, auto value) {
        return given ? std::optional<ordered_json>(value) : std::nullopt;
    };
    set_or_erase("edition",
                 when(settings.edition != Edition::Gb2025, json_string(edition_id(settings.edition))));
    set_or_erase("liquid", when(settings.liquid, true));
    // The omitted value must match the fallback in label_settings_from_json: density 1.0 is erased
    // here and read back as 1.0. The same pairing holds for Gb2025 as the edition.
    set_or_erase("density_g_per_ml", when(settings.density != 1.0, settings.density));
    // The argument is evaluated even when no size is given, hence value_or; the 0.0 is then
    // discarded and never written.
    set_or_erase("serving_size",
                 when(settings.serving_size.has_value(), settings.serving_size.value_or(0.0)));
    set_or_erase("serving_unit", when(settings.serving_ml, "mL"));
    set_or_erase("columns", when(settings.columns != LabelColumns::Per100, columns_text(settings.columns)));
    set_or_erase("ticked_claims",
                 when(!settings.ticked_claims.isEmpty(), text_array(settings.ticked_claims)));
    set_or_erase("reference_formula",
                 when(!settings.reference_formula.isEmpty(), json_string(settings.reference_formula)));
}

QString label_settings_conflict_text(const std::vector<LabelSettingsConflict>& conflicts) {
    QStringList lines;
    for (const LabelSettingsConflict& conflict : conflicts) {
        // A missing "theirs" means the other copy deleted the entry. Otherwise had_before decides:
        // known to this copy earlier means modified, unknown means added.
        const QString what = !conflict.theirs      ? QStringLiteral("删除")
                             : conflict.had_before ? QStringLiteral("修改")
                                                   : QStringLiteral("添加");
        lines << QStringLiteral("配方 '") + conflict.name + QStringLiteral("' 的标签设置已被其他用户") + what;
    }
    lines << QStringLiteral("未写入您的修改。");
    return lines.join(QLatin1Char('\n'));
}

LabelSettingsStore::LabelSettingsStore(QString file) : file_(std::move(file)) {}

QString LabelSettingsStore::file_beside(const QString& formula_file) {
    return QFileInfo(formula_file).dir().filePath(QStringLiteral("label_settings.json"));
}

// Returns an empty string on success and for a missing file, else the reason. After a failure doc_
// is empty and unreadable_ is set, which makes write() copy the old file aside before replacing
// it.
QString LabelSettingsStore::load(const FileContents& contents) {
    state_ = FileState::of_read(file_, contents);
    doc_ = ordered_json::object();
    unreadable_ = false;
    if (!contents.exists) return QString();
    QString error = contents.error;
    std::optional<ordered_json> doc = contents.bytes ? parse_document(*contents.bytes, &error) : std::nullopt;
    if (doc) {
        doc_ = std::move(*doc);
        return QString();
    }
    unreadable_ = true;
    console_line(QStringLiteral("加载标签设置失败: ") + error);
    return error;
}

bool LabelSettingsStore::contains(const QString& name) const {
    return entry_of(doc_, name) != nullptr;
}

LabelSettings LabelSettingsStore::settings(const QString& name) const {
    const ordered_json* entry = entry_of(doc_, name);
    return entry ? label_settings_from_json(*entry) : LabelSettings();
}

// The edit starts from the entry already in the document, creating it if needed, so unknown
// members are kept. This is the one change that can raise a conflict.
std::optional<QString> LabelSettingsStore::put(const QString& name, const LabelSettings& settings) {
    return change({name}, true,
                  [&](ordered_json& doc) { write_label_settings_json(settings, &doc[stored_bytes(name)]); });
}

// Whatever new_name held is dropped even when old_name has no settings, so the renamed formula
// does not pick up those of another.
std::optional<QString> LabelSettingsStore::rename(const QString& old_name, const QString& new_name) {
    return change({old_name, new_name}, false, [&](ordered_json& doc) {
        const std::string from = stored_bytes(old_name);
        const auto it = doc.find(from);
        std::optional<ordered_json> moved;
        // Copied before the erase, which invalidates the iterator.
        if (it != doc.end()) moved = *it;
        doc.erase(from);
        doc.erase(stored_bytes(new_name));
        if (moved) doc[stored_bytes(new_name)] = std::move(*moved);
    });
}

std::optional<QString> LabelSettingsStore::remove(const QStringList& names) {
    return change(names, false, [&](ordered_json& doc) {
        for (const QString& name : names) doc.erase(stored_bytes(name));
    });
}

// Replaces the file but leaves doc_ to the caller, which sets it only after success. If an
// unreadable file cannot be copied aside, nothing is written.
std::optional<QString> LabelSettingsStore::write(const ordered_json& doc) {
    wait_for_startup_backup();
    QString error;
    if (unreadable_ && QFileInfo::exists(file_)) {
        const QString copy = set_aside_unreadable_file(file_, &error);
        if (copy.isEmpty())
            return write_failure(
                QStringLiteral("无法读取的原标签设置文件未能另存（%1），为免数据丢失未覆盖该文件")
                    .arg(error));
        console_line(QStringLiteral("标签设置文件无法读取，原文件已另存为: ") + copy);
    }
    const QByteArray bytes = json_dump_indented(doc);
    if (!write_file_atomic(file_, bytes, &error)) return write_failure(error);
    unreadable_ = false;
    // Noting the written content lets the next change() recognise the file as this copy's own and
    // skip the merge.
    state_ = FileState::of_written(file_, bytes);
    return std::nullopt;
}

// Runs the edit on copies, possibly several times and on different base documents, so it must give
// the same result each time and must not move from what it captures. Returns nullopt on success,
// else the text for the user; a failed write leaves doc_ as it was.
std::optional<QString> LabelSettingsStore::change(const QStringList& names, bool may_conflict,
                                                  const std::function<void(ordered_json&)>& edit) {
    SharedFileLock lock(file_);
    // The answer to a conflict holds for the file as it was shown; a file
    // that changed again while the question was open is looked at anew.
    std::optional<ConflictAnswer> answer;
    FileState answered;
    for (;;) {
        QString lock_error;
        if (!lock.acquire(&lock_error)) return write_failure(lock_error);
        const FileContents current = read_file_contents(file_);
        const FileState state = FileState::of_read(file_, current);
        std::optional<ordered_json> theirs;
        // theirs is filled only when the file differs from the content doc_ came from and can be
        // parsed. An unchanged, vanished or unreadable file takes the plain path below, which
        // writes from doc_.
        if (state != state_ && current.exists) {
            QString error;
            if (current.bytes) theirs = parse_document(*current.bytes, &error);
            // A file whose bytes turned unreadable is set aside before it is
            // replaced.
            if (!theirs) unreadable_ = true;
        }
        if (!theirs) {
            ordered_json next = doc_;
            edit(next);
            if (next == doc_) return std::nullopt;
            if (std::optional<QString> error = write(next)) return error;
            doc_ = std::move(next);
            return std::nullopt;
        }
        // This copy's change made on its own settings of those names.
        ordered_json mine = doc_;
        edit(mine);
        // If the other copy already brought these names to the same result, there is nothing to
        // ask.
        const bool settled = std::all_of(names.begin(), names.end(), [&](const QString& name) {
            return same_entry(entry_of(mine, name), entry_of(*theirs, name));
        });
        std::vector<LabelSettingsConflict> conflicts;
        for (const QString& name : names) {
            const ordered_json* now = entry_of(*theirs, name);
            // A name conflicts only if its entry in the file differs from this copy's base. With
            // width 60 in doc_, 80 set here and 70 in the file it conflicts; with 60 still in the
            // file it does not, and the other copy's changes to other formulas are kept.
            if (!may_conflict || settled || same_entry(entry_of(doc_, name), now)) continue;
            conflicts.push_back({name, settings_of(entry_of(mine, name)), settings_of(now), contains(name)});
        }
        // The answer counts only while the file is still in the state it was given for; after
        // another change the conflicts are worked out and asked again.
        const bool keep_mine = answer && answered == state && *answer == ConflictAnswer::KeepMine;
        if (conflicts.empty() || keep_mine) {
            ordered_json result = *theirs;
            // Kept versions: the conflicting formulas' settings as this copy
            // last had them, so that the change makes of them what it made here.
            for (const LabelSettingsConflict& conflict : conflicts) {
                const std::string key = stored_bytes(conflict.name);
                if (const ordered_json* base = entry_of(doc_, conflict.name))
                    result[key] = *base;
                else
                    result.erase(key);
            }
            // In the example above, keeping this copy's version first puts 60 back in place of 70,
            // and the edit then makes it 80.
            edit(result);
            // When the file already holds the result, it is not rewritten; only its state is
            // noted.
            if (result != *theirs) {
                if (std::optional<QString> error = write(result)) return error;
            } else {
                state_ = state;
            }
            doc_ = std::move(result);
            return std::nullopt;
        }
        if (answer && answered == state) {
            // The other copy's version stands: its settings are taken over.
            doc_ = std::move(*theirs);
            state_ = state;
            return label_settings_conflict_text(conflicts);
        }
        // No lock is held while the question is open.
        lock.release();
        // Without a resolver a conflict counts as cancelled, so the other copy's settings are not
        // overwritten unasked.
        answer = resolver_ ? resolver_(conflicts) : ConflictAnswer::Cancel;
        answered = state;
        // Cancelling leaves doc_ and state_ untouched, so the next change is compared with the
        // file afresh.
        if (*answer == ConflictAnswer::Cancel) return label_settings_conflict_text(conflicts);
    }
}

}  // namespace heheng
