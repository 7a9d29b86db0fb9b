/*
 * Builds a window-modal dialog with a step label, a bar scaled from 0 to kBarEnd and a Cancel
 * button; ShowProgress maps a step and its fraction onto that bar, and each listed step owns an
 * equal slice of it. Cancel, Escape and the close button all go through reject, which only emits
 * cancelRequested and never closes the dialog. Once ShowStopping has disabled the button, later
 * progress reports and cancel requests are ignored. The label then keeps saying "Stopping..."
 * until the owner closes the window.
 */
#include "app/progress_window.h"

#include "ui/window_fit.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kvr {

namespace {
// With 4 steps each step spans 250 of these units.
constexpr int kBarEnd = 1000;
}

ProgressWindow::ProgressWindow(QWidget* owner, const QString& title,
                               std::vector<ProgressStep> steps)
    : QDialog(owner), steps_(std::move(steps)) {
    setObjectName(u"frmProgress"_s);
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);

    lblProgressStep_ = new QLabel(this);
    lblProgressStep_->setObjectName(u"lblProgressStep"_s);
    lblProgressStep_->setMinimumWidth(lblProgressStep_->fontMetrics().averageCharWidth() * 40);
    prgProgress_ = new QProgressBar(this);
    prgProgress_->setObjectName(u"prgProgress"_s);
    prgProgress_->setRange(0, kBarEnd);
    prgProgress_->setValue(0);
    prgProgress_->setAccessibleName(title);
    cmdCancel_ = new QPushButton(u"Cancel"_s, this);
    cmdCancel_->setObjectName(u"cmdCancel"_s);
    connect(cmdCancel_, &QPushButton::clicked, this, &ProgressWindow::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblProgressStep_);
    layout->addWidget(prgProgress_);
    layout->addLayout(buttons);
    // The first step is named before the work reports anything.
    if (!steps_.empty())
        ShowProgress(steps_.front(), 0);
    adjustSize();
    FitWindowToScreen(*this);
}

void ProgressWindow::ShowProgress(ProgressStep step, double fraction) {
    if (!cmdCancel_->isEnabled())
        return; // stopping: keep saying so
    lblProgressStep_->setText(QString::fromUtf8(ProgressStepText(step)));
    // A step that is not in the list still gets its name shown, but the bar stays where it is.
    const auto at = std::find(steps_.begin(), steps_.end(), step);
    if (at == steps_.end())
        return;
    const double share = 1.0 / static_cast<double>(steps_.size());
    // Example: with 4 steps, the third step (index 2) at fraction 0.5 gives (2 + 0.5) * 0.25 =
    // 0.625, so the value is 625.
    const double done =
        (static_cast<double>(at - steps_.begin()) + std::clamp(fraction, 0.0, 1.0)) * share;
    const int value = static_cast<int>(done * kBarEnd);
    // Taking the maximum keeps the bar from moving back when a step reports again or an earlier
    // step reports.
    prgProgress_->setValue(std::max(prgProgress_->value(), value));
}

void ProgressWindow::ShowStopping() {
    lblProgressStep_->setText(u"Stopping..."_s);
    cmdCancel_->setEnabled(false);
}

void ProgressWindow::reject() {
    if (cmdCancel_->isEnabled())
        Q_EMIT cancelRequested();
}

void ProgressWindow::closeEvent(QCloseEvent* event) {
    // The close is refused, so only the owner can close the window once the work has stopped.
    event->ignore();
    reject();
}

} // namespace kvr
