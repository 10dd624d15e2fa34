/*
 * Reads single members of the installation's JSON settings file, opening and parsing it afresh on
 * each call, so an edit takes effect at the next call. Both readers check that the file exists
 * before they parse it, which keeps an absent file apart from a broken one. Only the password
 * reader creates the file.
 */
#include "common/installation_settings.h"

#include <QFileInfo>

#include "common/app_directory.h"
#include "common/console.h"
#include "common/json_text.h"
#include "common/text_file.h"

namespace heheng {

namespace {

// The settings object of an existing file, or nullopt (with the console
// line) when it cannot be read or is not an object. Parse errors are not
// printed: their text may quote part of the password.
std::optional<ordered_json> read_settings(const QString& path) {
    QString error;
    const auto bytes = read_file_bytes(path, &error);
    auto doc = bytes ? json_parse(*bytes, nullptr) : std::nullopt;
    // An unreadable file, a parse error and a root that is not an object share this one message.
    if (!doc || !doc->is_object()) {
        console_line(QStringLiteral("读取安装设置失败，使用默认设置: ") + path);
        return std::nullopt;
    }
    return doc;
}

}  // namespace

QString get_installation_settings_path() {
    return app_file_path(kInstallationSettingsFile);
}

QString initial_admin_password() {
    const QString path = get_installation_settings_path();
    // Only an absent file is written; one that exists but cannot be parsed is left for its editor
    // to repair. A failed write is reported, and the default is still returned.
    if (!QFileInfo::exists(path)) {
        ordered_json doc = ordered_json::object();
        doc["initial_admin_password"] = json_string(kDefaultInitialAdminPassword);
        QString error;
        if (!write_file_atomic(path, json_dump_indented(doc), &error, FileAccess::OwnerOnly))
            console_line(QStringLiteral("保存安装设置失败: ") + error);
        return kDefaultInitialAdminPassword;
    }
    const std::optional<ordered_json> doc = read_settings(path);
    if (!doc) return kDefaultInitialAdminPassword;
    const auto it = doc->find("initial_admin_password");
    if (it == doc->end()) return kDefaultInitialAdminPassword;
    // A member that is not a text becomes the empty text, so it takes the same path as a blank
    // one. The message names the member but not its value.
    const QString value = it->is_string() ? json_qstring(*it).trimmed() : QString();
    if (value.isEmpty()) {
        console_line(QStringLiteral("安装设置 initial_admin_password 无效，使用默认设置"));
        return kDefaultInitialAdminPassword;
    }
    return value;
}

// Callers can tell "not set" (nullopt) from "set but unusable" (empty, which a blank text gives
// too).
std::optional<QString> installation_setting_text(const char* member) {
    const QString path = get_installation_settings_path();
    if (!QFileInfo::exists(path)) return std::nullopt;
    const std::optional<ordered_json> doc = read_settings(path);
    if (!doc) return std::nullopt;
    const auto it = doc->find(member);
    if (it == doc->end()) return std::nullopt;
    return it->is_string() ? json_qstring(*it).trimmed() : QString();
}

}  // namespace heheng
