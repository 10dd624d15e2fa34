/*
 * Gives the program its current time, either the system's or a value fixed by set_fixed_now, and
 * turns times into text.
 */
#include "common/clock.h"

namespace heheng {

namespace {
// A function-local static exists from its first use, so initialisation order does not matter.
std::optional<QDateTime>& fixed_clock() {
    static std::optional<QDateTime> fixed;
    return fixed;
}
}  // namespace

QDateTime now_local() {
    if (fixed_clock()) return *fixed_clock();
    return QDateTime::currentDateTime();
}

void set_fixed_now(std::optional<QDateTime> fixed) {
    fixed_clock() = std::move(fixed);
}

QString timestamp_text(const QDateTime& t) {
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString file_timestamp_text(const QDateTime& t) {
    return t.toString(QStringLiteral("yyyyMMdd_HHmmss"));
}

}  // namespace heheng
