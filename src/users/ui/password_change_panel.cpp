/*
 * Builds the password-change form and keeps its feedback in step with the typing; it changes no
 * password itself. The constructor adds the parts from top to bottom, connects the fields and
 * buttons and calls update_strength() once for the empty state. From then on each edit of the new
 * password or its confirmation runs update_strength() again, which refreshes bar, suggestions,
 * match line and submit button from the two texts. The buttons only emit submit_requested and
 * cancel_requested, and the owner reads the entries through the three getters.
 */
#include "users/ui/password_change_panel.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/ui/theme.h"
#include "users/password_rules.h"
#include "users/ui/user_ui_style.h"

namespace heheng {

namespace {

// eventFilter() switches between the idle and hover colours; update_strength() picks between
// kSubmitEnabled and kSubmitDisabled.
const QString kCancelIdle = theme::grey();
const QString kCancelHover = theme::dark_grey();
const QString kSubmitEnabled = theme::green();
const QString kSubmitHover = theme::dark_green();
const QString kSubmitDisabled = theme::grey();

QLabel* make_label(const QString& text, const QFont& font, const QString& colour, const QString& name) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    set_text_colour(label, colour);
    return label;
}

}  // namespace

QLineEdit* PasswordChangePanel::make_field(const QString& name, const QString& label) {
    auto* field = new QLineEdit;
    field->setObjectName(name);
    field->setAccessibleName(label);
    field->setFont(arial_font(10));
    field->setEchoMode(QLineEdit::Password);
    // Each character shows as "●"; a solid one-pixel border.
    field->setStyleSheet(
        QStringLiteral("QLineEdit { lineedit-password-character: 9679; border: 1px solid #7f8c8d;"
                       " background: white; padding: 2px; }"));
    field->setMinimumWidth(char_width(field->font(), 6));
    return field;
}

