#include "common/json_text.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "common/number_text.h"

namespace {

void write_string(std::string* out, const std::string& s) {
    out->push_back('"');
    for (unsigned char c : s) {
        switch (c) {
            case '"': *out += "\\\""; break;
            case '\\': *out += "\\\\"; break;
            case '\n': *out += "\\n"; break;
            case '\r': *out += "\\r"; break;
            case '\t': *out += "\\t"; break;
            case '\b': *out += "\\b"; break;
            case '\f': *out += "\\f"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    *out += buf;
                } else {
                    out->push_back(static_cast<char>(c));
                }
        }
    }
    out->push_back('"');
}

void write_scalar(std::string* out, const ordered_json& v) {
    switch (v.type()) {
        case ordered_json::value_t::null: *out += "null"; break;
        case ordered_json::value_t::boolean: *out += v.get<bool>() ? "true" : "false"; break;
        case ordered_json::value_t::number_integer: *out += std::to_string(v.get<long long>()); break;
        case ordered_json::value_t::number_unsigned: *out += std::to_string(v.get<unsigned long long>()); break;
        case ordered_json::value_t::number_float: {
            const double d = v.get<double>();
            if (std::isnan(d)) *out += "NaN";
            else if (std::isinf(d)) *out += d < 0 ? "-Infinity" : "Infinity";
            else append_double_text(out, d);
            break;
        }
        case ordered_json::value_t::string: write_string(out, v.get_ref<const std::string&>()); break;
        default: *out += "null"; break;
    }
}

void write_indented(std::string* out, const ordered_json& v, int depth) {
    const size_t pad = static_cast<size_t>(depth + 1) * 2;
    const size_t close_pad = static_cast<size_t>(depth) * 2;
    if (v.is_object()) {
        if (v.empty()) {
            *out += "{}";
            return;
        }
        *out += "{\n";
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!first) *out += ",\n";
            first = false;
            out->append(pad, ' ');
            write_string(out, it.key());
            *out += ": ";
            write_indented(out, it.value(), depth + 1);
        }
        out->push_back('\n');
        out->append(close_pad, ' ');
        out->push_back('}');
    } else if (v.is_array()) {
        if (v.empty()) {
            *out += "[]";
            return;
        }
        *out += "[\n";
        bool first = true;
        for (const auto& e : v) {
            if (!first) *out += ",\n";
            first = false;
            out->append(pad, ' ');
            write_indented(out, e, depth + 1);
        }
        out->push_back('\n');
        out->append(close_pad, ' ');
        out->push_back(']');
    } else {
        write_scalar(out, v);
    }
}

void write_compact(std::string* out, const ordered_json& v) {
    if (v.is_object()) {
        *out += "{";
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!first) *out += ", ";
            first = false;
            write_string(out, it.key());
            *out += ": ";
            write_compact(out, it.value());
        }
        *out += "}";
    } else if (v.is_array()) {
        *out += "[";
        bool first = true;
        for (const auto& e : v) {
            if (!first) *out += ", ";
            first = false;
            write_compact(out, e);
        }
        *out += "]";
    } else {
        write_scalar(out, v);
    }
}

}  // namespace

QByteArray json_dump_indented(const ordered_json& value) {
    std::string out;
    write_indented(&out, value, 0);
    return QByteArray::fromStdString(out);
}

QByteArray json_dump_compact(const ordered_json& value) {
    std::string out;
    write_compact(&out, value);
    return QByteArray::fromStdString(out);
}

std::optional<ordered_json> json_parse(const QByteArray& bytes, QString* error) {
    try {
        return ordered_json::parse(bytes.constData(), bytes.constData() + bytes.size());
    } catch (const std::exception& e) {
        if (error) *error = QString::fromUtf8(e.what());
        return std::nullopt;
    }
}
