/*
 * Builds the fixed-size start-up panel and shows the loading progress handed to it. The
 * constructor stacks the labels and the spinner in one column and keeps pointers to the texts that
 * change later. A progress call replaces percentage and status together and announces both by
 * signal, while a language change translates the panel's own texts again.
 */
#include "widgets/loading_widget.h"

#include "widgets/loading_spinner.h"
#include "widgets/theme.h"
#include "quiva_version.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The label is created without a parent; adding it to the panel's layout gives it one, and with
// that an owner.
QLabel* panel_label(const QString& text, const QFont& font, const QString& colour) {
    auto* label = new QLabel(text);
    label->setFont(font);
    // Without "border: none" the panel's own border rule would frame every label.
    label->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(colour));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

LoadingWidget::LoadingWidget(QWidget* parent) : QWidget(parent) {
    setFixedSize(600, 400);
    // A plain QWidget subclass draws its style-sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget { background-color: %1; border: 2px solid %2; "
                                 "border-radius: 16px; }")
                      .arg(CYBERPUNK_COLORS["bg_primary"], CYBERPUNK_COLORS["accent"]));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->setSpacing(20);

    layout->addWidget(panel_label(QStringLiteral("◆ QUIVA ◆"), FONTS["rounded"], CYBERPUNK_COLORS["accent"]),
                      0, Qt::AlignHCenter);
    _tagline = panel_label(tr("TAMBO工坊 - 系统工具"), FONTS["normal"], CYBERPUNK_COLORS["text_secondary"]);
    layout->addWidget(_tagline, 0, Qt::AlignHCenter);
    layout->addSpacing(20);

    auto* spinner_row = new QHBoxLayout;
    // Equal stretches on both sides keep the spinner centred in its row.
    spinner_row->addStretch();
    spinner = new LoadingSpinner(this, 60);
    spinner_row->addWidget(spinner);
    spinner_row->addStretch();
    layout->addLayout(spinner_row);

    progress_label = panel_label(QStringLiteral("0%"), FONTS["mono_large"], CYBERPUNK_COLORS["accent"]);
    layout->addWidget(progress_label, 0, Qt::AlignHCenter);
    status_label = panel_label(tr("正在初始化..."), FONTS["small"], CYBERPUNK_COLORS["text_primary"]);
    layout->addWidget(status_label, 0, Qt::AlignHCenter);
    layout->addStretch();
    layout->addWidget(panel_label(QStringLiteral("v" QUIVA_VERSION), FONTS["small"], CYBERPUNK_COLORS["text_secondary"]),
                      0, Qt::AlignHCenter);
}

void LoadingWidget::set_progress(int value, const QString& status_text) {
    // The value is shown as given, without clamping: 42 reads "42%".
    progress_label->setText(QStringLiteral("%1%").arg(value));
    status_label->setText(status_text);
    // From here on the status text belongs to the caller, and a language change must not put the
    // initial text back over it.
    _status_set = true;
    emit progress_set(value, status_text);
}

void LoadingWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Other change events, such as font or style changes, need no new texts.
    if (event->type() != QEvent::LanguageChange) return;
    _tagline->setText(tr("TAMBO工坊 - 系统工具"));
    // A status passed to set_progress arrived as finished text, so it keeps its old language until
    // the next call.
    if (!_status_set) status_label->setText(tr("正在初始化..."));
}
