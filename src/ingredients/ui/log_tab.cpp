#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/ui/heheng_app.h"
#include "common/ui/dialogs.h"
#include "common/ui/theme.h"
#include "common/ui/widget_style.h"
#include "ingredients/modification_log.h"
#include "users/permission.h"

void HeHengApp::setup_log_tab() {
    auto* layout = new QVBoxLayout(log_page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* toolbar = new QWidget(log_page);
    auto* row = new QHBoxLayout(toolbar);
    row->setContentsMargins(10, 5, 10, 5);
    row->setSpacing(5);
    const QFont font = theme::font(10);
    struct ButtonSpec {
        const char* name;
        QString text;
        QString color;
        void (HeHengApp::*command)();
    };
    const ButtonSpec buttons_info[] = {
        {"refresh_log_button", QStringLiteral("🔄 刷新日志"), theme::blue(),
         &HeHengApp::view_modification_log},
        {"clear_log_button", QStringLiteral("🗑️ 清空日志"), theme::red(), &HeHengApp::clear_log},
        {"export_log_button", QStringLiteral("💾 导出日志"), theme::green(), &HeHengApp::export_log},
    };
    for (const auto& item : buttons_info) {
        auto* b = make_colored_button(item.text, item.color, font, 0, 0, toolbar);
        b->setObjectName(QString::fromLatin1(item.name));
        connect(b, &QPushButton::clicked, this, [this, command = item.command] { (this->*command)(); });
        row->addWidget(b);
    }
    row->addStretch(1);
    layout->addWidget(toolbar);

    auto* text_holder = new QWidget(log_page);
    auto* text_layout = new QVBoxLayout(text_holder);
    text_layout->setContentsMargins(10, 5, 10, 5);
    log_text = new QPlainTextEdit(text_holder);
    log_text->setObjectName(QStringLiteral("log_text"));
    log_text->setAccessibleName(QStringLiteral("修改日志"));
    log_text->setFont(theme::log_font(9));
    log_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    log_text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    log_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    log_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text_layout->addWidget(log_text);
    layout->addWidget(text_holder, 1);

    // The tab shows the file as it is when the window is built.
    log_text->setPlainText(read_log_for_display(log_file));
}

void HeHengApp::log_modification(const QString& food_name, const QString& username,
                                 const std::vector<Field>& old_values, const FieldMap& new_values,
                                 const QStringList& extra_lines) {
    ::log_modification(log_file, food_name, username, old_values, new_values, extra_lines);
}

void HeHengApp::log_deletion(const QString& food_name, const FieldMap& old_values) {
    ::log_deletion(log_file, food_name, current_user, old_values);
}

void HeHengApp::view_modification_log() {
    // Whatever was typed into the text area is replaced.
    log_text->setPlainText(read_log_for_display(log_file));
    notebook->setCurrentWidget(log_page);
}

void HeHengApp::clear_log() {
    if (!PermissionManager::check_permission(current_user_role, Permission::SYSTEM_CONFIG)) {
        dialogs().error(this, QStringLiteral("权限不足"), QStringLiteral("此操作仅限管理员"));
        return;
    }
    if (!dialogs().question(this, QStringLiteral("确认"), QStringLiteral("确定要清空所有修改日志吗？此操作不可恢复！")))
        return;
    QString error;
    if (!::clear_log(log_file, &error)) {
        dialogs().error(this, QStringLiteral("错误"), QStringLiteral("清空日志失败: ") + error);
        return;
    }
    view_modification_log();
    dialogs().information(this, QStringLiteral("成功"), QStringLiteral("日志已清空"));
}

void HeHengApp::export_log() {
    const QString target =
        choose_save_target(this, QStringLiteral("导出日志"),
                           {QStringLiteral("文本文件 (*.txt)"), QStringLiteral("所有文件 (*.*)")}, QStringLiteral("txt"),
                           QString());
    if (target.isEmpty()) return;
    QString error;
    if (!::export_log(log_file, target, &error)) {
        dialogs().error(this, QStringLiteral("错误"), QStringLiteral("导出日志失败: ") + error);
        return;
    }
    dialogs().information(this, QStringLiteral("成功"), QStringLiteral("日志已导出至:\n") + target);
}