PasswordChangePanel::PasswordChangePanel(const Options& options, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("password_change_panel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    add_fields(layout, options.with_current_password);
    layout->addSpacing(10);
    add_strength_meter(layout);
    layout->addSpacing(10);
    add_suggestions(layout);
    layout->addSpacing(10);
    add_match_line(layout);
    layout->addSpacing(10);
    add_buttons(layout, options.submit_text);

    // The current-password field has no such connection: it affects neither the meter nor the
    // submit button, so an empty one is left for the owner to find on submit.
    connect(new_, &QLineEdit::textChanged, this, &PasswordChangePanel::update_strength);
    connect(confirm_, &QLineEdit::textChanged, this, &PasswordChangePanel::update_strength);
    connect(submit_, &QPushButton::clicked, this, &PasswordChangePanel::submit_requested);
    connect(cancel_, &QPushButton::clicked, this, &PasswordChangePanel::cancel_requested);
    // Sets the submit button's colour, enabled state and cursor for the first time, and needs
    // every part added above.
    update_strength();
}

void PasswordChangePanel::add_fields(QVBoxLayout* layout, bool with_current_password) {
    // Three fields side by side, each under its label.
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(5);
    const QFont label_font = arial_font(9, true);
    auto place = [&](int column, const QString& label_text, const QString& name) {
        QLineEdit* field = make_field(name, label_text);
        QLabel* label = make_label(label_text, label_font, theme::navy(), name + QStringLiteral("_label"));
        label->setBuddy(field);
        // 6 pixels between neighbouring columns on each side.
        auto* cell = new QWidget;
        auto* cell_layout = new QVBoxLayout(cell);
        // Left and right margins are 0 and 6 for column 0, 6 and 6 for column 1, 6 and 0 for
        // column 2: neighbours stand 12 pixels apart while the outer edges stay flush with the
        // panel.
        cell_layout->setContentsMargins(column == 0 ? 0 : 6, 0, column == 2 ? 0 : 6, 0);
        cell_layout->setSpacing(5);
        cell_layout->addWidget(label);
        cell_layout->addWidget(field);
        grid->addWidget(cell, 0, column);
        grid->setColumnStretch(column, 1);
        return field;
    };
    if (with_current_password) {
        // current_ is assigned only here; current_password() allows for a null pointer and then
        // answers an empty text.
        current_ = place(0, QStringLiteral("当前密码"), QStringLiteral("current_password_entry"));
    } else {
        // Column 0 stays empty but keeps its share, so that the other two
        // fields stand where they stand with the current-password field.
        auto* empty_cell = new QWidget;
        empty_cell->setObjectName(QStringLiteral("empty_current_password_cell"));
        grid->addWidget(empty_cell, 0, 0);
        grid->setColumnStretch(0, 1);
    }
    new_ = place(1, QStringLiteral("新密码"), QStringLiteral("new_password_entry"));
    confirm_ = place(2, QStringLiteral("确认新密码"), QStringLiteral("confirm_password_entry"));
    layout->addLayout(grid);
}

void PasswordChangePanel::add_strength_meter(QVBoxLayout* layout) {
    // An 8-pixel track with the bar inside it from the left, the level's text below.
    track_ = new QFrame;
    track_->setObjectName(QStringLiteral("strength_track"));
    track_->setFixedHeight(8);
    // The #strength_track selector keeps this style to the track. A plain QFrame rule would also
    // reach the bar, which is a QFrame inside it.
    track_->setStyleSheet(QStringLiteral("QFrame#strength_track { background: #ecf0f1; border: none; }"));
    // The bar is a child of the track but in no layout, so the geometry set by hand stays as it
    // is; update_strength() changes only the width.
    bar_ = new QFrame(track_);
    bar_->setObjectName(QStringLiteral("strength_bar"));
    bar_->setGeometry(0, 0, 0, 8);
    layout->addWidget(track_);
    layout->addSpacing(3);
    level_label_ = make_label(QString(), arial_font(9), theme::silver(), QStringLiteral("strength_label"));
    layout->addWidget(level_label_);
}

void PasswordChangePanel::add_suggestions(QVBoxLayout* layout) {
    layout->addWidget(make_label(QStringLiteral("💡 改进建议"), arial_font(9, true), theme::navy(),
                                 QStringLiteral("suggestions_heading")));
    layout->addSpacing(5);
    // The empty password is passed just to get the keys and texts. update_strength() later looks
    // each label up with at(), which throws for an unknown key, so password_suggestions() must not
    // answer a key for some password that is missing here.
    for (const Suggestion& s : password_suggestions(QString())) {
        QLabel* line = make_label(QStringLiteral("• ") + s.text, arial_font(8),
                                  suggestion_colour(SuggestionState::Neutral), s.key);
        line->setContentsMargins(0, 1, 0, 1);
        layout->addWidget(line);
        suggestion_labels_[s.key] = line;
    }
    layout->addSpacing(10);
    layout->addWidget(make_label(QStringLiteral("最低要求：至少 6 位字符 + 2 种字符类型"), arial_font(8),
                                 theme::dark_grey(), QStringLiteral("minimum_requirement_label")));
}

void PasswordChangePanel::add_match_line(QVBoxLayout* layout) {
    match_label_ = make_label(QStringLiteral("✓ 密码匹配"), arial_font(9), theme::green(),
                              QStringLiteral("match_label"));
    // Measured while the text is still set, so clear() has to follow.
    match_label_->setMinimumHeight(match_label_->sizeHint().height());  // keeps its line while empty
    match_label_->clear();
    layout->addWidget(match_label_);
}

void PasswordChangePanel::add_buttons(QVBoxLayout* layout, const QString& submit_text) {
    // The two buttons side by side in the middle, 5 pixels on either side.
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(10);
    buttons->addStretch(1);
    auto make_button = [&](const QString& text, const QString& name) {
        auto* b = new QPushButton(text);
        b->setObjectName(name);
        b->setFont(arial_font(10, true));
        b->setFlat(true);
        // Keeps Return in a field from clicking a button when the panel stands in a QDialog.
        b->setAutoDefault(false);
        b->setFixedWidth(char_width(b->font(), 12) + 8);
        // Routes the button's Enter and Leave events to eventFilter() for the hover colours.
        b->installEventFilter(this);
        buttons->addWidget(b);
        return b;
    };
    submit_ = make_button(submit_text, QStringLiteral("submit_button"));
    cancel_ = make_button(QStringLiteral("取消"), QStringLiteral("panel_cancel_button"));
    set_button_background(cancel_, kCancelIdle);
    cancel_->setCursor(Qt::PointingHandCursor);
    buttons->addStretch(1);
    layout->addLayout(buttons);
}

QString PasswordChangePanel::current_password() const {
    return current_ ? current_->text().trimmed() : QString();
}
QString PasswordChangePanel::new_password() const {
    return new_->text().trimmed();
}
QString PasswordChangePanel::confirmation() const {
    return confirm_->text().trimmed();
}

void PasswordChangePanel::update_strength() {
    const QString password = new_->text();
    const QString confirm = confirm_->text();

    const StrengthLevel level = strength_level(calculate_strength(password));
    // bar_width is a pixel count that is not scaled to the track; whatever exceeds the track is
    // clipped, as the bar is its child.
    bar_->setGeometry(0, 0, level.bar_width, 8);
    bar_->setProperty("colour", level.colour);
    bar_->setStyleSheet(
        QStringLiteral("QFrame#strength_bar { background: %1; border: none; }").arg(level.colour));
    level_label_->setText(level.text);
    set_text_colour(level_label_, level.colour);

    for (const Suggestion& s : password_suggestions(password)) {
        QLabel* line = suggestion_labels_.at(s.key);
        line->setText(suggestion_line_text(s));
        set_text_colour(line, suggestion_colour(s.state));
    }

    // An empty confirmation shows nothing, so no mismatch is reported before the second field is
    // begun. With "Abc123" as the new password, "Abc12" gives "✗ 密码不匹配" and the next character,
    // "3", turns it to "✓ 密码匹配".
    if (confirm.isEmpty()) {
        match_label_->setText(QString());
    } else if (confirm == password) {
        match_label_->setText(QStringLiteral("✓ 密码匹配"));
        set_text_colour(match_label_, theme::green());
    } else {
        match_label_->setText(QStringLiteral("✗ 密码不匹配"));
        set_text_colour(match_label_, theme::red());
    }

    // Enabled state, colour and cursor are set together from this one answer, so that the button's
    // look matches its state.
    const bool allowed = password_submit_allowed(password, confirm);
    submit_->setEnabled(allowed);
    set_button_background(submit_, allowed ? kSubmitEnabled : kSubmitDisabled);
    submit_->setCursor(allowed ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

bool PasswordChangePanel::eventFilter(QObject* watched, QEvent* event) {
    const bool enter = event->type() == QEvent::Enter;
    const bool leave = event->type() == QEvent::Leave;
    if (enter || leave) {
        // A disabled submit button keeps its disabled grey, because hover colours would make it
        // look usable.
        if (watched == submit_ && submit_->isEnabled())
            set_button_background(submit_, enter ? kSubmitHover : kSubmitEnabled);
        else if (watched == cancel_)
            set_button_background(cancel_, enter ? kCancelHover : kCancelIdle);
    }
    // The base class answers false, so the buttons still receive the event; returning true would
    // swallow it.
    return QWidget::eventFilter(watched, event);
}

}  // namespace heheng
