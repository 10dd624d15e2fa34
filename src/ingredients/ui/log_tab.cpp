/*
 * Shows the modification log in a text area and offers to reload, clear or export it. The commands
 * work on the file at log_file_; the text area is only a copy that show_log_file refills. When
 * clearing or exporting fails, the error text is shown in a box and the command ends there.
 */
#include "ingredients/ui/log_tab.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/ui/dialogs.h"
#include "common/ui/theme.h"
#include "common/ui/widget_style.h"
#include "ingredients/modification_log.h"
#include "users/permission.h"

namespace heheng {

// Fills the text through show_log_file and not view_modification_log, because nothing can be
// connected to show_requested while the tab is still being constructed.
LogTab::LogTab(QString log_file, Session session, QWidget* parent)
    : QWidget(parent), log_file_(std::move(log_file)), session_(std::move(session)) {
    setObjectName(QStringLiteral("log_page"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* toolbar = new QWidget(this);
    auto* row = new QHBoxLayout(toolbar);
    row->setContentsMargins(10, 5, 10, 5);
    row->setSpacing(5);
    const QFont font = theme::font(10);
    add_colored_buttons(
        row,
        {{"refresh_log_button", QStringLiteral("🔄 刷新日志"), theme::blue(),
          [this] { view_modification_log(); }},
         {"clear_log_button", QStringLiteral("🗑️ 清空日志"), theme::red(), [this] { clear_log(); }},
         {"export_log_button", QStringLiteral("💾 导出日志"), theme::green(), [this] { export_log(); }}},
        font, 0, 0, toolbar);
    row->addStretch(1);
    layout->addWidget(toolbar);

    auto* text_holder = new QWidget(this);
    auto* text_layout = new QVBoxLayout(text_holder);
    text_layout->setContentsMargins(10, 5, 10, 5);
    log_text_ = new QPlainTextEdit(text_holder);
    log_text_->setObjectName(QStringLiteral("log_text"));
    log_text_->setAccessibleName(QStringLiteral("修改日志"));
    log_text_->setFont(theme::log_font(9));
    log_text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Breaks between words where possible and inside a long unbroken text otherwise, so that such
    // a text still fits the width.
    log_text_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    log_text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    log_text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text_layout->addWidget(log_text_);
    layout->addWidget(text_holder, 1);

    // The tab shows the file as it is when it is built.
    show_log_file();
}

void LogTab::view_modification_log() {
    show_log_file();
    emit show_requested();
}

void LogTab::show_log_file() {
    // Whatever was typed into the text area is replaced.
    log_text_->setPlainText(read_log_for_display(log_file_));
}

void LogTab::clear_log() {
    // The button is there for every user, so the permission is tested here, before the question is
    // asked.
    if (!session_.may(Permission::SYSTEM_CONFIG)) {
        dialogs().error(this, QStringLiteral("权限不足"), QStringLiteral("此操作仅限管理员"));
        return;
    }
    if (!dialogs().question(this, QStringLiteral("确认"),
                            QStringLiteral("确定要清空所有修改日志吗？此操作不可恢复！")))
        return;
    QString error;
    // The heheng:: prefix is required because the method of the same name hides the free function.
    if (!heheng::clear_log(log_file_, &error)) {
        dialogs().error(this, QStringLiteral("错误"), QStringLiteral("清空日志失败: ") + error);
        return;
    }
    // Reloads before the success box opens, so the text behind the box already matches the cleared
    // file. This also emits show_requested.
    view_modification_log();
    dialogs().information(this, QStringLiteral("成功"), QStringLiteral("日志已清空"));
}

// Exports from the log file, not from the text area, so anything typed there is left out.
void LogTab::export_log() {
    const QString target =
        choose_save_target(this, QStringLiteral("导出日志"),
                           {QStringLiteral("文本文件 (*.txt)"), QStringLiteral("所有文件 (*.*)")},
                           QStringLiteral("txt"), QString());
    // No target was chosen, so the command ends without a message.
    if (target.isEmpty()) return;
    QString error;
    if (!heheng::export_log(log_file_, target, &error)) {
        dialogs().error(this, QStringLiteral("错误"), QStringLiteral("导出日志失败: ") + error);
        return;
    }
    dialogs().information(this, QStringLiteral("成功"), QStringLiteral("日志已导出至:\n") + target);
}

}  // namespace heheng
