/*
 * Builds the JSON record of a formula and reads such records back. Both builders start with
 * record_head and end with append_user_data; they differ only in the sort members written in
 * between. On the reading side, string_member and number_member turn a value of the wrong kind
 * into an absence, and their callers choose the default, which is not the same everywhere.
 * update_stored_formulas_with_ingredient is the one function here that changes records already in
 * a store, writing through the references that the store's walk hands it.
 */
#include "library/formula_record.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <system_error>

#include "common/number_text.h"
#include "library/formula_store.h"

namespace heheng {

namespace {

const char* const kFoodName = "食物名称";
const char* const kAmount = "用量";
const char* const kRawData = "原始数据";
const char* const kResult = "计算结果";
const char* const kNutrients = "calculated_nutrients";
// record_head spells this key out as a literal, so a change here has to be made there too, or the
// readers would find no lines in newly written records.
const char* const kIngredients = "ingredients";

QString unknown_text() {
    return QStringLiteral("未知");
}

// A member of an object; nullptr when the value is not an object or lacks it.
const JsonValue* member(const JsonValue& object, const char* key) {
    return object.find(key);
}

// An empty string counts as present, so string_member_or returns it and not the fallback.
std::optional<QString> string_member(const JsonValue& object, const char* key) {
    const JsonValue* v = member(object, key);
    if (!v || !v->is_string()) return std::nullopt;
    return v->qstring();
}

QString string_member_or(const JsonValue& object, const char* key, const QString& fallback) {
    return string_member(object, key).value_or(fallback);
}

std::optional<Number> number_member(const JsonValue& object, const char* key) {
    const JsonValue* v = member(object, key);
    return v ? json_number(*v) : std::nullopt;
}

// A number member as written in the lists: its number text (an integer
// beyond 64 bits with its digits), empty when absent.
QString number_member_text(const JsonValue& object, const char* key) {
    const JsonValue* v = member(object, key);
    // This test has to come before json_number, which would round such an integer to the nearest
    // double and lose its digits.
    if (v && v->is_big_integer()) return qstring_of(v->big_integer_digits());
    std::optional<Number> n = v ? json_number(*v) : std::nullopt;
    return n ? number_text(*n) : QString();
}

const JsonValue* ingredients_array(const JsonValue& record) {
    const JsonValue* v = member(record, kIngredients);
    return v && v->is_array() ? v : nullptr;
}

Number sum_amounts(const std::vector<SavedLine>& lines) {
    Number total = Number::of_int(0);
    for (const SavedLine& line : lines) total = add_numbers(total, line.amount);
    return total;
}

// name, ingredients, total_input_weight, total_output_weight: the common head
// of every written record.
JsonDocument record_head(const RecordInput& in) {
    JsonDocument doc = JsonDocument::object();
    JsonRef record = doc.root();
    record["name"] = in.name;
    JsonRef lines = record["ingredients"];
    // Made an array before the loop, so that a formula without lines still stores an empty list.
    lines.make_array();
    for (const SavedLine& line : in.lines) {
        JsonRef entry = lines.append();
        entry[kFoodName] = line.food_name;
        set_number(entry[kAmount], line.amount);
        JsonRef nutrients = entry[kNutrients];
        if (line.nutrients->is_null())
            nutrients.make_object();
        else
            nutrients = line.nutrients.value();
    }
    // The input total is summed from the lines being written, not taken from the caller, so the
    // two agree in the record. With no lines it is the integer 0.
    set_number(record["total_input_weight"], sum_amounts(in.lines));
    set_number(record["total_output_weight"], output_weight_value(in.output_weight_text));
    return doc;
}

// created_user, created_time, updated_user, updated_time: creation data of the
// replaced record where it has them, else the current user and now.
void append_user_data(JsonRef record, const RecordInput& in) {
    const QString user = record_user(in.current_user);
    QString created_user = user;
    QString created_time = in.now;
    // The two creation members fall back separately: a replaced record that has a created_time but
    // no created_user keeps its time and gets the current user.
    if (in.replaced) {
        created_user = string_member_or(*in.replaced, "created_user", user);
        created_time = string_member_or(*in.replaced, "created_time", in.now);
    }
    record["created_user"] = created_user;
    record["created_time"] = created_time;
    record["updated_user"] = user;
    record["updated_time"] = in.now;
}

}  // namespace

// Used by append_user_data and by FormulaStore::rename_record, so an empty user name is stored the
// same way by a save and by a rename.
QString record_user(const QString& user) {
    return user.isEmpty() ? unknown_text() : user;
}

std::optional<Number> json_number(const JsonValue& value) {
    switch (value.kind()) {
        case JsonKind::Integer:
            return Number::of_int(value.integer());
        case JsonKind::UnsignedInteger: {
            const auto u = value.unsigned_integer();
            // Values up to 9223372036854775807 fit the signed integer and stay exact. From
            // 9223372036854775808 on they become doubles, which cannot tell all neighbouring
            // integers apart.
            if (u <= static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
                return Number::of_int(static_cast<long long>(u));
            return Number::of_double(static_cast<double>(u));
        }
        case JsonKind::BigInteger: {
            // Beyond 64 bits: the nearest double (infinity beyond its range).
            const std::string_view digits = value.big_integer_digits();
            // The sign is taken off here and put back at the return, so the conversion and its
            // fallback both work on the digits alone. front() needs at least one character.
            const bool negative = digits.front() == '-';
            const char* first = digits.data() + (negative ? 1 : 0);
            const char* last = digits.data() + digits.size();
            double d = 0.0;
            // On a range error from_chars leaves d untouched, so without this step a huge integer
            // would come out as 0.
            if (std::from_chars(first, last, d).ec == std::errc::result_out_of_range)
                d = out_of_range_decimal(first, last);
            return Number::of_double(negative ? -d : d);
        }
        case JsonKind::Real:
            return Number::of_double(value.real());
        default:
            return std::nullopt;
    }
}

void set_number(JsonRef target, const Number& n) {
    if (n.is_int())
        target = n.integer;
    else
        target = n.real;
}

Number output_weight_value(const QString& text) {
    // A weight that is not finite cannot be written as JSON that reads back,
    // so it counts as unreadable like any other text that is not a number.
    std::optional<double> v = read_number_plain(text);
    // The fallback is the integer 0, while any number that was read stays a double, even a whole
    // one such as 250.
    if (!v || !std::isfinite(*v)) return Number::of_int(0);
    return Number::of_double(*v);
}

JsonDocument build_saved_record(const RecordInput& in, const std::optional<QString>& sort_column,
                                bool sort_reverse) {
    JsonDocument doc = record_head(in);
    JsonRef record = doc.root();
    // Without a sort column the member is written as null, not left out; stored_sort_column reads
    // null as no sort because it is not a string.
    if (sort_column)
        record["sort_column"] = *sort_column;
    else
        record["sort_column"] = nullptr;
    record["sort_reverse"] = sort_reverse;
    append_user_data(record, in);
    return doc;
}

JsonDocument build_auto_saved_record(const RecordInput& in) {
    JsonDocument doc = record_head(in);
    append_user_data(doc.root(), in);
    return doc;
}

int stored_line_count(const JsonValue& record) {
    const JsonValue* lines = ingredients_array(record);
    return lines ? static_cast<int>(lines->size()) : 0;
}

QString conflict_time_text(const JsonValue& record) {
    // Only presence is tested: an updated_time that is an empty string is returned as it is,
    // without falling back to created_time.
    if (auto t = string_member(record, "updated_time")) return *t;
    if (auto t = string_member(record, "created_time")) return *t;
    return unknown_text();
}

QStringList formula_list_row(const QString& name, const JsonValue& record) {
    return {name,
            QString::number(stored_line_count(record)),
            number_member_text(record, "total_input_weight"),
            number_member_text(record, "total_output_weight"),
            string_member_or(record, "created_user", unknown_text()),
            string_member_or(record, "created_time", unknown_text()),
            string_member_or(record, "updated_user", unknown_text()),
            string_member_or(record, "updated_time", QString())};
}

QStringList formula_selection_row(const QString& name, const JsonValue& record) {
    return {name, QString::number(stored_line_count(record)),
            number_member_text(record, "total_input_weight"),
            string_member_or(record, "created_user", unknown_text()),
            string_member_or(record, "created_time", unknown_text())};
}

std::vector<StoredLineView> stored_lines(const JsonValue& record) {
    std::vector<StoredLineView> out;
    const JsonValue* lines = ingredients_array(record);
    if (!lines) return out;
    out.reserve(lines->size());
    // Every element gives one entry, even one that is not an object, which becomes an empty name
    // with amount 100. The result therefore has as many entries as stored_line_count reports, and
    // its indexes match those of the ingredients array.
    for (const JsonValue& line : *lines)
        out.push_back({string_member_or(line, kFoodName, QString()),
                       number_member(line, kAmount).value_or(Number::of_int(100))});
    return out;
}

void stored_line_bytes(const JsonValue& record, std::vector<StoredLineBytes>* out) {
    // Cleared before the early return, so a list reused from one record to the next never keeps
    // the earlier record's lines when this one has none.
    out->clear();
    const JsonValue* lines = ingredients_array(record);
    if (!lines) return;
    out->reserve(lines->size());
    for (const JsonValue& line : *lines) {
        const JsonValue* name = member(line, kFoodName);
        out->push_back({name ? name->text() : std::string_view(),
                        number_member(line, kAmount).value_or(Number::of_int(100))});
    }
}

Number stored_input_total(const JsonValue& record) {
    Number total = Number::of_int(0);
    if (const JsonValue* lines = ingredients_array(record))
        for (const JsonValue& line : *lines)
            total = add_numbers(total, number_member(line, kAmount).value_or(Number::of_int(0)));
    return total;
}

Number stored_output_weight(const JsonValue& record) {
    return number_member(record, "total_output_weight").value_or(Number::of_int(0));
}

std::optional<QString> stored_sort_column(const JsonValue& record) {
    std::optional<QString> column = string_member(record, "sort_column");
    if (column && column->isEmpty()) return std::nullopt;
    return column;
}

bool stored_sort_reverse(const JsonValue& record) {
    const JsonValue* v = member(record, "sort_reverse");
    // Just a JSON true counts; a number 1 or the text "true" reads as false.
    return v && v->is_boolean() && v->boolean();
}

JsonDocument field_map_json(const FieldMap& fields) {
    JsonDocument doc = JsonDocument::object();
    JsonRef out = doc.root();
    for (const auto& [name, field] : fields.entries()) out[stored_bytes(name)] = field_text(field);
    return doc;
}

QStringList update_stored_formulas_with_ingredient(
    FormulaStore& store, const QString& food_name, const JsonValue& ingredient_copy,
    const std::function<JsonDocument(const Number&)>& compute) {
    QStringList changed;
    // Converted once, so that each line's name can be compared as stored bytes without decoding
    // it. The match is exact, with no trimming or case folding.
    const std::string wanted = stored_bytes(food_name);
    store.for_each_record([&](const QString& name, JsonRef record) {
        JsonValue* found = record.find(kIngredients);
        // This return leaves only the callback: the record is skipped and the walk goes on with
        // the next one.
        if (!found || !found->is_array()) return;
        // The reference carries the record's own arena, so that members added to a line get their
        // memory from the store that holds it.
        JsonRef lines(found, record.arena());
        bool refreshed = false;
        for (std::size_t i = 0; i < lines->size(); ++i) {
            JsonRef line = lines.at(i);
            const JsonValue* line_name = member(line, kFoodName);
            if (!line_name || !line_name->is_string() || line_name->text() != wanted) continue;
            const Number amount = number_member(line, kAmount).value_or(Number::of_int(100));
            line[kRawData] = ingredient_copy;
            line[kResult] = compute(amount).value();
            refreshed = true;
        }
        // Added after the loop, so a formula that lists the food with 30 and with 70 has compute
        // called for both amounts but is named once.
        if (refreshed) changed << name;
    });
    return changed;
}

}  // namespace heheng
