#include "common/regex_search.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

namespace heheng {

RegexSearch::RegexSearch(const QString& pattern) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf16()), static_cast<PCRE2_SIZE>(pattern.size()),
                      PCRE2_UTF | PCRE2_UCP, &error, &offset, nullptr);
    if (!code) return;
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);  // without JIT the interpreter gives the same matches
    code_ = code;
    match_data_ = pcre2_match_data_create_from_pattern(code, nullptr);
}

RegexSearch::~RegexSearch() {
    pcre2_match_data_free(static_cast<pcre2_match_data*>(match_data_));
    pcre2_code_free(static_cast<pcre2_code*>(code_));
}

bool RegexSearch::found_in(QStringView text) const {
    if (!code_) return false;
    static const char16_t empty[1] = {0};
    const auto* subject =
        text.isEmpty() ? reinterpret_cast<PCRE2_SPTR>(empty) : reinterpret_cast<PCRE2_SPTR>(text.utf16());
    const auto* code = static_cast<const pcre2_code*>(code_);
    auto* data = static_cast<pcre2_match_data*>(match_data_);
    int rc = pcre2_match(code, subject, static_cast<PCRE2_SIZE>(text.size()), 0, 0, data, nullptr);
    // A pattern that needs more than the machine-code stack runs again in
    // the interpreter, which keeps its state on the heap.
    if (rc == PCRE2_ERROR_JIT_STACKLIMIT)
        rc = pcre2_match(code, subject, static_cast<PCRE2_SIZE>(text.size()), 0, PCRE2_NO_JIT, data, nullptr);
    return rc >= 0;
}

}  // namespace heheng
