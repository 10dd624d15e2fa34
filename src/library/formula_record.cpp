#include "library/formula_record.h"

#include <cmath>
#include <limits>

#include "common/number_text.h"
#include "library/formula_store.h"

namespace {

const char* const kFoodName = "食物名称";
const char* const kAmount = "用量";
const char* const kRawData = "原始数据";
const char* const kResult = "计算结果";
const char* const kNutrients = "calculated_nutrients";
const char* const kIngredients = "ingredients";

QString unknown_text() {
    return QStringLiteral("未知");
}

// A member of an object; nullptr when the value is not an object or lacks it.
const ordered_json* member(const ordered_json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<QString> string_member(const ordered_json& object, const char* key) {
    const ordered_json* v = member(object, key);
    if (!v || !v->is_string()) return std::nullopt;
    return json_qstring(*v);
}

QString string_member_or(const ordered_json& object, const char* key, const QString& fallback) {
    return string_member(object, key).value_or(fallback);
}

std::optional<Number> number_member(const ordered_json& object, const char* key) {
    const ordered_json* v = member(object, key);
    return v ? json_number(*v) : std::nullopt;
}

// A number member as written in the lists: its number text, empty when absent.
QString number_member_text(const ordered_json& object, const char* key) {
    std::optional<Number> n = number_member(object, key);
    return n ? number_text(*n) : QString();
}

const ordered_json* ingredients_array(const ordered_json& record) {
    const ordered_json* v = member(record, kIngredients);
    return v && v->is_array() ? v : nullptr;
}

Number sum_amounts(const std::vector<SavedLine>& lines) {
    Number total = Number::of_int(0);
    for (const SavedLine& line : lines) total = add_numbers(total, line.amount);
    return total;
}

// name, ingredients, total_input_weight, total_output_weight: the common head
// of every written record.
ordered_json record_head(const RecordInput& in) {
    ordered_json lines = ordered_json::array();
    for (const SavedLine& line : in.lines) {
        ordered_json entry = ordered_json::object();
        entry[kFoodName] = json_string(line.food_name);
        entry[kAmount] = number_json(line.amount);
        entry[kNutrients] = line.nutrients.is_null() ? ordered_json::object() : line.nutrients;
        lines.push_back(std::move(entry));
    }
    ordered_json record = ordered_json::object();
    record["name"] = json_string(in.name);
    record["ingredients"] = std::move(lines);
    record["total_input_weight"] = number_json(sum_amounts(in.lines));
    record["total_output_weight"] = number_json(output_weight_value(in.output_weight_text));
    return record;
}

// created_user, created_time, updated_user, updated_time: creation data of the
// replaced record where it has them, else the current user and now.
void append_user_data(ordered_json* record, const RecordInput& in) {
    const QString user = record_user(in.current_user);
    QString created_user = user;
    QString created_time = in.now;
    if (in.replaced) {
        created_user = string_member_or(*in.replaced, "created_user", user);
        created_time = string_member_or(*in.replaced, "created_time", in.now);
    }
    (*record)["created_user"] = json_string(created_user);
    (*record)["created_time"] = json_string(created_time);
    (*record)["updated_user"] = json_string(user);
    (*record)["updated_time"] = json_string(in.now);
}

}  // namespace

QString record_user(const QString& user) {
    return user.isEmpty() ? unknown_text() : user;
}

std::optional<Number> json_number(const ordered_json& value) {
    switch (value.type()) {
        case ordered_json::value_t::number_integer:
            return Number::of_int(value.get<long long>());
        case ordered_json::value_t::number_unsigned: {
            const auto u = value.get<unsigned long long>();
            if (u <= static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
                return Number::of_int(static_cast<long long>(u));
            return Number::of_double(static_cast<double>(u));
        }
        case ordered_json::value_t::number_float:
            return Number::of_double(value.get<double>());
        default:
            return std::nullopt;
    }
}

ordered_json number_json(const Number& n) {
    return n.is_int() ? ordered_json(n.integer) : ordered_json(n.real);
}

Number output_weight_value(const QString& text) {
    // A weight that is not finite cannot be written as JSON that reads back,
    // so it counts as unreadable like any other text that is not a number.
    std::optional<double> v = read_number_plain(text);
    if (!v || !std::isfinite(*v)) return Number::of_int(0);
    return Number::of_double(*v);
}

ordered_json build_saved_record(const RecordInput& in, const std::optional<QString>& sort_column,
                                bool sort_reverse) {
    ordered_json record = record_head(in);
    record["sort_column"] = sort_column ? json_string(*sort_column) : ordered_json(nullptr);
    record["sort_reverse"] = sort_reverse;
    append_user_data(&record, in);
    return record;
}

ordered_json build_auto_saved_record(const RecordInput& in) {
    ordered_json record = record_head(in);
    append_user_data(&record, in);
    return record;
}

int stored_line_count(const ordered_json& record) {
    const ordered_json* lines = ingredients_array(record);
    return lines ? static_cast<int>(lines->size()) : 0;
}

QString conflict_time_text(const ordered_json& record) {
    if (auto t = string_member(record, "updated_time")) return *t;
    if (auto t = string_member(record, "created_time")) return *t;
    return unknown_text();
}

QStringList formula_list_row(const QString& name, const ordered_json& record) {
    return {name,
            QString::number(stored_line_count(record)),
            number_member_text(record, "total_input_weight"),
            number_member_text(record, "total_output_weight"),
            string_member_or(record, "created_user", unknown_text()),
            string_member_or(record, "created_time", unknown_text()),
            string_member_or(record, "updated_user", unknown_text()),
            string_member_or(record, "updated_time", QString())};
}

QStringList formula_selection_row(const QString& name, const ordered_json& record) {
    return {name, QString::number(stored_line_count(record)),
            number_member_text(record, "total_input_weight"),
            string_member_or(record, "created_user", unknown_text()),
            string_member_or(record, "created_time", unknown_text())};
}

std::vector<StoredLineView> stored_lines(const ordered_json& record) {
    std::vector<StoredLineView> out;
    const ordered_json* lines = ingredients_array(record);
    if (!lines) return out;
    out.reserve(lines->size());
    for (const ordered_json& line : *lines)
        out.push_back({string_member_or(line, kFoodName, QString()),
                       number_member(line, kAmount).value_or(Number::of_int(100))});
    return out;
}

void stored_line_bytes(const ordered_json& record, std::vector<StoredLineBytes>* out) {
    out->clear();
    const ordered_json* lines = ingredients_array(record);
    if (!lines) return;
    out->reserve(lines->size());
    for (const ordered_json& line : *lines) {
        const ordered_json* name = member(line, kFoodName);
        out->push_back({name && name->is_string() ? std::string_view(name->get_ref<const std::string&>())
                                                  : std::string_view(),
                        number_member(line, kAmount).value_or(Number::of_int(100))});
    }
}

Number stored_input_total(const ordered_json& record) {
    Number total = Number::of_int(0);
    if (const ordered_json* lines = ingredients_array(record))
        for (const ordered_json& line : *lines)
            total = add_numbers(total, number_member(line, kAmount).value_or(Number::of_int(0)));
    return total;
}

Number stored_output_weight(const ordered_json& record) {
    return number_member(record, "total_output_weight").value_or(Number::of_int(0));
}

std::optional<QString> stored_sort_column(const ordered_json& record) {
    std::optional<QString> column = string_member(record, "sort_column");
    if (column && column->isEmpty()) return std::nullopt;
    return column;
}

bool stored_sort_reverse(const ordered_json& record) {
    const ordered_json* v = member(record, "sort_reverse");
    return v && v->is_boolean() && v->get<bool>();
}

ordered_json field_map_json(const FieldMap& fields) {
    ordered_json out = ordered_json::object();
    for (const auto& [name, field] : fields.entries())
        out[name.toStdString()] = json_string(field_text(field));
    return out;
}

QStringList update_stored_formulas_with_ingredient(
    FormulaStore& store, const QString& food_name, const ordered_json& ingredient_copy,
    const std::function<ordered_json(const Number&)>& compute) {
    QStringList changed;
    const std::string wanted = food_name.toStdString();
    store.for_each_record([&](const QString& name, ordered_json& record) {
        if (!record.is_object()) return;
        auto lines = record.find(kIngredients);
        if (lines == record.end() || !lines->is_array()) return;
        bool refreshed = false;
        for (ordered_json& line : *lines) {
            const ordered_json* line_name = member(line, kFoodName);
            if (!line_name || !line_name->is_string() || line_name->get_ref<const std::string&>() != wanted)
                continue;
            const Number amount = number_member(line, kAmount).value_or(Number::of_int(100));
            line[kRawData] = ingredient_copy;
            line[kResult] = compute(amount);
            refreshed = true;
        }
        if (refreshed) changed << name;
    });
    return changed;
}
