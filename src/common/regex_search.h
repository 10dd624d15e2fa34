#pragma once

#include <QString>
#include <QStringView>

namespace heheng {

// A regular expression compiled once and run over many texts with one
// reused match block: the engine, options and code-unit width of
// QRegularExpression with UseUnicodePropertiesOption (PCRE2, UTF-16, UTF and
// UCP, JIT where available), so it finds exactly what
// QRegularExpression::match(...).hasMatch() finds, without a match object
// per text. A text that is not valid UTF-16 (a lone surrogate) matches
// nothing, as there.
class RegexSearch {
public:
    explicit RegexSearch(const QString& pattern);
    ~RegexSearch();
    RegexSearch(const RegexSearch&) = delete;
    RegexSearch& operator=(const RegexSearch&) = delete;

    bool is_valid() const { return code_ != nullptr; }
    // True when some part of the text matches; false for an invalid pattern.
    bool found_in(QStringView text) const;

private:
    void* code_ = nullptr;        // pcre2_code_16
    void* match_data_ = nullptr;  // pcre2_match_data_16
};

}  // namespace heheng
